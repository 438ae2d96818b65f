// In-place script calls and returns: a script called from byte code runs in the same loop, on the
// same value stack, with a call record below its arguments that keeps the caller's state; `ret`,
// `exit` and the end of the code take the caller back.
#include <cstring>

#include "base/console.h"
#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/vm.h"
#include "runtime/bytecode/vm_services.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/calls.h"
#include "runtime/code_entry.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/scripts/script.h"

uint8_t* VM_CallScript(CScript* script, int32_t argc, uint8_t* args, VMFrame* f, BRObjectBase* locals) {
    if (!script) {
        VM_ReportError(f, "call to non-existent script\n");
        return args;
    }
    CCode* code = script->m_code;
    if (!code || !code->m_code) {
        // Nothing to run: the arguments make way for an undefined result.
        VM_ReleaseSlots(args, argc);
        uint8_t* result = args + 16 * static_cast<int64_t>(argc) - 16;
        VM_StoreUndefined(result);
        return result;
    }
    if (g_VMServices.scriptTrace && g_VMServices.scriptTrace())
        g_pDebugConsole->Output("script call = %s\n", script->m_name ? script->m_name : "");
    if ((code->m_flags & CODE_FLAG_CONSTRUCTOR) && PendingNewCount < 1)
        ReportRuntimeError("calling a constructor directly - constructors should only be called using new");

    // Room below the arguments for the padding, the alignment and the record.
    const int32_t declared = code->m_argumentCount;
    const int32_t padding = declared > argc ? declared - argc : 0;
    args = VM_EnsureStack(args, f, 16 * static_cast<int64_t>(padding) + 8 + sizeof(VMCallRecord));
    if (!VM_PrepareEntry(f, code)) return args;

    if (padding > 0) {
        // The given values move down together; the freed slots above them become undefined.
        memmove(args - 16 * padding, args, 16 * static_cast<size_t>(argc));
        args -= 16 * padding;
        for (int32_t i = argc; i < declared; ++i) VM_StoreUndefined(args + 16 * i);
        argc = declared;
    }
    int32_t shift = 0;
    if (reinterpret_cast<uintptr_t>(args) & 7) {
        // Argument arrays are read as values by the built-in variables: keep them aligned.
        shift = 4;
        memmove(args - shift, args, 16 * static_cast<size_t>(argc));
        args -= shift;
    }

    auto* record = reinterpret_cast<VMCallRecord*>(args - sizeof(VMCallRecord));
    record->magic = VM_CALL_RECORD_MAGIC;
    record->returnPc = f->pc;
    record->callerWord = f->word;
    record->callerArgumentCount = f->argumentCount;
    record->callerRecord = f->callRecord ? VMFrame_Distance(f, f->callRecord) : -1;
    record->callerLocalsSupplied = f->localsSupplied;
    record->callerArguments = VMFrame_Distance(f, f->arguments);
    record->callerSelf = f->self;
    record->callerOther = f->other;
    record->callerCode = f->code;
    record->callerBuffer = f->buffer;
    record->callerLineTable = f->lineTable;
    record->callerSourceText = f->sourceText;
    record->callerScriptName = f->scriptName;
    record->tryHooks = nullptr;
    record->callerLocals = f->locals;
    record->argumentShift = shift;
    record->reserved = 0;
    record->callerSelfPrototype = f->self ? f->self->m_prototype : nullptr;

    VMBuffer* buffer = code->m_code;
    f->pc = code->m_startWord;
    f->code = code;
    f->buffer = buffer;
    f->codeWords = buffer->m_code;
    f->codeSize = buffer->m_size;
    f->lineTable = code->m_lineTable;
    f->sourceText = code->m_sourceText;
    f->scriptName = code->m_name;
    f->word = 0;
    f->callRecord = record;
    f->arguments = reinterpret_cast<RValue*>(args);
    f->argumentCount = argc;
    f->handlers = buffer->m_handlers;
    f->offsetMap = buffer->m_offsetMap;
    f->nextHandler = f->offsetMap[f->pc / 4];
    g_CurrentArguments = f->arguments;
    g_CurrentArgumentCount = argc;
    VM_SetRunningSelf(f);

    if (code->m_flags & CODE_FLAG_NO_LOCALS) {
        f->locals = nullptr;
        f->localsSupplied = 1;
    } else if (locals) {
        f->locals = locals;
        f->localsSupplied = 1;
    } else {
        f->locals = Locals_Create(code->m_localsCount);
        f->localsSupplied = 0;
    }
    ++f->callDepth;
    if (g_VMHooks.profileBegin) g_VMHooks.profileBegin(code);
    return reinterpret_cast<uint8_t*>(record);
}

