// The byte-code machine's side of the remote debugger: the breakpoint table, the step request, the
// debug loop (VM_RunDebug) and the services it asks of the debugger link, which the host fills
// (a null field answers as a runner without a debugger: not connected, no poll, no pause).
//
// Break words. A breakpoint patches its code word with VM_BREAK_WORD (break subtype 0). The words
// are written only between Debug_SetBreakpoints and the next Debug_ClearBreakpoints, never while
// the breakpoint procedure runs or breakpoints are suspended; VM_BreakWordsWritten says which
// state the code is in, so every change of the table keeps the code and the saved words in step.
// The dispatch preparation reads a patched word as the word it replaced.
//
// Main thread only, like the machine.
#pragma once

#include <cstdint>

#include "runtime/bytecode/vm_frame.h"

class BRObjectBase;
class CCode;
class VMBuffer;
struct RValue;

constexpr uint32_t VM_BREAK_WORD = 0xFFFF0000u;     // break subtype 0; operand type 15 (none)
constexpr uint32_t VM_STEP_STOP_WORD = 0xFF0F0000u; // what a step stop runs in place of the instruction
constexpr int32_t VM_BREAKPOINT_COUNT = 256;
constexpr uint64_t VM_BREAKPOINT_FREE = 0xFFFFFFFFu; // the address of a free entry

struct VMBreakpoint {
    uint32_t savedWord;      // the word the break word replaces
    uint64_t address;        // of the patched code word; VM_BREAKPOINT_FREE when free
    int32_t conditionLength; // bytes of the condition; 0 without
    uint8_t* condition;      // owned copy of the compiled condition, or null (unconditional)
};

// --- the breakpoint table ---------------------------------------------------------------------------
// Every entry free (its saved words written back first when break words are in the code, and its
// condition freed); run when the debugger disconnects.
void VM_ResetBreakpoints();
// Every entry free without touching any code (VM_Init: the code the entries named may be gone).
void VM_ForgetBreakpoints();
// Enters a breakpoint in the first free entry: the word at the address is saved. An address already
// in the table keeps its entry; a full table and an address that is not the start of an instruction
// of a loaded code buffer are ignored. -> whether an entry was made.
bool Debug_AddBreakpoint(uint64_t address, const uint8_t* condition, int32_t conditionLength);
// Frees the entry of the address (its saved word written back first when break words are in the
// code, so the code never keeps a break word without its entry).
void Debug_RemoveBreakpoint(uint64_t address);
// Writes the break word at every recorded address unless breakpoints are suspended.
void Debug_SetBreakpoints();
// Writes the saved word back at every recorded address, from the last entry to the first.
void Debug_ClearBreakpoints();
bool VM_BreakWordsWritten();
// The debugger's restart suspends the break words until the restarted game runs again.
void VM_SetBreakpointsSuspended(bool suspended);
bool VM_BreakpointsSuspended();
// Entry i (0 to 255), and the entry of an address (null when none).
const VMBreakpoint* VM_Breakpoint(int32_t index);
const VMBreakpoint* VM_FindBreakpoint(uint64_t address);
// Whether the address is a 4-aligned instruction start inside the code buffer of a live code entry.
bool VM_IsInstructionAddress(uint64_t address);
// The word at a code address as the program has it: a break word of a recorded address reads as
// the word it replaced.
uint32_t VM_OriginalWord(const uint8_t* at);

// Stops the process when a call record's magic is wrong (fatal corruption): every walker of the
// records tests it.
void VM_CheckRecord(VMCallRecord* record);

// --- stepping ---------------------------------------------------------------------------------------
// The step request of the debugger's step command. While state is 0 or more, the debug loop stops
// before the first instruction that is not on the recorded line (0 step into; 1 step over: not
// deeper than the recorded depth; 2 step out: not in the recorded function and self either).
struct VMStepRequest {
    int32_t state = -1; // -1: run
    int32_t line = -1;  // the recorded line, -1 none
    int32_t position = 0;
    CCode* code = nullptr;
    const char* sourceText = nullptr;
    BRObjectBase* self = nullptr;
    int32_t depth = 0; // sum of (call depth + 1) over the frames
};
extern VMStepRequest g_VMStep;

// Records the current position of the machine (the innermost frame) in the step request, or clears
// it when no byte code runs; the state is left to the caller.
void VM_RecordStepPosition();
// The sum of (call depth + 1) over the frames from the given one outwards.
int32_t VM_FrameDepth(const VMFrame* frame);
// The mapped source line of the frame's instruction offset, -1 without debug information.
int32_t VM_FrameLine(const VMFrame* frame);

// --- what the debug loop asks of the debugger link ----------------------------------------------------
struct VMDebugServices {
    bool (*connected)() = nullptr;       // a remote debugger is connected
    bool (*mainLoopRunning)() = nullptr; // the host's main loop runs (the loop polls only then)
    int64_t (*now)() = nullptr;          // microseconds
    int64_t (*lastServiced)() = nullptr; // when the link was last serviced
    void (*poll)() = nullptr;            // Debug_Poll
    bool (*pausedLoop)() = nullptr;      // Debug_PausedLoop
    // Evaluates a compiled expression (the debugger's layout) -> false when it could not be
    // evaluated (a name that does not resolve, a malformed expression, an error while it ran).
    bool (*evaluate)(const uint8_t* expression, int32_t length, RValue* result) = nullptr;
    void (*gamePaused)() = nullptr; // the profiler hears that the game stopped at a breakpoint
};
extern VMDebugServices g_VMDebugServices;

bool VM_DebuggerConnected();

// The debug loop: every instruction through the table of 32 handlers (so break words take effect),
// the link polled every 20000 instructions once 500000 microseconds have passed since its last
// service, step stops and breakpoints. With freeLocals, a supplied locals object is released when
// the loop ends.
void VM_RunDebug(VMFrame* frame, RValue* result, bool freeLocals);

// Runs the code of an entry through the debug loop with the given locals object (null: none, or
// the machine's when the entry declares locals); with freeLocals the supplied object is released at
// the end. The debugger evaluates its watch expressions and breakpoint conditions with it.
void VM_ExecuteDebug(CCode* code, BRObjectBase* self, BRObjectBase* other, RValue* result,
                     BRObjectBase* locals, bool freeLocals);

// The frame an exception left the debug loop through while a debugger was connected: a copy that
// stays the current frame (its code, position, name and self) so the debugger can show where byte
// code was left. Its stack is gone: no call record, arguments or locals.
const VMFrame* VM_ExceptionFrameCopy();

// The debug loop's instruction count (tests).
int32_t VM_DebugInstructionCount();
