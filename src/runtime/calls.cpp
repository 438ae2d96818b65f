#include "runtime/calls.h"

#include "base/memory_manager.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/code_entry.h"
#include "runtime/collector.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/extension_functions.h"
#include "runtime/functions/function_registry.h"
#include "runtime/js_object.h"
#include "runtime/method.h"
#include "runtime/object_table.h"
#include "runtime/property_object.h"
#include "runtime/ref_type.h"
#include "runtime/script_exception.h"
#include "runtime/script_ref.h"
#include "runtime/scripts/script.h"
#include "runtime/static_struct.h"
#include "runtime/string_format.h"
#include "runtime/variable_access.h"
#include "runtime/variable_names.h"

bool g_MethodCallerSelfIsOther = true;

namespace {

uint32_t KindOf(const RValue* v) {
    return v->kind & KIND_MASK;
}

// Argument values of one call: on the stack up to kInline values, else a memory-manager block.
class ArgumentValues {
public:
    explicit ArgumentValues(int32_t count)
        : count_(count > 0 ? count : 0),
          data_(count_ <= kInline ? inline_
                                  : static_cast<RValue*>(MemMgr_AllocNoClear(
                                        sizeof(RValue) * static_cast<uint64_t>(count_)))) {}
    ~ArgumentValues() {
        if (owned_) {
            for (int32_t i = 0; i < count_; ++i) RValue_ReleaseNoexcept(&data_[i]);
        }
        if (data_ != inline_) MemMgr_Free(data_);
    }
    ArgumentValues(const ArgumentValues&) = delete;
    ArgumentValues& operator=(const ArgumentValues&) = delete;

