#include "runtime/js_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/main_thread.h"
#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/calls.h"
#include "runtime/collector.h"
#include "runtime/collector_internal.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/extension_functions.h"
#include "runtime/functions/function_registry.h"
#include "runtime/object_table.h"
#include "runtime/property_object.h"
#include "runtime/ref_type.h"
#include "runtime/script_ref.h"
#include "runtime/scripts/script.h"
#include "runtime/string_record.h"
#include "runtime/text_form.h"
#include "runtime/variable_map.h"
#include "runtime/variable_names.h"

namespace {

BRObjectBase* g_StructPrototype = nullptr;
BRObjectBase* g_FunctionPrototype = nullptr;
BRObjectBase* g_MethodObjectPrototype = nullptr;

// A prototype of kind 29 kept by the global object container, with a "toString" function object.
// The place is filled before the function object is made: function objects take FunctionPrototype.
BRObjectBase* MakePrototype(BRObjectBase** place, const char* className, BuiltinFunction toString) {
    BRObjectBase* p = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_PROTOTYPE);
    p->m_className = className;
    JS_SetDefaultHooks(p);
    GlobalObjectContainer_Add(p);
    *place = p;
    p->AddObjectByName("toString", JS_CreateFunctionObject(toString, 0, false), PROPERTY_FLAGS_HIDDEN);
    return p;
}

uint32_t KindOf(const RValue* v) {
    return v->kind & KIND_MASK;
}
bool IsSet(const RValue* v) {
    return KindOf(v) != VALUE_UNSET;
}
bool HasClass(const BRObjectBase* object, const char* name) {
    return object->m_className && strcmp(object->m_className, name) == 0;
}
bool IsArrayLike(const BRObjectBase* object) {
    return HasClass(object, "Array") || HasClass(object, "Arguments");
}

// A name of digits only (at least one) -> its value; false otherwise or when it passes 2^32 - 1.
bool NumericName(const char* name, uint32_t* index) {
    if (!name || !*name) return false;
    uint64_t n = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        n = n * 10 + static_cast<uint64_t>(*p - '0');
        if (n > 0xFFFFFFFFull) return false;
    }
    *index = static_cast<uint32_t>(n);
    return true;
}

// The element object of an array-like object (its variable 1), or null.
BRObjectBase* ElementObject(BRObjectBase* object) {
    RValue* cell = object->FindVar(1);
    return cell && KindOf(cell) == VALUE_OBJECT ? cell->pObj : nullptr;
}

GetOwnPropertyHook GetHookFrom(BRObjectBase* object) {
    for (BRObjectBase* p = object; p; p = p->m_prototype) {
        if (p->m_getOwnProperty) return p->m_getOwnProperty;
    }
    return nullptr;
}
DefineOwnPropertyHook DefineHookFrom(BRObjectBase* object) {
    for (BRObjectBase* p = object; p; p = p->m_prototype) {
        if (p->m_defineOwnProperty) return p->m_defineOwnProperty;
    }
    return nullptr;
}

// The own property through the object's get hook, into out (set unset first).
void OwnProperty(BRObjectBase* object, RValue* out, const char* name) {
    RValue_InitUnset(out);
    out->flags = 0;
    if (GetOwnPropertyHook hook = GetHookFrom(object)) hook(object, out, name);
}

struct HeldValue : RValue {
    HeldValue() {
        RValue_InitUnset(this);
        flags = 0;
    }
    ~HeldValue() { RValue_ReleaseNoexcept(this); }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;
};

bool IsAccessorPair(const RValue* v) {
    return KindOf(v) == VALUE_ACCESSOR && v->pObj && v->pObj->m_objectKind == OBJECT_KIND_ACCESSOR;
}
// Whether an accessor pair's setter slot holds something other than undefined or unset.
bool HasSetter(const RValue* accessor) {
    RValue* setter = accessor->pObj->FindVar(1);
    return setter && KindOf(setter) != VALUE_UNDEFINED && KindOf(setter) != VALUE_UNSET;
}

// Stores a copy of value (flags as given) into the object's own variable `id`.
void StoreOwn(BRObjectBase* object, int32_t id, const RValue* value, uint32_t flags) {
    RValue* cell = BRObjectBase_FindOrAddVar(object, id);
    GCContainer_Push(object);
    RValue_Assign(cell, value);
    GCContainer_Pop(1);
    cell->flags = flags;
}

// Element `index` of an element object (grown to index + 1 slots) takes the value, flags 7.
void StoreElement(BRObjectBase* elements, uint32_t index, const RValue* value) {
    if (index >= elements->m_slotCount) elements->m_slotCount = index + 1;
    StoreOwn(elements, static_cast<int32_t>(index), value, PROPERTY_FLAGS_ALL);
}

} // namespace

