// Script exceptions inside the byte-code machine: the try hooks of @@try_hook@@ and @@try_unhook@@,
// the walk of Exception_Dispatch over frames and call levels, the stop of VM_ReportError, and the
// machine's side of runtime/bytecode_hooks.h, filled by VM_Init.
//
// A handler is the top try hook of a call record that has one: its catch target, else its finally
// target. The walk goes from the current frame outwards; in each frame it passes the call levels
// without a hook (they are left) and stops at the first hooked record, whose hook either has a
// target (the handler) or sends the walk on to the next frame. VM_HasTryHandler runs the same walk
// without changing anything, so a true answer always finds the handler.
#include <cstdio>
#include <cstdlib>

#include "base/memory_manager.h"
#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/vm.h"
#include "runtime/bytecode/vm_services.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/code_entry.h"
#include "runtime/collector.h"
#include "runtime/variable_access.h"

// The handler Exception_Dispatch found, for the frame that enters it.
int32_t g_VMHandlerStack = 0; // distance from the block's top to the stack at the try
int32_t g_VMHandlerArgumentCount = 0;
int32_t g_VMHandlerArguments = 0; // distance from the block's top to argument 0
int32_t g_VMHandlerContainerDepth = 0;

namespace {

[[noreturn]] void CorruptRecord(const VMCallRecord* record) {
    fprintf(stderr, "VM call record at %p is corrupt (magic %08x)\n", static_cast<const void*>(record),
            record->magic);
    fflush(stderr);
    abort();
}

VMCallRecord* CheckedRecord(VMCallRecord* record) {
    if (record->magic != VM_CALL_RECORD_MAGIC) CorruptRecord(record);
    return record;
}

struct HandlerSearch {
    VMFrame* frame;
    int32_t levels; // call levels of that frame to leave first
    VMTryHook* hook;
    int32_t target;
};

bool FindHandler(HandlerSearch* found) {
    for (VMFrame* f = g_VMCurrentFrame; f; f = f->outer) {
        if (!f->callRecord) continue;
        VMCallRecord* record = CheckedRecord(f->callRecord);
        int32_t depth = f->callDepth;
        int32_t levels = 0;
        while (depth > 0 && !record->tryHooks) {
            record = CheckedRecord(reinterpret_cast<VMCallRecord*>(VMFrame_At(f, record->callerRecord)));
            --depth;
            ++levels;
        }
        VMTryHook* hook = record->tryHooks;
        if (!hook) continue;
        const int32_t target = hook->catchPc != -1 ? hook->catchPc : hook->finallyPc;
        if (target == -1) continue;
        *found = {f, levels, hook, target};
        return true;
    }
    return false;
}

bool Dispatch() {
    HandlerSearch h;
    if (!FindHandler(&h)) return false;
    // Frames inside the handling one leave their call levels themselves when their loops see the
    // unwinding flag; the handling frame leaves the levels above the hook now.
    for (int32_t i = 0; i < h.levels; ++i) VM_UnwindCall(nullptr, h.frame);
    VMFrame* f = h.frame;
    f->pc = h.target;
    f->nextHandler = f->offsetMap[h.target / 4];
    g_VMHandlingFrame = f;
    g_VMHandlerStack = h.hook->stackPosition;
    g_VMHandlerArgumentCount = h.hook->argumentCount;
    g_VMHandlerArguments = h.hook->arguments;
    g_VMHandlerContainerDepth = h.hook->containerDepth;
    g_VMExceptionPropagating = true;
    return true;
}

bool HasTryHandler() {
    HandlerSearch h;
    return FindHandler(&h);
}

// A try target must be an instruction of the running code (or its end): the dispatch jumps there.
bool IsTarget(const VMFrame* f, int32_t target) {
    if (target == -1) return true;
    if (target < 0 || target > f->codeSize || (target & 3)) return false;
    return target == f->codeSize || f->offsetMap[target / 4] >= 0;
}

void TryHook(int32_t catchTarget, int32_t finallyTarget) {
    VMFrame* f = g_VMCurrentFrame;
    if (!f || !f->callRecord) return;
    if (!IsTarget(f, catchTarget) || !IsTarget(f, finallyTarget)) {
        VM_ReportError(f, "Bad byte code in %s: try targets %d and %d are not instructions of its code",
                       f->scriptName ? f->scriptName : "<unnamed>", catchTarget, finallyTarget);
        return;
    }
    VMCallRecord* record = CheckedRecord(f->callRecord);
    auto* hook = static_cast<VMTryHook*>(MemMgr_AllocNoClear(sizeof(VMTryHook)));
    *hook = {record->tryHooks,
             f->self,
             f->other,
             g_VMCallTop,
             catchTarget,
             finallyTarget,
             f->argumentCount,
             VMFrame_Distance(f, f->arguments),
             GCContainer_Depth() - 1};
    record->tryHooks = hook;
}

void TryUnhook() {
    VMFrame* f = g_VMCurrentFrame;
    if (!f || !f->callRecord) return;
    VMCallRecord* record = CheckedRecord(f->callRecord);
    VMTryHook* hook = record->tryHooks;
    if (!hook) return;
    record->tryHooks = hook->previous;
    f->self = hook->self;
    f->other = hook->other;
    VM_SetRunningSelf(f);
    MemMgr_Free(hook);
}

void StopFrame(void* frame) {
    if (!frame) return;
    auto* f = static_cast<VMFrame*>(frame);
    f->pc = f->codeSize;
    f->stopped = true;
}

void ProfileBegin(CCode* code) {
    if (g_VMServices.profilerOn && g_VMServices.profilerOn() && g_VMServices.profileBegin)
        g_VMServices.profileBegin(1, code ? code->m_codeIndex : -1);
}

void ProfileEnd() {
    if (g_VMServices.profilerOn && g_VMServices.profilerOn() && g_VMServices.profileEnd)
        g_VMServices.profileEnd();
}

void Execute(CCode* code, BRObjectBase* self, BRObjectBase* other, RValue* result, BRObjectBase* locals,
             int32_t argc, RValue* args, BRObjectBase*) {
    VM_Execute(code, self, other, result, locals, argc, args);
}

// The running entry of the innermost execution. Reads only: the crash report calls it from its
// signal handler.
const char* RunningCodeName() {
    const VMFrame* frame = VM_CurrentFrame();
    return frame && frame->code ? frame->code->m_name : nullptr;
}

} // namespace

void VM_FreeTryHooks(VMCallRecord* record) {
    for (VMTryHook* hook = record->tryHooks; hook;) {
        VMTryHook* previous = hook->previous;
        MemMgr_Free(hook);
        hook = previous;
    }
    record->tryHooks = nullptr;
}

void VM_CheckRecord(VMCallRecord* record) {
    CheckedRecord(record);
}

void VM_ThrowValue(const RValue* value) {
    RValue_Assign(&g_VMPendingException, value);
    g_VMThrowPending = true;
    Variable_ClearLookupFlags();
    Exception_Dispatch();
}

void VM_Init() {
    g_VMHooks.execute = Execute;
    g_VMHooks.dispatch = Dispatch;
    g_VMHooks.hasTryHandler = HasTryHandler;
    g_VMHooks.tryHook = TryHook;
    g_VMHooks.tryUnhook = TryUnhook;
    g_VMHooks.stopFrame = StopFrame;
    g_VMHooks.profileBegin = ProfileBegin;
    g_VMHooks.profileEnd = ProfileEnd;
    g_VMHooks.runningCodeName = RunningCodeName;
}
