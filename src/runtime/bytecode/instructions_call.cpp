// Calls: `call` by function number (a built-in, a script entered in place, the script number on
// the stack, an extension function) and `callv` (the function value on the stack: method values,
// function numbers, byte-code methods entered in place, native methods).
//
// A call's c arguments lie on the stack with argument 0 on top; a native call's result takes the
// place of the arguments (the slot of the last one), an in-place call leaves its result there when
// it returns.
#include <cstring>

#include "base/memory_manager.h"
#include "runtime/arguments.h"
#include "runtime/bytecode/variable_reference.h"
#include "runtime/bytecode/vm.h"
#include "runtime/bytecode/vm_services.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/calls.h"
#include "runtime/code_entry.h"
#include "runtime/collector.h"
#include "runtime/compiled_support.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/script_ref.h"
#include "runtime/scripts/script.h"
#include "runtime/variable_access.h"
#include "runtime/variable_names.h"

namespace {

// The arguments of a native call as an aligned array: the stack's own when argument 0 lies
// 8-aligned, else a copy that goes back to the stack after the call.
class NativeArguments {
public:
    NativeArguments(uint8_t* at, int32_t count) : at_(at), count_(count > 0 ? count : 0) {
        if ((reinterpret_cast<uintptr_t>(at) & 7) == 0 || count_ == 0) {
            values_ = reinterpret_cast<RValue*>(at);
            return;
        }
        values_ = count_ <= kInline
                      ? inline_
                      : static_cast<RValue*>(MemMgr_AllocNoClear(sizeof(RValue) * uint64_t(count_)));
        memcpy(values_, at, sizeof(RValue) * static_cast<size_t>(count_));
        copied_ = true;
    }
    ~NativeArguments() {
        if (!copied_) return;
        memcpy(at_, values_, sizeof(RValue) * static_cast<size_t>(count_));
        if (values_ != inline_) MemMgr_Free(values_);
    }
    NativeArguments(const NativeArguments&) = delete;
    NativeArguments& operator=(const NativeArguments&) = delete;

