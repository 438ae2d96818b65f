#include "runtime/internal_functions.h"

#include <cstdarg>

#include "base/console.h"
#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/calls.h"
#include "runtime/collector.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/global_object.h"
#include "runtime/instance_iterator.h"
#include "runtime/js_object.h"
#include "runtime/object_table.h"
#include "runtime/script_exception.h"
#include "runtime/script_ref.h"
#include "runtime/static_struct.h"
#include "runtime/string_record.h"
#include "runtime/text_form.h"
#include "runtime/variable_access.h"
#include "runtime/variable_names.h"

namespace {

uint32_t KindOf(const RValue* v) {
    return v->kind & KIND_MASK;
}

struct ContainerScope {
    explicit ContainerScope(BRObjectBase* object) { GCContainer_Push(object); }
    ~ContainerScope() { GCContainer_Pop(1); }
    ContainerScope(const ContainerScope&) = delete;
    ContainerScope& operator=(const ContainerScope&) = delete;
};

// The copy-on-write owner is cleared while an array literal is filled, and restored after.
struct OwnerCleared {
    int64_t saved = g_CurrentArrayOwner;
    OwnerCleared() { g_CurrentArrayOwner = 0; }
    ~OwnerCleared() { g_CurrentArrayOwner = saved; }
    OwnerCleared(const OwnerCleared&) = delete;
    OwnerCleared& operator=(const OwnerCleared&) = delete;
};

void SetObjectOrNull(RValue& result, BRObjectBase* object) {
    RValue_Release(&result);
    RValue_InitObject(&result, object);
    result.flags = 0;
}

// The value's text form (nursery-free copy) for the print and failure helpers.
struct ValueText {
    char* text;
    explicit ValueText(const RValue* value) : text(RValue_TextForm(value)) {}
    ~ValueText() { MemMgr_Free(text); }
    ValueText(const ValueText&) = delete;
    ValueText& operator=(const ValueText&) = delete;
    const char* c_str() const { return text ? text : ""; }
};

void F_This(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t, RValue*) {
    SetObjectOrNull(result, self);
}
void F_Other(RValue& result, BRObjectBase*, BRObjectBase* other, int32_t, RValue*) {
    SetObjectOrNull(result, other);
}
void F_Global(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    SetObjectOrNull(result, g_pGlobal);
}
void F_GlobalScope(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    SetObjectOrNull(result, g_pGlobal);
}
void F_NullObject(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    SetObjectOrNull(result, nullptr);
}

void F_Null(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    RValue_Release(&result);
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_NULL;
}

void F_Print(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    ValueText text(&args[0]);
    g_pDebugConsole->Output("%s", text.c_str());
}

void F_Fail(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) {
        ReportRuntimeError("%s", "");
        return;
    }
    ValueText text(&args[0]);
    ReportRuntimeError("%s", text.c_str());
}

void F_Delete(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc > 0) {
        RValue_Release(&args[0]);
        RValue_InitUndefined(&args[0]);
        args[0].flags = 0;
    }
    RValue_AssignUndefined(&result);
}

void F_NewProperty(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    BRObjectBase* pair = BRObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_ACCESSOR);
    pair->m_className = nullptr;
    pair->m_getOwnProperty = nullptr;
    pair->m_deleteProperty = nullptr;
    pair->m_defineOwnProperty = nullptr;
    // variable 0 the getter (second argument), variable 1 the setter (first argument)
    for (int32_t slot = 0; slot < 2; ++slot) {
        const int32_t argument = slot == 0 ? 1 : 0;
        RValue* cell = BRObjectBase_FindOrAddVar(pair, slot);
        RValue_Release(cell);
        if (argument < argc && KindOf(&args[argument]) == VALUE_OBJECT && args[argument].pObj) {
            cell->pObj = args[argument].pObj;
            cell->kind = VALUE_ACCESSOR;
            GC_WriteBarrier(pair, cell->pObj);
        } else {
            RValue_InitUndefined(cell);
        }
        cell->flags = 0;
    }
    RValue_Release(&result);
    result.pObj = pair;
    result.flags = 0;
    result.kind = VALUE_ACCESSOR;
}

