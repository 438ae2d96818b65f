// Inside the byte-code machine: the instruction word, the handler table with its indices, the
// handlers of every family, stack item access and the machine's process-wide registers.
//
// Instruction word (32 bits), followed by an operand when bit 30 is set:
//   24-31 opcode: bits 24-28 select one of 32 handlers; bit 29 with bit 30 clear marks a branch
//   20-23 second type (the item below the top; the target type of conv)
//   16-19 first type (the top item; the source type of conv); its operand size is OperandSize
//   0-15  signed: scope, argument count, break subtype, push.i value; branches: 0-22 word offset
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/bytecode/vm_frame.h"
#include "runtime/value.h"

class BRObjectBase;
class CCode;

// Handler indices: the opcode's low 5 bits.
enum VMOpcodeIndex : int32_t {
    VM_OP_PUSH = 0, // push (0xC0) and pushv (0x80)
    VM_OP_PUSHL = 1,
    VM_OP_PUSHG = 2,
    VM_OP_PUSHB = 3,
    VM_OP_PUSHI = 4,
    VM_OP_POP = 5, // pop (0x45) and popv (0x05)
    VM_OP_DUP = 6,
    VM_OP_CONV = 7,
    VM_OP_MUL = 8,
    VM_OP_DIV = 9,
    VM_OP_REM = 10,
    VM_OP_MOD = 11,
    VM_OP_ADD = 12,
    VM_OP_SUB = 13,
    VM_OP_AND = 14,
    VM_OP_OR = 15,
    VM_OP_XOR = 16,
    VM_OP_NEG = 17,
    VM_OP_NOT = 18,
    VM_OP_SHL = 19,
    VM_OP_SHR = 20,
    VM_OP_SET = 21,
    VM_OP_B = 22,
    VM_OP_BT = 23,
    VM_OP_BF = 24,
    VM_OP_CALL = 25, // call by number (0xD9) and callv (0x99)
    VM_OP_PUSHENV = 26,
    VM_OP_POPENV = 27,
    VM_OP_RET = 28,
    VM_OP_EXIT = 29,
    VM_OP_POPZ = 30,  // one routine with break:
    VM_OP_BREAK = 31, // a word of 0xFF000000 or above is a break, any other a popz
};

// Operand types.
enum VMType : uint32_t {
    VM_TYPE_DOUBLE = 0,
    VM_TYPE_FLOAT = 1,
    VM_TYPE_INT32 = 2,
    VM_TYPE_INT64 = 3,
    VM_TYPE_BOOL = 4,
    VM_TYPE_VARIABLE = 5,
    VM_TYPE_STRING = 6,
    VM_TYPE_WATCH_STRING = 7,
    VM_TYPE_DELETE = 8,
    VM_TYPE_UNSET = 9,
    VM_TYPE_SPECIAL = 15,
};

// break subtypes (the low 16 bits, signed).
enum VMBreakSubtype : int32_t {
    VM_BREAK_BREAKPOINT = 0,
    VM_BREAK_CHKINDEX = -1,
    VM_BREAK_PUSHAF = -2,
    VM_BREAK_POPAF = -3,
    VM_BREAK_PUSHAC = -4,
    VM_BREAK_SETOWNER = -5,
    VM_BREAK_ISSTATICOK = -6,
    VM_BREAK_SETSTATIC = -7,
    VM_BREAK_SAVEAREF = -8,
    VM_BREAK_RESTOREAREF = -9,
    VM_BREAK_ISNULLISH = -10,
    VM_BREAK_PUSHREF = -11,
};

inline constexpr uint32_t VM_WORD_HAS_OPERAND = 0x40000000u;