// --- prototypes and objects -------------------------------------------------------------------------

BRObjectBase* JS_CreateStructPrototype() {
    if (!g_StructPrototype) MakePrototype(&g_StructPrototype, "struct", StructText);
    return g_StructPrototype;
}
BRObjectBase* StructPrototype() {
    return g_StructPrototype ? g_StructPrototype : JS_CreateStructPrototype();
}

BRObjectBase* FunctionPrototype() {
    if (!g_FunctionPrototype) MakePrototype(&g_FunctionPrototype, "[[Method]]", Method_ToString);
    return g_FunctionPrototype;
}

BRObjectBase* MethodObjectPrototype() {
    if (!g_MethodObjectPrototype) MakePrototype(&g_MethodObjectPrototype, "[[Method]]", Method_ToString);
    return g_MethodObjectPrototype;
}

void JS_ForgetPrototypes() {
    g_StructPrototype = nullptr;
    g_FunctionPrototype = nullptr;
    g_MethodObjectPrototype = nullptr;
}

void JS_SetDefaultHooks(BRObjectBase* object) {
    object->m_getOwnProperty = JS_OwnLookup;
    object->m_deleteProperty = JS_DeleteProperty;
    object->m_defineOwnProperty = JS_DefineOwnProperty;
}

BRObjectBase* JS_NewObject() {
    BRObjectBase* prototype = StructPrototype();
    BRObjectBase* object = BRObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT);
    object->m_className = "struct";
    JS_SetDefaultHooks(object);
    object->m_prototype = prototype;
    // GC_WriteBarrier's first tests in line: with the collector on, on the main thread and outside
    // marking, a prototype no younger than the new struct records nothing.
    if (g_GC.enabled && (!IsMainThread() || GC_Marking() || prototype->m_generation < object->m_generation))
        GC_WriteBarrier(object, prototype);
    return object;
}

CScriptRef* JS_CreateFunctionObject(BuiltinFunction routine, int32_t declaredLength, bool constructible) {
    BRObjectBase* prototype = FunctionPrototype();
    auto* function = new CScriptRef();
    function->m_className = "Function";
    function->m_prototype = prototype;
    GC_WriteBarrier(function, prototype);
    JS_SetDefaultHooks(function);
    function->m_builtin = routine;
    function->m_hasInstance = HasInstance_Default;
    if (constructible) function->m_construct = JS_ConstructNewObject;
    function->AddRealByName("length", declaredLength, 0);
    return function;
}

void JS_ConstructNewObject(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    RValue_AssignObject(&result, JS_NewObject());
}

int32_t HasInstance_Default(BRObjectBase* function, const RValue* value) {
    if (KindOf(value) != VALUE_OBJECT || !value->pObj) return 0;
    RValue* prototypeCell = function->FindVar(0);
    if (!prototypeCell || KindOf(prototypeCell) != VALUE_OBJECT || !prototypeCell->pObj) return 2;
    for (BRObjectBase* p = value->pObj->m_prototype; p; p = p->m_prototype) {
        if (p == prototypeCell->pObj) return 1;
    }
    return 0;
}

// --- text forms of the prototypes ----------------------------------------------------------------------

namespace {

struct TextArea {
    char* start = nullptr;
    char* position = nullptr;
    size_t capacity = 0;
    ~TextArea() { MemMgr_Free(start); }
    void Append(const char* text) { TextOut_Append(&position, &start, &capacity, text); }
};

// The own variables of an object in id order (the order their names first became known).
std::vector<VariableMapEntry> SortedVariables(const BRObjectBase* object) {
    std::vector<VariableMapEntry> entries;
    BRObjectBase_OpenVariables(object); // the cells are handed out
    if (const VariableMap* map = object->m_variables) {
        for (int32_t i = 0; i < map->m_capacity; ++i) {
            if (map->m_entries[i].hash > 0) entries.push_back(map->m_entries[i]);
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const VariableMapEntry& a, const VariableMapEntry& b) { return a.id < b.id; });
    return entries;
}

bool HiddenName(const char* name) {
    return name[0] == '@' && name[1] == '@';
}

void AppendMember(TextArea& area, bool& first, const char* name, const RValue* value) {
    if (!first) area.Append(", ");
    first = false;
    area.Append(name);
    area.Append(" : ");
    if (KindOf(value) == VALUE_UNDEFINED) {
        area.Append("undefined");
    } else if (KindOf(value) == VALUE_OBJECT && value->pObj && NestedContainers_Contains(value->pObj)) {
        area.Append("\"Warning: recursive struct found\"");
    } else {
        RValue_AppendMemberText(&area.position, &area.start, &area.capacity, value);
    }
}

} // namespace

