// Executing a code entry: the frame and its stack block, the fast instruction loop, the end of a
// run, and native script exceptions passing through the loop.
//
// However an execution ends (its end, an error that stops it, an exception that leaves it or an
// exception handled by an outer frame), its open call levels are left, their machine-made locals
// objects, try hooks and with-block lists freed, its stack block given back and the frame unlinked.
#include <cstring>

#include "base/console.h"
#include "runtime/array.h"
#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/vm.h"
#include "runtime/bytecode/vm_services.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/calls.h"
#include "runtime/code_entry.h"
#include "runtime/collector.h"
#include "runtime/object_table.h"
#include "runtime/script_exception.h"
#include "runtime/variable_access.h"

VMServices g_VMServices;
VMFrame* g_VMCurrentFrame = nullptr;
BRObjectBase* g_VMArrayContainer = nullptr;
BRObjectBase* g_VMSavedArrayContainer = nullptr;
bool g_VMBadRefsIgnore = false;
int32_t g_VMCallTop = 0;

VMFrame* VM_CurrentFrame() {
    return g_VMCurrentFrame;
}

void VM_SetBadRefsIgnore(bool ignore) {
    g_VMBadRefsIgnore = ignore;
}
bool VM_BadRefsIgnored() {
    return g_VMBadRefsIgnore;
}

void VM_SetRunningSelf(VMFrame* frame) {
    g_CurrentArrayOwner = VM_OwnerStamp(frame->self);
    g_RunningSelf = frame->self;
    g_RunningCode = frame->code;
}

void VM_FreeLocals(BRObjectBase* locals) {
    GC_RemoveFromRememberedSets(locals);
    BRObjectBase_Release(locals, true);
}

void VM_ReleaseSlot(uint8_t* at) {
    RValue v = VM_Load(at);
    if (!Kind_IsReference(v.kind)) return;
    RValue_FreePayload(&v);
    VM_StoreUndefined(at);
}

void VM_ReleaseSlots(uint8_t* at, int32_t count) {
    for (int32_t i = 0; i < count; ++i) VM_ReleaseSlot(at + 16 * static_cast<int64_t>(i));
}

bool VM_PrepareEntry(VMFrame* frame, CCode* code) {
    VMBuffer* buffer = code->m_code;
    const char* name = code->m_name ? code->m_name : "<unnamed>";
    if (!buffer->BuildDispatch()) {
        VM_ReportError(frame, "Bad byte code in %s: %s", name, buffer->DispatchError());
        return false;
    }
    const int32_t start = code->m_startWord;
    if (start < 0 || start > buffer->m_size || (start & 3) ||
        (start < buffer->m_size && buffer->m_offsetMap[start / 4] < 0)) {
        VM_ReportError(frame, "Bad byte code in %s: it starts at offset %d, which is not an instruction",
                       name, start);
        return false;
    }
    return true;
}