inline int32_t VM_OpIndex(uint32_t word) {
    return static_cast<int32_t>((word >> 24) & 0x1F);
}
inline uint32_t VM_FirstType(uint32_t word) {
    return (word >> 16) & 0xF;
}
inline uint32_t VM_SecondType(uint32_t word) {
    return (word >> 20) & 0xF;
}
inline int32_t VM_Low16(uint32_t word) {
    return static_cast<int16_t>(word & 0xFFFF);
}
// The signed 23-bit word offset of a branch.
inline int32_t VM_BranchOffset(uint32_t word) {
    return static_cast<int32_t>((word & 0x7FFFFF) << 9) >> 9;
}
// Operand bytes by the first type: 8 for double and int64, 4 for float, int32, bool, variable,
// string and watch string, none for the others.
inline int32_t VM_OperandSize(uint32_t word) {
    static constexpr int8_t kSizes[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    return kSizes[VM_FirstType(word)];
}
// Stack width of an item of a type: 8 for double, int64 and string, 4 for float, int32 and bool,
// 16 for variable, none for the others.
inline int32_t VM_TypeWidth(uint32_t type) {
    static constexpr int8_t kWidths[16] = {8, 4, 4, 8, 4, 16, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return kWidths[type & 0xF];
}

// --- stack items: copied bytes, since a 16-byte value may lie 4-aligned ---------------------------
inline RValue VM_Load(const uint8_t* at) {
    RValue v;
    memcpy(&v, at, sizeof v);
    return v;
}
inline void VM_Store(uint8_t* at, const RValue& v) {
    memcpy(at, &v, sizeof v);
}
template <typename T>
inline T VM_LoadAs(const uint8_t* at) {
    T v;
    memcpy(&v, at, sizeof v);
    return v;
}
template <typename T>
inline void VM_StoreAs(uint8_t* at, T v) {
    memcpy(at, &v, sizeof v);
}
inline void VM_StoreUndefined(uint8_t* at) {
    RValue v;
    RValue_InitUndefined(&v);
    v.flags = 0;
    VM_Store(at, v);
}
// Releases a 16-byte stack value that holds a reference (kinds 1, 2 and 6) and leaves undefined.
void VM_ReleaseSlot(uint8_t* at);
// Releases `count` 16-byte values from `at` upwards.
void VM_ReleaseSlots(uint8_t* at, int32_t count);

// --- the machine's registers (main thread) ---------------------------------------------------------
extern VMFrame* g_VMCurrentFrame;
// The array-access registers: the collected object whose array is being written, and its saved copy.
extern BRObjectBase* g_VMArrayContainer;
extern BRObjectBase* g_VMSavedArrayContainer;
extern bool g_VMBadRefsIgnore;
// The stack position above the arguments of the built-in now being called (the try hook's stack
// position), as a distance from the block's top.
extern int32_t g_VMCallTop;

// The handler Exception_Dispatch found (exceptions.cpp): the stack at the try, the function's
// argument count and argument 0 (distances from the block's top) and the container-stack depth.
extern int32_t g_VMHandlerStack;
extern int32_t g_VMHandlerArgumentCount;
extern int32_t g_VMHandlerArguments;
extern int32_t g_VMHandlerContainerDepth;

// Turns a caught native script exception into a byte-code throw: the pending value, throw-pending,
// the lookup flags cleared, then Exception_Dispatch.
void VM_ThrowValue(const RValue* value);
// Frees every try hook of a record.
void VM_FreeTryHooks(VMCallRecord* record);
// Stops the process when the record's magic is wrong (fatal corruption).
void VM_CheckRecord(VMCallRecord* record);

// The owner stamp copy-on-write arrays take while a function runs on `self`.
inline int64_t VM_OwnerStamp(const BRObjectBase* self) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(self));
}
// Frees a locals object the machine made: out of the collector's records, released at once.
void VM_FreeLocals(BRObjectBase* locals);

// The running function's self becomes the owner of new arrays and the self of variable lookups.
void VM_SetRunningSelf(VMFrame* frame);

// Moves the stack into a block larger by `extra` bytes (a multiple of 16) -> the same position in it.
uint8_t* VM_GrowBlock(uint8_t* sp, VMFrame* frame, int64_t extra);