    // 16-byte copies, no reference taken (built-in calls).
    void CopyBits(RValue** args) {
        for (int32_t i = 0; i < count_; ++i) data_[i] = *args[i];
    }
    // Copies that take their references, released with the array.
    void CopyOwned(RValue** args) {
        for (int32_t i = 0; i < count_; ++i) RValue_CopyInit(&data_[i], args[i]);
        owned_ = true;
    }
    RValue* Data() { return count_ > 0 ? data_ : nullptr; }

private:
    static constexpr int32_t kInline = 16;
    int32_t count_;
    bool owned_ = false;
    RValue inline_[kInline];
    RValue* data_;
};

// Pointers to `count` contiguous values (the compiled shape of a call).
class ArgumentPointers {
public:
    ArgumentPointers(RValue* values, int32_t count)
        : count_(count > 0 ? count : 0),
          data_(count_ <= kInline ? inline_
                                  : static_cast<RValue**>(MemMgr_AllocNoClear(
                                        sizeof(RValue*) * static_cast<uint64_t>(count_)))) {
        for (int32_t i = 0; i < count_; ++i) data_[i] = &values[i];
    }
    ~ArgumentPointers() {
        if (data_ != inline_) MemMgr_Free(data_);
    }
    ArgumentPointers(const ArgumentPointers&) = delete;
    ArgumentPointers& operator=(const ArgumentPointers&) = delete;
    RValue** Data() { return count_ > 0 ? data_ : nullptr; }

private:
    static constexpr int32_t kInline = 16;
    int32_t count_;
    RValue* inline_[kInline];
    RValue** data_;
};

// The container stack holds `object` for the scope's lifetime.
struct ContainerScope {
    explicit ContainerScope(BRObjectBase* object) { GCContainer_Push(object); }
    ~ContainerScope() { GCContainer_Pop(1); }
    ContainerScope(const ContainerScope&) = delete;
    ContainerScope& operator=(const ContainerScope&) = delete;
};

int32_t LengthId() {
    static KeptVariableId id("length");
    return id.Get();
}

// A method's declared "length" (a number variable), or -1.
int32_t DeclaredLength(BRObjectBase* method) {
    RValue* cell = method->FindVar(LengthId());
    if (!cell || KindOf(cell) != VALUE_REAL) return -1;
    return static_cast<int32_t>(cell->val);
}

// A Locals object that is not kept is taken out of the collector's records and freed at once.
void FreeLocals(BRObjectBase* locals) {
    if (!locals) return;
    GC_RemoveFromRememberedSets(locals);
    BRObjectBase_Release(locals, true);
}

// Runs a byte-code entry as Method_CallObject and the accessors do: Locals (linked to the method's
// scope struct), arguments padded to the declared length, an Arguments object when the code asks.
void RunByteCode(CScriptRef* method, CCode* code, BRObjectBase* self, BRObjectBase* other, RValue* result,
                 int32_t argc, RValue* args) {
    BRObjectBase* locals =
        (code->m_flags & CODE_FLAG_NO_LOCALS) ? nullptr : Locals_Create(code->m_localsCount);
    if (locals && KindOf(&method->m_scope) == VALUE_OBJECT && method->m_scope.pObj) {
        locals->m_prototype = method->m_scope.pObj;
        GC_WriteBarrier(locals, locals->m_prototype);
    }
    struct Padded {
        RValue* values = nullptr;
        int32_t count = 0;
        ~Padded() {
            for (int32_t i = 0; i < count; ++i) RValue_ReleaseNoexcept(&values[i]);
            MemMgr_Free(values);
        }
    } padded;
    const int32_t declared = DeclaredLength(method);
    if (declared > argc) {
        padded.values = static_cast<RValue*>(MemMgr_Alloc(sizeof(RValue) * static_cast<uint64_t>(declared)));
        padded.count = declared;
        for (int32_t i = 0; i < declared; ++i) {
            if (i < argc) {
                RValue_CopyInit(&padded.values[i], &args[i]);
            } else {
                RValue_InitUndefined(&padded.values[i]);
                padded.values[i].flags = 0;
            }
        }
        args = padded.values;
        argc = declared;
    }
    RValue arguments;
    RValue_InitUndefined(&arguments);
    arguments.flags = 0;
    if (code->m_flags & CODE_FLAG_ARGUMENTS_OBJECT) Arguments_Create(&arguments, method, argc, args, false);
    if (g_VMHooks.profileBegin) g_VMHooks.profileBegin(code);
    // The running code and its self, for the variable lookups, while the entry runs.
    struct Cleanup {
        CCode* code;
        BRObjectBase* locals;
        CCode* savedCode = g_RunningCode;
        BRObjectBase* savedSelf = g_RunningSelf;
        ~Cleanup() {
            g_RunningCode = savedCode;
            g_RunningSelf = savedSelf;
            if (g_VMHooks.profileEnd) g_VMHooks.profileEnd();
            if (!(code->m_flags & (CODE_FLAG_ARGUMENTS_OBJECT | CODE_FLAG_KEEP_LOCALS))) FreeLocals(locals);
        }
    } cleanup{code, locals};
    g_RunningCode = code;
    g_RunningSelf = self;
    if (g_VMHooks.execute) {
        g_VMHooks.execute(code, self, other, result, locals, argc, args,
                          KindOf(&arguments) == VALUE_OBJECT ? arguments.pObj : nullptr);
    }
}

CCode* ByteCodeOf(const CScriptRef* method) {
    return method->m_script ? method->m_script->m_code : nullptr;
}

// The method object an accessor slot (variable 0 getter, 1 setter) holds, or null.
CScriptRef* AccessorMethod(const RValue* accessor, int32_t slot) {
    if (KindOf(accessor) != VALUE_ACCESSOR || !accessor->pObj) return nullptr;
    RValue* cell = accessor->pObj->FindVar(slot);
    if (!cell || !cell->pObj) return nullptr;
    const uint32_t kind = KindOf(cell);
    if (kind != VALUE_ACCESSOR && kind != VALUE_OBJECT) return nullptr;
    return cell->pObj->m_objectKind == OBJECT_KIND_SCRIPTREF ? static_cast<CScriptRef*>(cell->pObj) : nullptr;
}

// The native accessor a method keeps under "[[Call_Cpp_Builtin]]", or null.
using NativeAccessor = void (*)(BRObjectBase* self, int32_t index, RValue* value);
NativeAccessor NativeAccessorOf(CScriptRef* method) {
    static KeptVariableId id("[[Call_Cpp_Builtin]]");
    RValue* cell = method->FindVar(id.Get());
    if (!cell || KindOf(cell) != VALUE_PTR) return nullptr;
    return reinterpret_cast<NativeAccessor>(cell->ptr);
}

// Runs an accessor method with self as self and other and `argc` (0 or 1) arguments.
void CallAccessor(CScriptRef* method, BRObjectBase* self, RValue* result, int32_t argc, RValue* value) {
    ContainerScope container(self);
    if (CCode* code = ByteCodeOf(method)) {
        RunByteCode(method, code, self, self, result, argc, value);
    } else if (method->m_builtin) {
        method->m_builtin(*result, self, self, argc, value);
    } else if (method->m_compiled) {
        RValue* pointer = value;
        method->m_compiled(self, self, *result, argc, argc > 0 ? &pointer : nullptr);
    } else if (NativeAccessor native = NativeAccessorOf(method)) {
        native(self, 0, argc > 0 ? value : result);
    }
}

} // namespace

// --- calls ---------------------------------------------------------------------------------------------

