// The debug loop: the instruction loop that runs while a remote debugger is connected. It
// dispatches every word through the table of 32 handlers (never the prepared fast handlers), so a
// break word written into the code stops it; it polls the debugger link every 20000 instructions
// once half a second has passed since its last service, and stops for step requests.
//
// The breakpoint procedure: the condition decides (an error while it runs stops too), the profiler
// hears of the pause, the break words come out, the debugger holds the game in its pause loop, then
// the restored instruction runs and the break words go back in.
#include <cstring>
#include <string>

#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/source_lines.h"
#include "runtime/bytecode/vm.h"
#include "runtime/bytecode/vm_debug.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/code_entry.h"
#include "runtime/value.h"

namespace {

constexpr int32_t kInstructionsPerPollCheck = 20000;
constexpr int64_t kPollInterval = 500000; // microseconds

int32_t g_InstructionCount = 0;
VMFrame g_FrameCopy{};
const VMFrame* g_FrameCopyOwner = nullptr;

bool IsBreakpointWord(uint32_t word) {
    return word >= 0xFF000000u && VM_Low16(word) == VM_BREAK_BREAKPOINT;
}

// The step request's decision before the instruction at the frame's instruction offset.
bool StepStops(const VMFrame* f) {
    if (!f->sourceText) return false;
    const int32_t line = VM_FrameLine(f);
    const VMStepRequest& step = g_VMStep;
    if (f->sourceText == step.sourceText && line == step.line && f->self == step.self) return false;
    if ((step.state == 1 || step.state == 2) && VM_FrameDepth(f) > step.depth) return false;
    if (step.state == 2 && f->sourceText == step.sourceText && f->self == step.self) return false;
    return true;
}

double NumberOf(const RValue& value) {
    switch (value.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return value.val;
    case VALUE_INT32:
        return value.v32;
    case VALUE_INT64:
        return static_cast<double>(value.v64);
    default:
        return 0;
    }
}

// A conditional breakpoint stops when its condition is above 0.5 or could not be evaluated.
bool ConditionStops(const VMBreakpoint* entry) {
    if (!g_VMDebugServices.evaluate) return true;
    // The table may change while the condition runs: it runs on a copy of its bytes.
    std::string condition(reinterpret_cast<const char*>(entry->condition),
                          static_cast<size_t>(entry->conditionLength));
    RValue value;
    RValue_InitUndefined(&value);
    const bool evaluated = g_VMDebugServices.evaluate(reinterpret_cast<const uint8_t*>(condition.data()),
                                                      static_cast<int32_t>(condition.size()), &value);
    const double number = NumberOf(value);
    RValue_Release(&value);
    return !evaluated || number > 0.5;
}

// Runs the instruction at the frame's pc through the table of 32.
uint8_t* RunAtPc(VMFrame* f, uint8_t* sp) {
    const uint8_t* at = reinterpret_cast<const uint8_t*>(f->codeWords) + f->pc;
    const uint32_t word = VM_LoadAs<uint32_t>(at);
    f->pc += 4 + ((word & VM_WORD_HAS_OPERAND) ? VM_OperandSize(word) : 0);
    g_VMCurrentFrame = f;
    return g_VMOpcodeHandlers[VM_OpIndex(word)](word, sp, at + 4, f);
}

uint8_t* BreakpointProcedure(VMFrame* f, uint8_t* sp, bool stepStop) {
    const int32_t offset = f->instructionOffset;
    const auto address = static_cast<uint64_t>(
        reinterpret_cast<uintptr_t>(reinterpret_cast<const uint8_t*>(f->codeWords) + offset));
    const VMBreakpoint* entry = stepStop ? nullptr : VM_FindBreakpoint(address);
    const bool stop = !entry || !entry->condition || ConditionStops(entry);
    if (stop && g_VMDebugServices.gamePaused) g_VMDebugServices.gamePaused();

    f->pc = offset;
    Debug_ClearBreakpoints();
    // The break words go back in however the instruction ends, unless the debugger's restart
    // suspended them.
    struct Rewrite {
        ~Rewrite() {
            if (!VM_BreakpointsSuspended()) Debug_SetBreakpoints();
        }
    } rewrite;
    if (stop && VM_DebuggerConnected() && g_VMDebugServices.pausedLoop) g_VMDebugServices.pausedLoop();
    if (f->pc >= f->codeSize) return sp;
    return RunAtPc(f, sp);
}

// Every 20000 instructions, the link is serviced once half a second has passed -> true when it was.
bool PollWhenDue() {
    if (!g_VMDebugServices.mainLoopRunning || !g_VMDebugServices.mainLoopRunning()) return false;
    if (++g_InstructionCount <= kInstructionsPerPollCheck) return false;
    g_InstructionCount = 0;
    if (!g_VMDebugServices.now || !g_VMDebugServices.poll) return false;
    const int64_t last = g_VMDebugServices.lastServiced ? g_VMDebugServices.lastServiced() : 0;
    if (g_VMDebugServices.now() - last <= kPollInterval) return false;
    g_VMDebugServices.poll();
    return true;
}

} // namespace