    RValue* Values() { return count_ > 0 ? values_ : nullptr; }
    // Pointers to the values (the compiled shape), made on demand.
    RValue** Pointers() {
        if (count_ == 0) return nullptr;
        if (!pointers_) {
            pointers_ = static_cast<RValue**>(MemMgr_AllocNoClear(sizeof(RValue*) * uint64_t(count_)));
            for (int32_t i = 0; i < count_; ++i) pointers_[i] = &values_[i];
        }
        return pointers_;
    }
    void FreePointers() {
        MemMgr_Free(pointers_);
        pointers_ = nullptr;
    }

private:
    static constexpr int32_t kInline = 16;
    uint8_t* at_;
    int32_t count_;
    RValue* values_ = nullptr;
    RValue** pointers_ = nullptr;
    bool copied_ = false;
    RValue inline_[kInline];
};

// A profiler section of kind 0 around a built-in while the profiler is on.
struct BuiltinProfile {
    bool open;
    explicit BuiltinProfile(int32_t index)
        : open(g_VMServices.profilerOn && g_VMServices.profilerOn() && g_VMServices.profileBegin) {
        if (open) g_VMServices.profileBegin(0, index);
    }
    ~BuiltinProfile() {
        if (open && g_VMServices.profileEnd) g_VMServices.profileEnd();
    }
};

// The result of a native call takes the arguments' place -> the new stack position.
uint8_t* PlaceResult(uint8_t* args, int32_t argc, ScopedRValue& result) {
    uint8_t* slot = args + 16 * static_cast<int64_t>(argc) - 16;
    VM_Store(slot, result);
    RValue_InitUndefined(&result); // moved to the stack
    return slot;
}

// Releases the arguments of a native call (kinds 1, 2 and 6) and makes them undefined; also when a
// byte-code exception unwinds past the call, since its handler discards their slots.
void ReleaseArguments(uint8_t* args, int32_t argc) {
    VM_ReleaseSlots(args, argc);
}

uint8_t* CallExtension(int32_t index, int32_t argc, uint8_t* args, VMFrame* f) {
    ScopedRValue result;
    {
        NativeArguments values(args, argc);
        Extension_CallByIndex(f->self, f->other, result, argc, index, values.Pointers());
        values.FreePointers();
    }
    g_VMCurrentFrame = f;
    ReleaseArguments(args, argc);
    if (g_VMExceptionPropagating) return args;
    return PlaceResult(args, argc, result);
}

// --- callv ------------------------------------------------------------------------------------------

int32_t DeclaredLength(BRObjectBase* method) {
    static const int32_t id = Variable_IdForName("length");
    RValue* cell = method->FindVar(id);
    if (!cell || (cell->kind & KIND_MASK) != VALUE_REAL) return -1;
    return static_cast<int32_t>(cell->val);
}

// A function number as a method value, made by the `method` built-in (undefined, number).
bool MethodOfNumber(int32_t number, VMFrame* f, ScopedRValue& out) {
    const BuiltinFunctionRecord* method = Function_Record(Function_Find("method"));
    if (!method || !method->function) {
        ReportRuntimeError("attempting to call invalid function with script index %d", number);
        return false;
    }
    RValue args[2];
    RValue_InitUndefined(&args[0]);
    args[0].flags = 0;
    RValue_InitReal(&args[1], number);
    args[1].flags = 0;
    method->function(out, f->self, f->other, 2, args);
    return true;
}

enum class SelfRule { ByteCode, Native };

// The self a callv's self value gives an unbound method.
BRObjectBase* SelfOfValue(const RValue& value, VMFrame* f, SelfRule rule, bool* useOther) {
    *useOther = false;
    switch (value.kind & KIND_MASK) {
    case VALUE_PTR:
    case VALUE_OBJECT:
        return VM_ObjectOfValue(value);
    case VALUE_REF: {
        const int32_t n = RValue_RefIndex(value);
        if (BRObjectBase* instance = VM_FirstInstance(n, f)) return instance;
        if (rule == SelfRule::Native) ReportRuntimeError("Unable to get object for index %d\n", n);
        return f->self;
    }
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
        return f->self;
    default:
        if (rule == SelfRule::ByteCode) return nullptr;
        *useOther = true; // a native method then also keeps this frame's other
        return f->self;
    }
}

uint8_t* CallValue(uint32_t word, uint8_t* sp, VMFrame* f) {
    const int32_t argc = static_cast<int32_t>(word & 0xFFFF);
    RValue callable = VM_Load(sp);
    RValue selfValue = VM_Load(sp + 16);
    uint8_t* args = sp + 32;
    ReleaseAtExit release{&callable, &selfValue};

    ScopedRValue converted;
    const RValue* methodValue = &callable;
    bool fromMethodValue = false;
    int32_t number = 0;
    bool isNumber = false;
    switch (callable.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        number = RValue_ToInt32(&callable);
        isNumber = true;
        break;
    case VALUE_REF:
        isNumber = RValue_RefType(callable) == REFTYPE_SCRIPT;
        number = RValue_RefIndex(callable);
        if (!isNumber) methodValue = nullptr;
        break;
    case VALUE_OBJECT:
        fromMethodValue = true;
        break;
    case VALUE_UNSET:
        JS_ThrowReferenceError("Invalid callv target");
        return sp + 16; // the callable is dropped
    default:
        methodValue = nullptr;
        break;
    }
    if (isNumber) {
        if (!Function_IsValidIndex(number)) {
            ReportRuntimeError("attempting to call invalid function with script index %d", number);
            return sp + 16;
        }
        if (!MethodOfNumber(number, f, converted)) return sp + 16;
        methodValue = &converted;
    }
    CScriptRef* method = methodValue ? RValue_AsMethod(methodValue) : nullptr;
    if (!method) {
        if (!g_VMBadRefsIgnore) ReportRuntimeError("Invalid callv target #2");
        return sp + 16;
    }

    const bool bound = method->IsBound();
    CCode* code = method->m_script ? method->m_script->m_code : nullptr;
    if (code) {
        // A byte-code method runs in place.
        bool unused = false;
        BRObjectBase* callSelf =
            bound ? method->m_boundSelf.pObj : SelfOfValue(selfValue, f, SelfRule::ByteCode, &unused);
        BRObjectBase* callOther = f->other;
        if (fromMethodValue && g_VMServices.methodOtherIsCaller && g_VMServices.methodOtherIsCaller()) {
            callOther = bound ? SelfOfValue(selfValue, f, SelfRule::ByteCode, &unused) : f->self;
            if (bound && !callOther) callOther = f->self;
        }
        BRObjectBase* locals =
            (code->m_flags & CODE_FLAG_NO_LOCALS) ? nullptr : Locals_Create(code->m_localsCount);
        if (locals && (method->m_scope.kind & KIND_MASK) == VALUE_OBJECT && method->m_scope.pObj) {
            locals->m_prototype = method->m_scope.pObj;
            GC_WriteBarrier(locals, locals->m_prototype);
        }
        int32_t count = argc;
        const int32_t length = DeclaredLength(method);
        if (length > count) {
            // The arguments move down together and are padded with undefined to the length.
            const int32_t padding = length - count;
            args = VM_EnsureStack(args, f, 16 * static_cast<int64_t>(padding) + 16);
            memmove(args - 16 * padding, args, 16 * static_cast<size_t>(count));
            args -= 16 * padding;
            for (int32_t i = count; i < length; ++i) VM_StoreUndefined(args + 16 * i);
            count = length;
        }
        const int32_t depth = f->callDepth;
        uint8_t* result = VM_CallScript(method->m_script, count, args, f, locals);
        if (f->callDepth == depth) return result; // nothing was entered
        if (locals && !(code->m_flags & CODE_FLAG_KEEP_LOCALS)) f->localsSupplied = 0;
        f->self = callSelf;
        f->other = callOther;
        VM_SetRunningSelf(f);
        return result;
    }

    // A native method.
    BRObjectBase* callSelf;
    BRObjectBase* callOther = f->self;
    if (bound) {
        callSelf = method->m_boundSelf.pObj;
    } else {
        bool keepOther = false;
        callSelf = SelfOfValue(selfValue, f, SelfRule::Native, &keepOther);
        if (keepOther) callOther = f->other;
    }
    if (!method->m_builtin && method->m_extensionFunction < 0 && !method->m_compiled) {
        ReportRuntimeError("Invalid callv target #1");
        return sp + 16;
    }
    ScopedRValue result;
    {
        NativeArguments values(args, argc);
        ContainerStackScope container(nullptr);
        if (method->m_builtin) {
            method->m_builtin(result, callSelf, callOther, argc, values.Values());
        } else if (method->m_extensionFunction >= 0) {
            Extension_CallByIndex(callSelf, callOther, result, argc, 500000 + method->m_extensionFunction,
                                  values.Pointers());
        } else {
            method->m_compiled(callSelf, callOther, result, argc, values.Pointers());
        }
        values.FreePointers();
    }
    g_VMCurrentFrame = f;
    ReleaseArguments(args, argc);
    if (g_VMExceptionPropagating) return sp;
    return PlaceResult(args, argc, result);
}

} // namespace