RValue& Builtin_CallByIndex(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t argc,
                            int32_t index, RValue** args) {
    const BuiltinFunctionRecord* record = Function_Record(index);
    if (!record || !record->function) {
        ReportRuntimeError("attempting to call invalid function with script index %d", index);
        return result;
    }
    ArgumentValues values(argc);
    values.CopyBits(args);
    RValue_Release(&result);
    RValue_InitUndefined(&result);
    CurrentBuiltinScope current(record);
    record->function(result, self, other, argc, values.Data());
    return result;
}

RValue& Method_Call(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t argc,
                    const RValue& callable, RValue** args) {
    RValue converted;
    RValue_InitUndefined(&converted);
    converted.flags = 0;
    const RValue* methodValue = &callable;
    bool fromNumber = false;
    int32_t functionIndex = 0;
    switch (KindOf(&callable)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        fromNumber = true;
        functionIndex = RValue_ToInt32(&callable);
        break;
    case VALUE_REF:
        fromNumber = RValue_RefType(callable) == REFTYPE_SCRIPT;
        functionIndex = RValue_RefIndex(callable);
        if (!fromNumber) methodValue = nullptr;
        break;
    case VALUE_OBJECT:
        break;
    default:
        methodValue = nullptr;
        break;
    }
    if (fromNumber) {
        // Both texts in one report: a reporter that raises would never reach a second one.
        if (!Function_IsValidIndex(functionIndex)) {
            ReportRuntimeError("attempting to call invalid function with script index %d\n"
                               "argument is not a method, unable to call",
                               functionIndex);
            return result;
        }
        if (CScriptRef* unbound = Method_ForFunctionIndex(functionIndex))
            RValue_InitObject(&converted, unbound);
        methodValue = &converted; // kept by the method cache: nothing to release
    }
    CScriptRef* method = methodValue ? RValue_AsMethod(methodValue) : nullptr;
    if (!method) {
        ReportRuntimeError("argument is not a method, unable to call");
        return result;
    }
    RValue_Release(&result);
    RValue_InitUndefined(&result);
    if (method->IsBound()) {
        if (!fromNumber && g_MethodCallerSelfIsOther) other = self;
        self = method->m_boundSelf.pObj;
    }
    if (method->m_compiled) {
        method->m_compiled(self, other, result, argc, args);
        return result;
    }
    ArgumentValues values(argc);
    values.CopyOwned(args);
    if (method->m_extensionFunction >= 0) {
        const int32_t kind = Extension_FunctionKind(method->m_extensionFunction);
        if (kind == EXTENSION_KIND_DLL) {
            Extension_CallDLL(self, other, method->m_extensionFunction, argc, values.Data(), &result);
        } else if (kind == EXTENSION_KIND_SCRIPT) {
            Extension_CallScript(self, other, method->m_extensionFunction, argc, values.Data(), &result);
        }
    } else {
        Method_CallObject(self, other, &result, method, argc, values.Data());
    }
    return result;
}

int32_t Method_CallObject(BRObjectBase* self, BRObjectBase* other, RValue* result, CScriptRef* method,
                          int32_t argc, RValue* args) {
    if (CCode* code = ByteCodeOf(method)) {
        RunByteCode(method, code, self, other, result, argc, args);
    } else if (method->m_builtin) {
        ContainerScope container(self);
        method->m_builtin(*result, self, other, argc, args);
    } else if (method->m_compiled) {
        ContainerScope container(self);
        ArgumentPointers pointers(args, argc);
        method->m_compiled(self, other, *result, argc, pointers.Data());
    } else if (method->m_extensionFunction >= 0) {
        const int32_t kind = Extension_FunctionKind(method->m_extensionFunction);
        if (kind == EXTENSION_KIND_DLL) {
            Extension_CallDLL(self, other, method->m_extensionFunction, argc, args, result);
        } else if (kind == EXTENSION_KIND_SCRIPT) {
            Extension_CallScript(self, other, method->m_extensionFunction, argc, args, result);
        }
    }
    return g_VMExceptionPropagating ? 2 : 0;
}

int32_t Method_Invoke(BRObjectBase* self, RValue* result, const RValue* method, int32_t argc, RValue* args) {
    CScriptRef* ref = RValue_AsMethod(method);
    if (!ref) return 1;
    BRObjectBase* callSelf = ref->IsBound() ? ref->m_boundSelf.pObj : self;
    return Method_CallObject(callSelf, self, result, ref, argc, args);
}

RValue& Extension_CallByIndex(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t argc,
                              int32_t index, RValue** args) {
    const int32_t id = index - FUNCTION_ID_EXTENSION_BASE;
    ArgumentValues values(argc);
    values.CopyOwned(args);
    RValue_Release(&result);
    RValue_InitUndefined(&result);
    switch (Extension_FunctionKind(id)) {
    case EXTENSION_KIND_DLL:
        Extension_CallDLL(self, other, id, argc, values.Data(), &result);
        break;
    case EXTENSION_KIND_SCRIPT:
        Extension_CallScript(self, other, id, argc, values.Data(), &result);
        break;
    default:
        break; // no such function, or a kind that does nothing
    }
    return result;
}

