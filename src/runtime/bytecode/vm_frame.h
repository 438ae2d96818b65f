// The records of the byte-code machine: the frame of one execution, the call record an in-place
// script call writes on the value stack, and the try hook of a byte-code try block.
//
// The value stack of an execution is one block (32768 bytes from VMStackPool at first, a larger
// memory-manager block once it has grown). It grows downwards: pushes lower the stack position,
// the top 16 bytes of the block stay free, argument 0 of the first function lies just below them
// (argument i 16 x i bytes above argument 0) and its call record 120 bytes below argument 0.
// Growth copies the block into a larger one so that every item keeps its distance from the top:
// positions that must survive growth (a caller's record and arguments, a try hook's stack
// position) are kept as distances from the block's top, never as addresses.
//
// Items on the stack are 4, 8 or 16 bytes wide (by their instruction's types), so a 16-byte value
// may lie at an address that is only 4-aligned: handlers read and write stack items by copying
// bytes. Argument arrays and call records are always 8-aligned (an in-place call moves
// misaligned arguments down by 4 bytes and records the shift in its call record).
#pragma once

#include <cstddef>
#include <cstdint>

class BRObjectBase;
class CCode;
class VMBuffer;
struct RValue;
struct VMFrame;

// An instruction handler: (instruction word, stack position, address of the operand, frame) -> the
// new stack position.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

constexpr uint32_t VM_CALL_RECORD_MAGIC = 0xAABBCCDDu;
constexpr int32_t VM_STACK_BLOCK_SIZE = 32768;
constexpr int32_t VM_STACK_GROWTH = 16384;
constexpr int32_t VM_STACK_MARGIN = 1024; // growth when the position comes this close to the base

struct VMTryHook;

// 120 bytes on the value stack, directly below a function's argument 0.
struct VMCallRecord {
    uint32_t magic;               // VM_CALL_RECORD_MAGIC; anything else is fatal corruption
    int32_t returnPc;             // the caller's pc
    int32_t callerWord;           // the frame's saved 32-bit word
    int32_t callerArgumentCount;  // the caller's argument count
    int32_t callerRecord;         // distance from the block's top to the caller's record; -1: first record
    int32_t callerLocalsSupplied; // the caller's locals-supplied flag
    int32_t callerArguments;      // distance from the block's top to the caller's argument 0
    BRObjectBase* callerSelf;
    BRObjectBase* callerOther;
    CCode* callerCode; // null in the first record of an execution
    VMBuffer* callerBuffer;
    VMBuffer* callerLineTable;
    const char* callerSourceText;
    const char* callerScriptName;
    VMTryHook* tryHooks; // the try hooks opened in this function, innermost first
    BRObjectBase* callerLocals;
    int32_t
        argumentShift; // bytes the arguments were moved down to align them (0 or 4); 0 in the first record
    int32_t reserved;
    BRObjectBase* callerSelfPrototype; // recorded, never read back
};
static_assert(sizeof(VMCallRecord) == 120, "a call record is 120 bytes");
static_assert(offsetof(VMCallRecord, callerSelf) == 32 && offsetof(VMCallRecord, tryHooks) == 88 &&
                  offsetof(VMCallRecord, callerSelfPrototype) == 112,
              "call record layout");

// A byte-code try block, pushed by @@try_hook@@ on the running function's call record.
struct VMTryHook {
    VMTryHook* previous; // the enclosing try of the same function
    BRObjectBase* self;
    BRObjectBase* other;
    int32_t stackPosition; // distance from the block's top to the stack at the try; the thrown value goes
                           // below it
    int32_t catchPc;       // -1 when none
    int32_t finallyPc;     // -1 when none
    int32_t argumentCount;
    int32_t arguments;      // distance from the block's top to the function's argument 0
    int32_t containerDepth; // the container-stack depth at the try minus one
};

// The target list of an open with block over three or more targets. Its frame keeps it, so a
// block left by an exception or a return frees it too (VM_FreeWithLists).
struct VMWithList {
    VMWithList* next;       // the frame's next open list
    BRObjectBase** targets; // memory-manager block: a null entry, then the targets in collection order
    int32_t recordDistance; // from the block's top to the with record's top
};

// The state of one execution, on the native stack of VM_Execute.
struct VMFrame {
    VMFrame* inner; // the execution started from inside this one, or null
    VMFrame* outer; // the frame that was current when this one started, or null
    uint8_t* stackBase;
    int32_t localsSupplied; // 1: the caller supplied the locals object or the function uses none
    BRObjectBase* locals;
    BRObjectBase* self;
    BRObjectBase* other;
    CCode* code;
    RValue* arguments; // argument 0 of the running function
    int32_t argumentCount;
    const uint32_t* codeWords; // the running buffer's byte code
    VMCallRecord* callRecord;  // the running function's record; its pushes start below it
    VMBuffer* buffer;
    int32_t word; // saved and cleared by every in-place call, restored by every return
    const char* scriptName;
    VMBuffer* lineTable;
    const char* sourceText;
    int32_t stackSize; // bytes in the block
    int32_t pc;
    int32_t nextHandler;
    int32_t callDepth;
    int32_t codeSize;
    int32_t instructionOffset;
    VMHandler* handlers;
    int32_t* offsetMap;
    bool stopped;          // an error stopped the execution (errors suppressed): no result, no further code
    VMWithList* withLists; // the open with blocks' target lists, innermost first
};

inline uint8_t* VMFrame_Top(const VMFrame* frame) {
    return frame->stackBase + frame->stackSize;
}
// Distances from the block's top survive growth; addresses do not.
inline int32_t VMFrame_Distance(const VMFrame* frame, const void* position) {
    return static_cast<int32_t>(VMFrame_Top(frame) - static_cast<const uint8_t*>(position));
}
inline uint8_t* VMFrame_At(const VMFrame* frame, int32_t distance) {
    return VMFrame_Top(frame) - distance;
}