uint8_t* VM_UnwindCall(uint8_t*, VMFrame* f) {
    if (g_VMHooks.profileEnd) g_VMHooks.profileEnd();
    VMCallRecord* record = f->callRecord;
    VM_CheckRecord(record);
    VM_FreeWithLists(f, VMFrame_Distance(f, record)); // with blocks the callee left open
    --f->callDepth;
    uint8_t* calleeArgs = reinterpret_cast<uint8_t*>(record) + sizeof(VMCallRecord);
    if (!record->callerCode) return calleeArgs;
    const int32_t calleeArgc = f->argumentCount;

    f->self = record->callerSelf;
    f->other = record->callerOther;
    f->code = record->callerCode;
    f->pc = record->returnPc;
    f->buffer = record->callerBuffer;
    f->lineTable = record->callerLineTable;
    f->sourceText = record->callerSourceText;
    f->scriptName = record->callerScriptName;
    f->word = record->callerWord;
    f->callRecord = record->callerRecord == -1
                        ? nullptr
                        : reinterpret_cast<VMCallRecord*>(VMFrame_At(f, record->callerRecord));
    f->codeWords = f->buffer->m_code;
    f->codeSize = f->buffer->m_size;
    if (!f->localsSupplied && f->locals) VM_FreeLocals(f->locals);
    f->locals = record->callerLocals;
    f->localsSupplied = record->callerLocalsSupplied;
    f->buffer->BuildDispatch();
    f->handlers = f->buffer->m_handlers;
    f->offsetMap = f->buffer->m_offsetMap;
    f->nextHandler = f->offsetMap[f->pc / 4];
    VM_FreeTryHooks(record);

    VM_ReleaseSlots(calleeArgs, calleeArgc);
    f->arguments = reinterpret_cast<RValue*>(VMFrame_At(f, record->callerArguments));
    f->argumentCount = record->callerArgumentCount;
    g_CurrentArguments = f->arguments;
    g_CurrentArgumentCount = f->argumentCount;
    VM_SetRunningSelf(f);
    return calleeArgs + 16 * static_cast<int64_t>(calleeArgc) + record->argumentShift;
}

VM_HANDLER(VM_CallScriptFast) {
    const int32_t n = VM_LoadAs<int32_t>(operand);
    return VM_CallScript(Script_Data(n - 100000), static_cast<int32_t>(word & 0xFFFF), sp, frame, nullptr);
}

// --- returns ------------------------------------------------------------------------------------------

namespace {

// The bytes `ret` hands back by its type.
int32_t ReturnSize(uint32_t type) {
    switch (type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_INT64:
    case VM_TYPE_STRING:
        return 8;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT32:
    case VM_TYPE_BOOL:
        return 4;
    case VM_TYPE_VARIABLE:
    case VM_TYPE_SPECIAL:
        return 16;
    default:
        return 0;
    }
}

// The outermost function ends: the loop moves what it left into the result.
uint8_t* EndFunction(uint8_t* sp, VMFrame* f) {
    f->pc = f->codeSize;
    f->nextHandler = f->offsetMap[f->codeSize / 4];
    return sp;
}

} // namespace

VM_HANDLER(VM_DoRet) {
    if (frame->callDepth <= 0) return EndFunction(sp, frame);
    const uint32_t type = VM_FirstType(word);
    if (type == VM_TYPE_SPECIAL) {
        sp -= 16;
        VM_StoreUndefined(sp);
    }
    const int32_t size = ReturnSize(type);
    uint8_t value[16];
    memcpy(value, sp, static_cast<size_t>(size));
    uint8_t* result = VM_UnwindCall(sp, frame) - 16;
    memcpy(result, value, static_cast<size_t>(size));
    return result;
}

VM_HANDLER(VM_DoExit) {
    if (frame->callDepth <= 0) return EndFunction(sp, frame);
    uint8_t* result = VM_UnwindCall(sp, frame) - 16;
    VM_StoreUndefined(result);
    return result;
}