void StructText(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t, RValue*) {
    TextArea area;
    area.Append("{ ");
    if (self) {
        // A direct call (not through the text form) still marks the struct as being written.
        struct Nested {
            BRObjectBase* object;
            bool added;
            explicit Nested(BRObjectBase* o) : object(o), added(!NestedContainers_Contains(o)) {
                if (added) NestedContainers_Add(o);
            }
            ~Nested() {
                if (added) NestedContainers_Remove(object);
            }
        } nested(self);
        bool first = true;
        for (const VariableMapEntry& e : SortedVariables(self)) {
            if (!IsSet(e.cell) || e.id == 99999) continue;
            const char* name = Variable_NameOfId(e.id);
            if (HiddenName(name)) continue;
            AppendMember(area, first, name, e.cell);
        }
        for (BRObjectBase* p = self->m_prototype; p; p = p->m_prototype) {
            for (const VariableMapEntry& e : SortedVariables(p)) {
                if (!RValue_IsPropertyObject(e.cell)) continue;
                const char* name = Variable_NameOfId(e.id);
                if (HiddenName(name)) continue;
                HeldValue value;
                RValue_ReadAccessor(&value, e.cell, self, ARRAY_INDEX_WHOLE);
                AppendMember(area, first, name, &value);
            }
        }
    }
    area.Append(" }");
    RValue_SetString(&result, area.start);
}

void Method_ToString(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t, RValue*) {
    const char* name = nullptr;
    if (self && self->m_objectKind == OBJECT_KIND_SCRIPTREF)
        name = static_cast<CScriptRef*>(self)->m_functionName;
    if (!name || !*name) {
        RValue_SetString(&result, "function");
        return;
    }
    TextArea area;
    area.Append("function ");
    area.Append(name);
    RValue_SetString(&result, area.start);
}

// --- default hooks -------------------------------------------------------------------------------------

void JS_OwnLookup(BRObjectBase* object, RValue* out, const char* name) {
    if (!object->m_variables) return;
    RValue* cell = object->FindVar(Variable_IdForName(name));
    if (cell && IsSet(cell)) RValue_CopyOver(out, cell);
}

void JS_DeleteProperty(BRObjectBase* object, RValue* out, const char* name, bool strict) {
    uint32_t index;
    if (IsArrayLike(object) && NumericName(name, &index)) {
        BRObjectBase* elements = ElementObject(object);
        bool inside = elements && index < elements->m_slotCount;
        if (inside) {
            RValue* element = BRObjectBase_FindOrAddVar(elements, static_cast<int32_t>(index));
            RValue_AssignUndefined(element);
        }
        RValue_InitBool(out, inside);
        return;
    }
    const int32_t id = Variable_FindId(name);
    RValue* cell = id < 0 ? nullptr : object->FindVar(id);
    if (!cell || !IsSet(cell)) {
        RValue_InitBool(out, 1);
        return;
    }
    if (cell->flags & VALUE_FLAG_CONFIGURABLE) {
        RValue_Release(cell);
        RValue_InitUnset(cell);
        cell->flags = 0;
        RValue_InitBool(out, 1);
        return;
    }
    RValue_InitBool(out, 0);
    if (strict) ReportRuntimeError("Trying to delete a non-configurable variable in a strict mode script.");
}

int32_t JS_DefineOwnProperty(BRObjectBase* object, const char* name, RValue* value, bool throwFlag) {
    const int32_t refused = throwFlag ? 2 : 0;
    const int32_t id = Variable_IdForName(name);
    uint32_t flags = value->flags & PROPERTY_FLAGS_ALL;
    RValue* current = object->FindVar(id);
    if (!current || !IsSet(current)) {
        if (!(object->m_flags & OBJFLAG_EXTENSIBLE)) return refused;
        StoreOwn(object, id, value, flags);
        return 1;
    }
    const uint32_t old = current->flags & PROPERTY_FLAGS_ALL;
    const bool newUnset = !IsSet(value);
    if ((newUnset || JS_SameValue(current, value)) && flags == old) return 1;
    const bool configurable = old & VALUE_FLAG_CONFIGURABLE;
    if (!configurable) {
        if (flags & VALUE_FLAG_CONFIGURABLE) return refused;
        if ((flags & VALUE_FLAG_ENUMERABLE) != (old & VALUE_FLAG_ENUMERABLE)) return refused;
    }
    const bool wasAccessor = IsAccessorPair(current);
    const bool isAccessor = !newUnset && IsAccessorPair(value);
    if (!newUnset && wasAccessor != isAccessor) {
        if (!configurable) return refused;
        const uint32_t both = old & flags & (VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE);
        flags = (flags & VALUE_FLAG_WRITABLE) | both;
    } else if (wasAccessor && isAccessor) {
        ReportRuntimeError("these are both accessors i guess??");
        return refused;
    } else if (!configurable && !(old & VALUE_FLAG_WRITABLE) &&
               ((flags & VALUE_FLAG_WRITABLE) || (!newUnset && !JS_SameValue(current, value)))) {
        return refused;
    }
    if (newUnset) {
        current->flags = flags;
    } else {
        StoreOwn(object, id, value, flags);
    }
    return 1;
}