namespace {

// Leaves every open call level of the frame (their arguments released, their locals freed).
void LeaveCallLevels(VMFrame* f) {
    while (f->callDepth > 0) VM_UnwindCall(nullptr, f);
}

// The frame is done with: its levels left, the first record's hooks, its block and its locals freed.
void FinishFrame(VMFrame* f) {
    LeaveCallLevels(f);
    VM_FreeWithLists(f, -1);
    if (f->callRecord) VM_FreeTryHooks(f->callRecord);
    VMStackPool_Free(f->stackBase);
    f->stackBase = nullptr;
    f->callRecord = nullptr;
    if (!f->localsSupplied && f->locals) VM_FreeLocals(f->locals);
    f->locals = nullptr;
}

// The handler Exception_Dispatch found in this frame takes over: the thrown value goes below the
// stack of the try (with a reference of its own; the pending value keeps its own).
uint8_t* EnterHandler(VMFrame* f) {
    VM_FreeWithLists(f, g_VMHandlerStack); // the with blocks the exception left
    uint8_t* sp = VMFrame_At(f, g_VMHandlerStack) - 16;
    RValue thrown;
    RValue_CopyInit(&thrown, &g_VMPendingException);
    VM_Store(sp, thrown);
    g_VMExceptionPropagating = false;
    f->arguments = reinterpret_cast<RValue*>(VMFrame_At(f, g_VMHandlerArguments));
    f->argumentCount = g_VMHandlerArgumentCount;
    g_CurrentArguments = f->arguments;
    g_CurrentArgumentCount = f->argumentCount;
    return sp;
}

// The instructions, from the frame's pc until its outermost function ends, an error stops it or
// an exception sends it to an outer frame's handler.
uint8_t* Loop(VMFrame* f, uint8_t* sp) {
    for (;;) {
        f->nextHandler = f->offsetMap[f->pc >> 2];
        VMHandler handler = f->handlers[f->nextHandler++];
        while (f->pc < f->codeSize) {
            if (sp - f->stackBase < VM_STACK_MARGIN) sp = VM_GrowBlock(sp, f, VM_STACK_GROWTH);
            const int32_t pc = f->pc;
            f->instructionOffset = pc;
            const uint8_t* at = reinterpret_cast<const uint8_t*>(f->codeWords) + pc;
            const uint32_t word = VM_LoadAs<uint32_t>(at);
            f->pc = pc + 4 + ((word & VM_WORD_HAS_OPERAND) ? VM_OperandSize(word) : 0);
            sp = handler(word, sp, at + 4, f);
            handler = f->handlers[f->nextHandler++];
            if (__builtin_expect(g_VMExceptionPropagating || f->stopped, 0)) {
                if (f->stopped) break;
                if (g_VMHandlingFrame != f) {
                    LeaveCallLevels(f); // an outer frame handles the exception
                    return sp;
                }
                sp = EnterHandler(f);
            }
        }
        if (f->stopped) {
            LeaveCallLevels(f);
            return sp;
        }
        if (f->callDepth <= 0) return sp;
        // A called script ran off its end: its result is the number 0.
        sp = VM_UnwindCall(sp, f) - 16;
        RValue zero;
        RValue_InitReal(&zero, 0);
        zero.flags = 0;
        VM_Store(sp, zero);
    }
}

} // namespace

void VM_Run(VMFrame* frame, RValue* result) {
    g_VMCurrentFrame = frame;
    const int32_t savedArgumentCount = g_CurrentArgumentCount;
    uint8_t* sp = reinterpret_cast<uint8_t*>(frame->callRecord);
    for (;;) {
        try {
            sp = Loop(frame, sp);
            break;
        } catch (const BRTXLException& exception) {
            if (!frame->stopped && VM_HasTryHandler()) {
                VM_ThrowValue(BRTXLException_GetValue(exception));
                if (g_VMExceptionPropagating && g_VMHandlingFrame == frame) {
                    sp = EnterHandler(frame);
                    if (GCContainer_Depth() > g_VMHandlerContainerDepth)
                        GCContainer_Pop(GCContainer_Depth() - g_VMHandlerContainerDepth);
                    g_VMCurrentFrame = frame;
                    continue;
                }
                if (g_VMExceptionPropagating) break; // an outer frame handles it
            }
            // The exception leaves the machine.
            g_CurrentArgumentCount = savedArgumentCount;
            FinishFrame(frame);
            throw;
        } catch (...) {
            g_CurrentArgumentCount = savedArgumentCount;
            FinishFrame(frame);
            throw;
        }
    }
    g_CurrentArgumentCount = savedArgumentCount;
    const bool handledOutside = g_VMExceptionPropagating && g_VMHandlingFrame != frame;
    if (result && !frame->stopped && !handledOutside && frame->callRecord &&
        sp < reinterpret_cast<uint8_t*>(frame->callRecord)) {
        // The value the function left passes to the result with its references.
        RValue value = VM_Load(sp);
        RValue_Release(result);
        *result = value;
    }
    FinishFrame(frame);
}