// Before each execution: when the native stack runs short (a runaway recursion through native
// code), prints "Stack Overflow detected!!! exiting...", reports the entry's name and exits with 1.
void VM_CheckNativeStack(CCode* code);

// --- preparing code -------------------------------------------------------------------------------
// Prepares the buffer's dispatch and, for an entry, checks its start -> false after reporting
// (VM_ReportError) a buffer or start that cannot run.
bool VM_PrepareEntry(VMFrame* frame, CCode* code);
// The mnemonic of an instruction word ("push.v", "call", "b" ...).
const char* VM_Mnemonic(uint32_t word);

// --- handlers ---------------------------------------------------------------------------------------
#define VM_HANDLER(name) uint8_t* name(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)

// The table of 32 opcode handlers (handler_table.cpp), indexed by VMOpcodeIndex.
extern const VMHandler g_VMOpcodeHandlers[32];

VM_HANDLER(VM_DoPush);
VM_HANDLER(VM_DoPushLocal);
VM_HANDLER(VM_DoPushGlobal);
VM_HANDLER(VM_DoPushBuiltin);
VM_HANDLER(VM_DoPushI);
VM_HANDLER(VM_DoPop);
VM_HANDLER(VM_DoDup);
VM_HANDLER(VM_DoConv);
VM_HANDLER(VM_DoMul);
VM_HANDLER(VM_DoDiv);
VM_HANDLER(VM_DoRem);
VM_HANDLER(VM_DoMod);
VM_HANDLER(VM_DoAdd);
VM_HANDLER(VM_DoSub);
VM_HANDLER(VM_DoAnd);
VM_HANDLER(VM_DoOr);
VM_HANDLER(VM_DoXor);
VM_HANDLER(VM_DoNeg);
VM_HANDLER(VM_DoNot);
VM_HANDLER(VM_DoShl);
VM_HANDLER(VM_DoShr);
VM_HANDLER(VM_DoSet);
VM_HANDLER(VM_DoBranch);
VM_HANDLER(VM_DoBranchTrue);
VM_HANDLER(VM_DoBranchFalse);
VM_HANDLER(VM_DoCall);
VM_HANDLER(VM_DoPushEnv);
VM_HANDLER(VM_DoPopEnv);
VM_HANDLER(VM_DoRet);
VM_HANDLER(VM_DoExit);
VM_HANDLER(VM_DoPopzOrBreak);
// The break subtypes (a word of 0xFF000000 or above).
VM_HANDLER(VM_DoBreak);

// Frees the frame's with-block target lists whose records lie deeper than `keepDistance` (a
// distance from the block's top; -1 frees them all).
void VM_FreeWithLists(VMFrame* frame, int32_t keepDistance);

// Jumps by the branch word's offset, relative to the instruction now running.
inline void VM_Jump(uint32_t word, VMFrame* f) {
    const int32_t target = f->instructionOffset + VM_BranchOffset(word) * 4;
    f->pc = target;
    f->nextHandler = f->offsetMap[target / 4];
}

// pushref (break -11) with its 4-byte operand.
uint8_t* VM_DoPushRef(uint8_t* sp, const uint8_t* operand);

// The fast handlers BuildDispatch puts in place of the opcode's handler.
VM_HANDLER(VM_CallScriptFast);
VM_HANDLER(VM_CallBuiltinFast);
VM_HANDLER(VM_ConvIntToVarFast);
VM_HANDLER(VM_PopLocalFast);

// The built-in call of `call` by number (n below 100000) -> the stack position after the result
// took the arguments' place. The fast form pushes a null container for the call and frees every
// argument payload of kinds 1 to 4 afterwards; the generic form releases kinds 1, 2 and 6.
uint8_t* VM_CallBuiltin(int32_t index, int32_t argc, uint8_t* sp, VMFrame* frame, bool fast);