void Arguments_Get(BRObjectBase* object, RValue* out, const char* name) {
    uint32_t index;
    if (NumericName(name, &index)) {
        BRObjectBase* elements = ElementObject(object);
        if (elements && index < elements->m_slotCount) {
            if (RValue* cell = elements->FindVar(static_cast<int32_t>(index))) {
                if (IsSet(cell)) RValue_CopyOver(out, cell);
            }
            return;
        }
    }
    JS_OwnLookup(object, out, name);
}

void Arguments_Put(BRObjectBase* object, const char* name, const RValue* value) {
    uint32_t index;
    BRObjectBase* elements = ElementObject(object);
    if (elements && NumericName(name, &index)) {
        GCContainer_Push(object);
        StoreElement(elements, index, value);
        GCContainer_Pop(1);
        return;
    }
    StoreOwn(object, Variable_IdForName(name), value, value->flags & PROPERTY_FLAGS_ALL);
}

void Array_PutElement(BRObjectBase* object, uint32_t index, const RValue* value) {
    BRObjectBase* elements = ElementObject(object);
    if (!elements) return;
    GCContainer_Push(object);
    StoreElement(elements, index, value);
    GCContainer_Pop(1);
}

// --- property operations -------------------------------------------------------------------------------

void JS_GetOwnProperty(BRObjectBase* object, RValue* out, const char* name) {
    OwnProperty(object, out, name);
}

void JS_GetPropertyFromChain(BRObjectBase* object, RValue* out, const char* name) {
    RValue_InitUnset(out);
    out->flags = 0;
    for (BRObjectBase* level = object; level; level = level->m_prototype) {
        GetOwnPropertyHook hook = GetHookFrom(level);
        if (!hook) return;
        hook(level, out, name);
        if (IsSet(out)) return;
    }
}

bool JS_HasProperty(BRObjectBase* object, const char* name) {
    HeldValue found;
    OwnProperty(object, &found, name);
    if (IsSet(&found)) return true;
    if (!object->m_prototype) return false;
    RValue_Release(&found);
    JS_GetPropertyFromChain(object->m_prototype, &found, name);
    return IsSet(&found);
}

void JS_GetWithAccessor(BRObjectBase* object, RValue* out, const char* name) {
    JS_GetPropertyFromChain(object, out, name);
    if (!IsAccessorPair(out)) return;
    RValue accessor = *out; // kind 11 holds no reference
    RValue_InitUndefined(out);
    out->flags = 0;
    Accessor_CallGetter(object, out, &accessor);
}

bool JS_GetByValue(BRObjectBase* object, RValue* out, const RValue* key) {
    RValue_InitUnset(out);
    out->flags = 0;
    if (HasClass(object, "Array")) {
        RValue_InitUndefined(out);
        if (KindOf(key) == VALUE_UNDEFINED) return true;
        const int32_t index = RValue_ToInt32(key);
        BRObjectBase* elements = ElementObject(object);
        if (elements && index >= 0 && static_cast<uint32_t>(index) < elements->m_slotCount) {
            if (RValue* cell = elements->FindVar(index)) {
                if (IsSet(cell)) RValue_CopyOver(out, cell);
            }
        }
        return true;
    }
    if (KindOf(key) != VALUE_STRING || !key->pString || !key->pString->text) return false;
    JS_OwnLookup(object, out, key->pString->text);
    return IsSet(out);
}

bool JS_CanPut(BRObjectBase* object, const char* name) {
    HeldValue own;
    OwnProperty(object, &own, name);
    if (IsSet(&own)) return IsAccessorPair(&own) ? HasSetter(&own) : (own.flags & VALUE_FLAG_WRITABLE) != 0;
    HeldValue inherited;
    if (object->m_prototype) JS_GetPropertyFromChain(object->m_prototype, &inherited, name);
    if (IsSet(&inherited) && !IsAccessorPair(&inherited)) return (inherited.flags & VALUE_FLAG_WRITABLE) != 0;
    return (object->m_flags & OBJFLAG_EXTENSIBLE) != 0;
}