void VM_Execute(CCode* code, BRObjectBase* self, BRObjectBase* other, RValue* result, BRObjectBase* locals,
                int32_t argc, RValue* args) {
    if (!code || !code->m_code) return;
    VM_CheckNativeStack(code);
    if (g_VMServices.scriptTrace && g_VMServices.scriptTrace())
        g_pDebugConsole->Output("script = %s\n", code->m_name ? code->m_name : "");

    VMFrame frame;
    memset(&frame, 0, sizeof frame);
    frame.stackBase = VMStackPool_Alloc(false);
    if (!frame.stackBase) return;
    frame.stackSize = VM_STACK_BLOCK_SIZE;

    if (argc < 0 || !args) argc = 0;
    const int32_t n = argc > code->m_argumentCount ? argc : code->m_argumentCount;
    // Argument 0 goes below the top's free 16 bytes; a long argument list starts in a larger block,
    // with argument 0 at least 1024 bytes above the base.
    const int64_t room = VM_STACK_BLOCK_SIZE - 16 - 16 * static_cast<int64_t>(n);
    uint8_t* arg0 = VMFrame_Top(&frame) - 16 - 16 * static_cast<int64_t>(n);
    if (room < VM_STACK_MARGIN) arg0 = VM_GrowBlock(frame.stackBase + room, &frame, VM_STACK_MARGIN - room);
    if (argc > 0) memcpy(arg0, args, 16 * static_cast<size_t>(argc));
    for (int32_t i = argc; i < n; ++i) VM_StoreUndefined(arg0 + 16 * i);

    // Everything the run changes comes back however it ends.
    struct Restore {
        VMFrame* frame;
        RValue* arguments = g_CurrentArguments;
        int32_t argumentCount = g_CurrentArgumentCount;
        int64_t owner = g_CurrentArrayOwner;
        CCode* runningCode = g_RunningCode;
        BRObjectBase* runningSelf = g_RunningSelf;
        ~Restore() {
            if (frame->stackBase) {
                if (frame->callRecord) VM_FreeTryHooks(frame->callRecord);
                VMStackPool_Free(frame->stackBase);
            }
            if (!frame->localsSupplied && frame->locals) VM_FreeLocals(frame->locals);
            g_VMCurrentFrame = frame->outer;
            if (frame->outer) frame->outer->inner = nullptr;
            g_CurrentArguments = arguments;
            g_CurrentArgumentCount = argumentCount;
            g_CurrentArrayOwner = owner;
            g_RunningCode = runningCode;
            g_RunningSelf = runningSelf;
        }
    } restore{&frame};

    frame.arguments = reinterpret_cast<RValue*>(arg0);
    frame.argumentCount = n;
    g_CurrentArguments = frame.arguments;
    g_CurrentArgumentCount = n;
    auto* record = reinterpret_cast<VMCallRecord*>(arg0 - sizeof(VMCallRecord));
    memset(record, 0, sizeof *record);
    record->magic = VM_CALL_RECORD_MAGIC;
    record->callerRecord = -1;
    record->callerArgumentCount = n;
    frame.callRecord = record;

    frame.self = self;
    frame.other = other;
    frame.code = code;
    frame.pc = code->m_startWord;
    frame.callDepth = 0;
    frame.outer = g_VMCurrentFrame;
    if (frame.outer) frame.outer->inner = &frame;
    g_VMCurrentFrame = &frame;
    VM_SetRunningSelf(&frame);

    frame.scriptName = code->m_name;
    frame.lineTable = code->m_lineTable;
    frame.sourceText = code->m_sourceText;
    if (!VM_PrepareEntry(&frame, code)) return;
    VMBuffer* buffer = code->m_code;
    frame.buffer = buffer;
    frame.codeWords = buffer->m_code;
    frame.codeSize = buffer->m_size;
    frame.handlers = buffer->m_handlers;
    frame.offsetMap = buffer->m_offsetMap;

    if (locals) {
        frame.locals = locals;
        frame.localsSupplied = 1;
    } else {
        frame.locals = Locals_Create(code->m_localsCount);
        frame.localsSupplied = 0;
    }
    VM_Run(&frame, result);
}