// The running byte-code function's static struct, or null outside byte code.
BRObjectBase* RunningStaticStruct() {
    return g_RunningCode ? Code_StaticStructOf(g_RunningCode) : nullptr;
}

void F_CopyStatic(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    BRObjectBase* own = RunningStaticStruct();
    if (!own || argc < 1) return;
    int32_t number = RValue_ToInt32(&args[0]);
    if (number >= 100000) number -= 100000;
    if (BRObjectBase* parent = Script_GetStaticStruct(number + 100000)) own->m_prototype = parent;
}

void F_SetStatic(RValue&, BRObjectBase* self, BRObjectBase*, int32_t, RValue*) {
    BRObjectBase* own = RunningStaticStruct();
    if (!own || !self) return;
    self->m_prototype = own;
    GC_WriteBarrier(self, own);
}

// The table, in registration order: name, routine, declared argument count.
#define TXL_INTERNAL_FUNCTIONS(X)                                                                            \
    X("@@NewTXLObject@@", F_NewTXLObject, 0)                                                                 \
    X("@@NewTXLArray@@", F_NewTXLArray, 0)                                                                   \
    X("@@This@@", F_This, 0)                                                                                 \
    X("@@Global@@", F_Global, 0)                                                                             \
    X("@@try_hook@@", F_TryHook, 2)                                                                          \
    X("@@try_unhook@@", F_TryUnhook, 0)                                                                      \
    X("@@throw@@", F_Throw, 1)                                                                               \
    X("@@finish_catch@@", F_FinishCatch, 0)                                                                  \
    X("@@finish_finally@@", F_FinishFinally, 0)                                                              \
    X("$PRINT", F_Print, 1)                                                                                  \
    X("$FAIL", F_Fail, 1)                                                                                    \
    X("$ERROR", F_Fail, 1)                                                                                   \
    X("ERROR", F_Fail, 1)                                                                                    \
    X("testFailed", F_Fail, 1)                                                                               \
    X("@@typeof@@", F_TypeOf, 1)                                                                             \
    X("@@new@@", F_New, 1)                                                                                   \
    X("@@delete@@", F_Delete, 1)                                                                             \
    X("exception_unhandled_handler", F_ExceptionUnhandledHandler, 1)                                         \
    X("@@instanceof@@", F_InstanceOf, 2)                                                                     \
    X("@@Null@@", F_Null, 0)                                                                                 \
    X("@@NullObject@@", F_NullObject, 0)                                                                     \
    X("@@Other@@", F_Other, 0)                                                                               \
    X("@@GetInstance@@", F_GetInstance, 1)                                                                   \
    X("@@GlobalScope@@", F_GlobalScope, 0)                                                                   \
    X("@@NewObject@@", F_NewObject, 0)                                                                       \
    X("@@NewProperty@@", F_NewProperty, 0)                                                                   \
    X("@@CopyStatic@@", F_CopyStatic, 1)                                                                     \
    X("@@SetStatic@@", F_SetStatic, 1)

} // namespace

void InternalFunctions_Register() {
#define TXL_REGISTER_INTERNAL(name, routine, count) Function_Add(name, routine, count, true);
    TXL_INTERNAL_FUNCTIONS(TXL_REGISTER_INTERNAL)
#undef TXL_REGISTER_INTERNAL
}