void JS_Put(BRObjectBase* object, const RValue* value, const char* name, bool strict) {
    if (!JS_CanPut(object, name)) {
        if (strict) ReportRuntimeError("NoMessage");
        return;
    }
    HeldValue own;
    OwnProperty(object, &own, name);
    if (!IsSet(&own) || IsAccessorPair(&own)) {
        HeldValue found;
        JS_GetPropertyFromChain(object, &found, name);
        if (IsAccessorPair(&found)) {
            RValue argument;
            RValue_CopyInit(&argument, value);
            Accessor_CallSetter(object, &argument, &found);
            RValue_Release(&argument);
            return;
        }
        RValue defined;
        RValue_CopyInit(&defined, value);
        defined.flags = PROPERTY_FLAGS_ALL;
        if (DefineOwnPropertyHook define = DefineHookFrom(object)) define(object, name, &defined, false);
        RValue_Release(&defined);
        return;
    }
    uint32_t index;
    if (HasClass(object, "Array") && NumericName(name, &index)) {
        Array_PutElement(object, index, value);
        return;
    }
    if (HasClass(object, "Arguments") && NumericName(name, &index)) {
        Arguments_Put(object, name, value);
        return;
    }
    RValue defined;
    RValue_CopyInit(&defined, value);
    defined.flags = own.flags & PROPERTY_FLAGS_ALL;
    if (DefineOwnPropertyHook define = DefineHookFrom(object)) define(object, name, &defined, false);
    RValue_Release(&defined);
}

bool JS_SameValue(const RValue* a, const RValue* b) {
    const uint32_t kind = KindOf(a);
    if (kind != KindOf(b)) return false;
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return a->val == b->val || (std::isnan(a->val) && std::isnan(b->val));
    case VALUE_INT32:
        return a->v32 == b->v32;
    case VALUE_STRING: {
        const char* x = a->pString ? a->pString->text : nullptr;
        const char* y = b->pString ? b->pString->text : nullptr;
        if (!x || !y) return x == y;
        return strcmp(x, y) == 0;
    }
    case VALUE_UNDEFINED:
    case VALUE_NULL:
    case VALUE_UNSET:
        return true;
    default:
        return a->v64 == b->v64;
    }
}

void JS_ThrowReferenceError(const char* message) {
    BRObjectBase* error = BRObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT);
    error->m_className = "Error";
    JS_SetDefaultHooks(error);
    error->AddStringByName("message", message, 0);
    error->AddStringByName("name", "ReferenceError", 0);
    error->AddStringByName("callstack", "", 0);
    BRObjectBase* constructorHolder = JS_NewObject();
    constructorHolder->AddObjectByName("constructor", error, PROPERTY_FLAGS_HIDDEN);
    error->AddObject(0, constructorHolder, 0);

    RValue errorValue;
    RValue_InitObject(&errorValue, error);
    errorValue.flags = 0;
    RValue_Assign(&g_VMPendingException, &errorValue);
    g_VMThrowPending = true;
    if (Exception_Dispatch()) return;
    // No byte-code try took it and the error has no text form, so the dispatch reported nothing:
    // the message itself is the error the caller raises.
    ReportRuntimeError("%s", message);
}

// --- callables -----------------------------------------------------------------------------------------

bool JS_IsCallable(const RValue* value) {
    switch (KindOf(value)) {
    case VALUE_OBJECT:
        return RValue_AsMethod(value) != nullptr;
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_REF:
    case VALUE_UNSET:
        return false;
    default:
        ReportRuntimeError("unhandled type for JS_IsCallable %d", static_cast<int>(KindOf(value)));
        return false;
    }
}

bool Function_IsValidIndex(int32_t index) {
    if (index >= 0 && index < Function_Count()) return true;
    if (index > 99999 && Script_Exists(index)) return true;
    return index >= 500001 && Extension_FunctionExists(index - 500000);
}

bool Value_IsFunction(const RValue* value) {
    switch (KindOf(value)) {
    case VALUE_OBJECT:
        return RValue_AsMethod(value) != nullptr;
    case VALUE_REF:
        if (RValue_RefType(*value) != REFTYPE_SCRIPT) return false;
        return Function_IsValidIndex(RValue_RefIndex(*value));
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        return Function_IsValidIndex(RValue_ToInt32(value));
    default:
        return false;
    }
}