RValue& Builtin_CallString(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t argc,
                           RValue** args) {
    ArgumentValues values(argc);
    values.CopyBits(args);
    RValue_Release(&result);
    RValue_InitUndefined(&result);
    F_StringInternal(result, self, other, argc, values.Data());
    return result;
}

// --- accessors ------------------------------------------------------------------------------------------

void Accessor_CallGetter(BRObjectBase* self, RValue* result, const RValue* accessor) {
    RValue_AssignUndefined(result);
    if (CScriptRef* getter = AccessorMethod(accessor, 0)) CallAccessor(getter, self, result, 0, nullptr);
}

void Accessor_CallSetter(BRObjectBase* self, RValue* value, const RValue* accessor) {
    CScriptRef* setter = AccessorMethod(accessor, 1);
    if (!setter) return;
    ScopedRValue ignored;
    if (!ByteCodeOf(setter) && !setter->m_builtin && !setter->m_compiled) {
        if (NativeAccessor native = NativeAccessorOf(setter)) {
            ContainerScope container(self);
            native(self, 0, value);
        }
        return;
    }
    CallAccessor(setter, self, &ignored, 1, value);
}

// --- Arguments and Locals objects --------------------------------------------------------------------------

void Arguments_Create(RValue* result, CScriptRef* method, int32_t argc, RValue* args, bool noCallee) {
    BRObjectBase* object = JS_NewObject();
    ContainerScope container(object);
    object->m_flags |= OBJFLAG_EXTENSIBLE;
    object->m_getOwnProperty = Arguments_Get;
    object->m_className = "Arguments";
    object->AddReal(LengthId(), argc, PROPERTY_FLAGS_HIDDEN);

    const int32_t declared = method ? DeclaredLength(method) : -1;
    const int32_t slots = declared > argc ? declared : (argc > 0 ? argc : 0);
    BRObjectBase* elements =
        BRObjectBase_Alloc(static_cast<uint32_t>(slots), VALUE_UNSET, OBJECT_KIND_STRUCT);
    JS_SetDefaultHooks(elements);
    object->AddObject(1, elements, 0);
    for (int32_t i = argc - 1; i >= 0; --i) elements->AddValue(i, &args[i], PROPERTY_FLAGS_ALL);

    if (!noCallee && method) {
        RValue callee;
        RValue_InitObject(&callee, method);
        callee.flags = PROPERTY_FLAGS_HIDDEN;
        for (BRObjectBase* p = object; p; p = p->m_prototype) {
            if (!p->m_defineOwnProperty) continue;
            p->m_defineOwnProperty(object, "callee", &callee, false);
            break;
        }
    }
    RValue_AssignObject(result, object);
}

BRObjectBase* Locals_Create(int32_t slotCount) {
    if (slotCount <= 0) return nullptr;
    BRObjectBase* locals =
        BRObjectBase_Alloc(static_cast<uint32_t>(slotCount), VALUE_UNSET, OBJECT_KIND_STRUCT);
    locals->m_className = "Locals";
    JS_SetDefaultHooks(locals);
    return locals;
}

// --- toString of the text form ----------------------------------------------------------------------------

bool Object_CallToString(BRObjectBase* object, RValue* result) {
    static KeptVariableId id("toString");
    const int32_t toString = id.Get();
    RValue* cell = nullptr;
    for (BRObjectBase* p = object; p && !cell; p = p->m_prototype) cell = p->FindVar(toString);
    if (!cell) return false;
    ScopedRValue method;
    RValue_ReadAccessor(&method, cell, object, ARRAY_INDEX_WHOLE);
    if (!RValue_AsMethod(&method)) return false;
    RValue_AssignUndefined(result);
    Method_Invoke(object, result, &method, 0, nullptr);
    return true;
}

void Calls_ForgetRoots() {
    JS_ForgetPrototypes();
    MethodCache_Clear();
    StaticStructCache_Clear();
    for (int32_t i = 0; i < Script_Number(); ++i) {
        if (CScript* script = Script_Data(i)) script->m_staticStruct = nullptr;
    }
    for (CCode* code = Code_FirstEntry(); code; code = code->m_next) code->m_staticStruct = nullptr;
    RValue_AssignUndefined(&g_ExceptionUnhandledHandler);
    RValue_Release(&g_VMPendingException);
    RValue_InitUnset(&g_VMPendingException);
    g_VMThrowPending = false;
    g_VMExceptionPropagating = false;
}