uint8_t* VM_CallBuiltin(int32_t index, int32_t argc, uint8_t* sp, VMFrame* f, bool fast) {
    const BuiltinFunctionRecord* record = Function_Record(index);
    if (!record || !record->function) {
        VM_ReportError(f, "attempting to call invalid function with script index %d", index);
        return sp;
    }
    ScopedRValue result;
    {
        BuiltinProfile profile(index);
        CurrentBuiltinScope current(record);
        ScopedStackTraceFrame trace(record->name, -1);
        g_VMCallTop = VMFrame_Distance(f, sp + 16 * static_cast<int64_t>(argc));
        NativeArguments values(sp, argc);
        if (fast) {
            ContainerStackScope container(nullptr);
            record->function(result, f->self, f->other, argc, values.Values());
        } else {
            record->function(result, f->self, f->other, argc, values.Values());
        }
    }
    g_VMCurrentFrame = f;
    if (fast) {
        for (int32_t i = 0; i < argc; ++i) {
            RValue v = VM_Load(sp + 16 * i);
            const uint32_t kind = v.kind & KIND_MASK;
            if (kind >= VALUE_STRING && kind <= VALUE_VEC3) RValue_FreePayload(&v);
        }
    } else {
        ReleaseArguments(sp, argc);
    }
    if (g_VMExceptionPropagating) return sp;
    return PlaceResult(sp, argc, result);
}

VM_HANDLER(VM_CallBuiltinFast) {
    return VM_CallBuiltin(VM_LoadAs<int32_t>(operand), static_cast<int32_t>(word & 0xFFFF), sp, frame, true);
}

VM_HANDLER(VM_DoCall) {
    if (!(word & VM_WORD_HAS_OPERAND)) {
        if (VM_FirstType(word) != VM_TYPE_VARIABLE) {
            VM_ReportError(frame, "DoCall :: Execution Engine type error");
            return sp;
        }
        return CallValue(word, sp, frame);
    }
    if (VM_FirstType(word) != VM_TYPE_INT32) {
        VM_ReportError(frame, "DoCall :: Execution Engine type error");
        return sp;
    }
    int32_t n = VM_LoadAs<int32_t>(operand);
    int32_t argc = static_cast<int32_t>(word & 0xFFFF);
    if (n >= 100000 && n <= 500000) {
        if (n == 499999) {
            // The script number lies on top, above the arguments.
            RValue number = VM_Load(sp);
            n = Arg_GetInt32(&number, 0);
            RValue_Release(&number);
            sp += 16;
            --argc;
        }
        return VM_CallScript(Script_Data(n - 100000), argc, sp, frame, nullptr);
    }
    if (n > 500000) return CallExtension(n, argc, sp, frame);
    return VM_CallBuiltin(n, argc, sp, frame, false);
}