// Its stack growth, exception and frame-end handling copy run_loop.cpp's Loop on purpose: the fast
// loop stays free of any debugger check. A change to one belongs in both.
uint8_t* VM_DebugLoop(VMFrame* f, uint8_t* sp) {
    for (;;) {
        while (f->pc < f->codeSize) {
            if (sp - f->stackBase < VM_STACK_MARGIN) sp = VM_GrowBlock(sp, f, VM_STACK_GROWTH);
            const int32_t pc = f->pc;
            f->instructionOffset = pc;
            const uint8_t* at = reinterpret_cast<const uint8_t*>(f->codeWords) + pc;
            uint32_t word = VM_LoadAs<uint32_t>(at);
            f->pc = pc + 4;
            bool stepStop = false;
            if (VM_DebuggerConnected()) {
                // The poll may have taken break words out or put them in: read the word again.
                if (PollWhenDue()) word = VM_LoadAs<uint32_t>(at);
                if (g_VMStep.state >= 0 && StepStops(f)) {
                    word = VM_STEP_STOP_WORD;
                    g_VMStep.state = -1;
                    stepStop = true;
                }
            }
            if (IsBreakpointWord(word)) {
                sp = BreakpointProcedure(f, sp, stepStop);
            } else {
                if (word & VM_WORD_HAS_OPERAND) f->pc += VM_OperandSize(word);
                sp = g_VMOpcodeHandlers[VM_OpIndex(word)](word, sp, at + 4, f);
            }
            g_VMCurrentFrame = f;
            if (__builtin_expect(g_VMExceptionPropagating || f->stopped, 0)) {
                if (f->stopped) break;
                if (g_VMHandlingFrame != f) {
                    VM_LeaveCallLevels(f); // an outer frame handles the exception
                    return sp;
                }
                sp = VM_EnterHandler(f);
            }
        }
        if (f->stopped) {
            VM_LeaveCallLevels(f);
            return sp;
        }
        if (f->callDepth <= 0) return sp;
        sp = VM_ReturnZero(sp, f);
    }
}

int32_t VM_FrameDepth(const VMFrame* frame) {
    int32_t depth = 0;
    for (const VMFrame* f = frame; f; f = f->outer) depth += f->callDepth + 1;
    return depth;
}

int32_t VM_FrameLine(const VMFrame* frame) {
    if (!frame || !frame->sourceText) return -1;
    return SourceLines_LineOf(DebugInfo_FindEntry(frame->lineTable, frame->instructionOffset),
                              frame->sourceText, nullptr);
}

void VM_RecordStepPosition() {
    const VMFrame* f = VM_CurrentFrame();
    if (!f || !f->code || f == &g_FrameCopy) {
        const int32_t state = g_VMStep.state;
        g_VMStep = VMStepRequest{};
        g_VMStep.state = state;
        return;
    }
    g_VMStep.line = VM_FrameLine(f);
    g_VMStep.position = f->instructionOffset;
    g_VMStep.code = f->code;
    g_VMStep.sourceText = f->sourceText;
    g_VMStep.self = f->self;
    g_VMStep.depth = VM_FrameDepth(f);
}

void VM_RememberExceptionFrame(const VMFrame* f) {
    g_FrameCopy = *f;
    // The copy keeps where the code was; its stack, records and locals end with the frame.
    g_FrameCopy.inner = nullptr;
    g_FrameCopy.outer = nullptr;
    g_FrameCopy.stackBase = nullptr;
    g_FrameCopy.stackSize = 0;
    g_FrameCopy.callRecord = nullptr;
    g_FrameCopy.callDepth = 0;
    g_FrameCopy.arguments = nullptr;
    g_FrameCopy.argumentCount = 0;
    g_FrameCopy.locals = nullptr;
    g_FrameCopy.localsSupplied = 1;
    g_FrameCopy.withLists = nullptr;
    g_FrameCopyOwner = f;
}

VMFrame* VM_TakeExceptionFrame(const VMFrame* f) {
    if (g_FrameCopyOwner != f) return nullptr;
    g_FrameCopyOwner = nullptr;
    return &g_FrameCopy;
}

const VMFrame* VM_ExceptionFrameCopy() {
    return &g_FrameCopy;
}

int32_t VM_DebugInstructionCount() {
    return g_InstructionCount;
}

void VM_ResetDebugLoop() {
    g_InstructionCount = 0;
    g_FrameCopyOwner = nullptr;
}
