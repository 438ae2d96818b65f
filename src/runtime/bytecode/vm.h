// The byte-code machine: runs the byte code of code entries whose data file carries a CODE chunk
// and no compiled code. It keeps a value stack of its own (runtime/bytecode/vm_frame.h), enters
// byte-code scripts in place (a script call inside byte code does not recurse natively), calls
// built-ins and extension functions with the built-in signature, and carries script exceptions
// between byte-code try blocks and native code.
//
// Executions nest when byte code calls native code that runs byte code again; each has its own
// frame and stack block, linked to the frame that was current. Main thread only.
#pragma once

#include <cstdint>

#include "runtime/bytecode/vm_frame.h"

class BRObjectBase;
class CCode;
class CScript;
struct RValue;

// Fills the runtime's byte-code hooks (runtime/bytecode_hooks.h) with the machine; the start-up
// stage "VM Init".
void VM_Init();

// Runs the entry's byte code to its end and moves the value the function left on the stack into
// the result (when one is asked for). The arguments are raw copies the caller keeps; a given
// locals object stays the caller's.
void VM_Execute(CCode* code, BRObjectBase* self, BRObjectBase* other, RValue* result, BRObjectBase* locals,
                int32_t argc, RValue* args);
// The instruction loop of an execution: runs from the frame's pc to the end of its code, moves
// the result, gives the stack block back and frees a machine-made locals object.
void VM_Run(VMFrame* frame, RValue* result);

// The innermost running frame, or null.
VMFrame* VM_CurrentFrame();

// The stack position in a block larger by `extra` bytes when the position lies less than 1024
// bytes above the base; else the position unchanged.
uint8_t* VM_GrowStack(uint8_t* sp, VMFrame* frame, int32_t extra);
// Makes sure `bytes` bytes lie free below the position (growing by at least 16384).
uint8_t* VM_EnsureStack(uint8_t* sp, VMFrame* frame, int64_t bytes);

// Enters a byte-code script in place with the argc arguments at `args` (argument 0 on top) ->
// the new stack position (the callee's call record). A given locals object is used as supplied.
uint8_t* VM_CallScript(CScript* script, int32_t argc, uint8_t* args, VMFrame* frame, BRObjectBase* locals);
// Leaves one in-place call -> the position just above the callee's arguments.
uint8_t* VM_UnwindCall(uint8_t* sp, VMFrame* frame);

// The 32768-byte stack blocks: from the pool, and back to it when the block lies in one of its
// chunks (a grown block goes back to the memory manager).
uint8_t* VMStackPool_Alloc(bool zero);
void VMStackPool_Free(uint8_t* block);

// The data file's string table, for string pushes: `count` little-endian file offsets of entries
// {u32 length, text}, each checked by the loader; null clears it.
void VM_SetStringTable(const uint8_t* image, const uint8_t* offsets, uint32_t count);
uint32_t VM_StringCount();

// The flag set and cleared by debug_event ("VMBadRefsIgnore", "VMBadRefsCrash"): while set, the
// "cannot be resolved" and "Invalid callv target #2" reports are skipped. Off at start.
void VM_SetBadRefsIgnore(bool ignore);
bool VM_BadRefsIgnored();

// The text of the last VM_ReportError, also of one made while errors were suppressed (tests and
// the debugger read it); empty before the first.
const char* VM_LastErrorText();