const char* TypeOf_Name(const RValue* value) {
    switch (KindOf(value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
        return "number";
    case VALUE_STRING:
        return "string";
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return "undefined";
    case VALUE_OBJECT:
        return RValue_AsMethod(value) ? "function" : "object";
    case VALUE_NULL:
        return "object";
    case VALUE_BOOL:
        return "boolean";
    default:
        return "[[unknown]]";
    }
}

void F_TypeOf(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue unset;
    RValue_InitUnset(&unset);
    RValue_SetString(&result, TypeOf_Name(argc > 0 ? &args[0] : &unset));
}

void F_InstanceOf(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue unset;
    RValue_InitUnset(&unset);
    const RValue* constructor = argc > 0 ? &args[0] : &unset;
    const RValue* value = argc > 1 ? &args[1] : &unset;
    if (KindOf(value) == VALUE_UNSET) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (KindOf(constructor) == VALUE_UNSET) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    RValue_AssignBool(&result, 0);
    if (KindOf(constructor) != VALUE_OBJECT) {
        ReportRuntimeError("Trying to look for instances of something which isn't an object");
        return;
    }
    if (!constructor->pObj) return;
    CScriptRef* method = RValue_AsMethod(constructor);
    if (!method) {
        ReportRuntimeError("Trying to find instances of something which isn't a function (2)");
        return;
    }
    if (!method->m_hasInstance) {
        ReportRuntimeError("Trying to find instances of something which isn't a function (1)");
        return;
    }
    switch (method->m_hasInstance(method, value)) {
    case 2:
        ReportRuntimeError("Left-hand side of instanceof is not an object");
        return;
    case 1:
        RValue_AssignBool(&result, 1);
        return;
    default:
        return;
    }
}

void F_New(RValue& result, BRObjectBase*, BRObjectBase* other, int32_t argc, RValue* args) {
    if (argc >= 1 && KindOf(&args[0]) == VALUE_OBJECT) {
        CScriptRef* method = RValue_AsMethod(&args[0]);
        if (!method) {
            ReportRuntimeError("Trying to construct something that isn't a function");
            return;
        }
        if (!method->m_construct) {
            ReportRuntimeError("Trying to construct something that does not have a constructor");
            return;
        }
        ContainerScope scope(method);
        method->m_construct(result, method, other, argc - 1, argc > 1 ? &args[1] : nullptr);
        return;
    }
    if (argc >= 1 && KindOf(&args[0]) == VALUE_UNSET) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        return;
    }
    ReportRuntimeError("Trying to construct something which isn't an object");
}

void F_NewTXLArray(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t argc, RValue* args) {
    RValue_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = Array_Create();
    if (g_ArrayCopyOnWrite) ++result.pArray->refCount;
    OwnerCleared owner;
    ContainerScope scope(self);
    for (int32_t i = argc - 1; i >= 0; --i) Array_SetElementDirect(&result, &args[i], self, i);
}

void F_NewObject(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    BRObjectBase* object = JS_NewObject();
    SetObjectOrNull(result, object);
    ContainerScope scope(object);
    for (int32_t i = 0; i + 1 < argc; i += 2) {
        const RValue* name = &args[i];
        if (KindOf(name) != VALUE_STRING || !name->pString || !name->pString->text) continue;
        object->AddValue(Variable_IdForName(name->pString->text), &args[i + 1], PROPERTY_FLAGS_ALL);
    }
}

void F_GetInstance(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args) {
    InstanceIterator iterator;
    InstanceIterator_Init(&iterator, argc > 0 ? RValue_ToInt32(&args[0]) : -4, self, other, false);
    SetObjectOrNull(result, InstanceIterator_FirstAccepted(&iterator));
}

void RValue_NewArrayLiteralFrom(RValue* result, BRObjectBase* container, int32_t count,
                                const RValue* values) {
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->pArray = Array_Create();
    result->pArray->flags |= ARRAY_FLAG_NOTHING_HELD; // until an element stored below holds something
    OwnerCleared owner;
    ContainerScope scope(container);
    for (int32_t i = 0; i < count; ++i) Array_SetElementDirect(result, &values[i], container, i);
}

void RValue_NewArrayLiteral(RValue* result, BRObjectBase* container, int32_t count, ...) {
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->pArray = Array_Create();
    result->pArray->flags |= ARRAY_FLAG_NOTHING_HELD; // until an element stored below holds something
    OwnerCleared owner;
    ContainerScope scope(container);
    va_list values;
    va_start(values, count);
    for (int32_t i = 0; i < count; ++i)
        Array_SetElementDirect(result, va_arg(values, const RValue*), container, i);
    va_end(values);
}
