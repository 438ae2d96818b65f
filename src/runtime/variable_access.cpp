#include "runtime/variable_access.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "runtime/asset_names.h"
#include "runtime/builtin_variables.h"
#include "runtime/code_entry.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/global_object.h"
#include "runtime/instance_hooks.h"
#include "runtime/object_base.h"
#include "runtime/property_object.h"
#include "runtime/ref_type.h"
#include "runtime/variable_names.h"

bool g_VariableInstanceNotFound = false;
VariableAccessStatus g_VariableAccessStatus = VARIABLE_ACCESS_DONE;
VariableWriteHooks g_VariableWriteHooks{};
CCode* g_RunningCode = nullptr;
BRObjectBase* g_RunningSelf = nullptr;

namespace {

// A damaged parent chain must not hang a lookup: no real hierarchy is this deep.
constexpr int32_t kMaxAncestry = 4096;
constexpr int32_t kAssetObject = 0;

inline BRObjectBase* AsInstance(BRObjectBase* object) {
    return object && object->m_objectKind == OBJECT_KIND_INSTANCE ? object : nullptr;
}

// The instance hooks, each answering "none" while the world has not filled it.
BRObjectBase* FindLiveId(int32_t id) {
    return g_InstanceHooks.findLive ? g_InstanceHooks.findLive(id) : nullptr;
}
bool RoomRunning() {
    return g_InstanceHooks.roomRunning && g_InstanceHooks.roomRunning();
}
BRObjectBase* FirstActive(int32_t target) {
    return g_InstanceHooks.firstActive ? g_InstanceHooks.firstActive(target) : nullptr;
}
int32_t ObjectIndexOf(BRObjectBase* instance) {
    return g_InstanceHooks.objectIndex ? g_InstanceHooks.objectIndex(instance) : -1;
}
const char* ObjectNameOf(BRObjectBase* instance) {
    return g_InstanceHooks.objectName ? g_InstanceHooks.objectName(instance) : "<unknown_object>";
}

// An object's name for the write error, "(null)" when no object has the index.
const char* ObjectNameOrNull(int32_t objectIndex) {
    const char* name = Asset_GetName(objectIndex, kAssetObject);
    return strcmp(name, "<undefined>") == 0 ? "(null)" : name;
}

// Calls write(instance) for each active instance of -3 or an object index -> the number written.
template <typename F>
int32_t ForEachTarget(int32_t target, bool withPending, F&& write) {
    if (!g_InstanceHooks.forEachTarget) return 0;
    return g_InstanceHooks.forEachTarget(
        target, withPending,
        [](BRObjectBase* instance, void* context) {
            (*static_cast<std::remove_reference_t<F>*>(context))(instance);
        },
        &write);
}

// The target number a non-struct value designates.
int32_t TargetOf(const RValue* value) {
    switch (value->kind & KIND_MASK) {
    case VALUE_INT32:
        return value->v32;
    case VALUE_REF:
        return RValue_RefIndex(*value);
    case VALUE_REAL:
        return Real_TruncToInt32(value->val);
    default:
        return RValue_ToInt32(value);
    }
}

// A write straight to the instance's own cell, with the instance on the container stack. Built-in
// instance variables go to their setters: an own cell of a built-in id would never be read.
void WriteOwnCell(BRObjectBase* instance, int32_t id, int32_t arrayIndex, const RValue* value) {
    if (BuiltinVariable_IsInstanceVar(id)) {
        if (g_BuiltinVariables[id].settable) BuiltinVariable_CallSetter(id, instance, arrayIndex, value);
        return;
    }
    ContainerStackScope scope(instance);
    RValue* cell = BRObjectBase_FindOrAddVar(instance, id);
    Array_SetElement(cell, value, instance, arrayIndex);
}

// Reports a failed member read on a target (or object) and gives false.
bool ReportGetFailure(int32_t target, int32_t id, int32_t arrayIndex) {
    if (g_ArrayIndexFailure.failed) {
        const ArrayIndexFailure failure = g_ArrayIndexFailure;
        ArrayIndexFailure_Clear();
        ReportRuntimeError("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", failure.index,
                           failure.length, target, id, id, arrayIndex);
    } else if (g_VariableInstanceNotFound) {
        ReportRuntimeError("Unable to find any instance for object index '%d' name '%s'", target,
                           Asset_GetName(target, kAssetObject));
    } else {
        int32_t shown = target;
        if (target == TARGET_SELF) {
            BRObjectBase* self = AsInstance(g_RunningSelf);
            shown = self ? Instance_IdOf(self) : TARGET_SELF;
        }
        ReportRuntimeError("Variable Get %d (%d, %d)", shown, id, arrayIndex);
    }
    return false;
}

} // namespace

VariableAccessStatus Variable_LastAccessStatus() {
    return g_VariableAccessStatus;
}

// --- reads -------------------------------------------------------------------------------------------

bool Variable_GetValue(BRObjectBase* object, int32_t id, int32_t arrayIndex, RValue* out, bool createArray,
                       bool) {
    if (BRObjectBase* instance = AsInstance(object);
        instance && id < BUILTIN_VARIABLE_ID_LIMIT && BuiltinVariable_IsInstanceVar(id)) {
        const BuiltinVariableEntry& row = g_BuiltinVariables[id];
        if (!row.getter) return false;
        return row.getter(instance, arrayIndex, out);
    }

    BRObjectBase* owner = object;
    RValue* cell = object->FindVar(id);
    if (!cell) {
        BRObjectBase* chain = object->m_prototype;
        if (!chain && g_RunningCode) chain = g_RunningCode->m_staticStruct;
        int32_t depth = 0;
        for (; chain && depth < kMaxAncestry; chain = chain->m_prototype, ++depth) {
            if ((cell = chain->FindVar(id))) {
                owner = chain;
                break;
            }
        }
    }
    if (!cell) {
        if (!createArray) {
            RValue_Release(out);
            RValue_InitUnset(out);
            return false;
        }
        ContainerStackScope scope(object);
        cell = BRObjectBase_FindOrAddVar(object, id);
        RValue_Release(cell);
        cell->pArray = Array_Create();
        cell->kind = VALUE_ARRAY;
        GC_WriteBarrier(object, cell->pArray->wrapper);
        owner = object;
    }
    VariableOwnerScope scope(owner);
    return Array_IndexValue(out, cell, object, arrayIndex, false, false);
}

bool Variable_GetValueByObject(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* out,
                               bool createArray, bool extra) {
    BRObjectBase* instance = FirstActive(objectIndex);
    if (!instance) {
        g_VariableInstanceNotFound = true;
        return false;
    }
    return Variable_GetValue(instance, id, arrayIndex, out, createArray, extra);
}

bool Variable_GetValueByTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* out, bool createArray,
                               bool extra) {
    BRObjectBase* instance = nullptr;
    if (target == TARGET_ALL) {
        instance = FirstActive(TARGET_ALL);
    } else if (target >= 0 && target < TARGET_FIRST_INSTANCE_ID) {
        return Variable_GetValueByObject(target, id, arrayIndex, out, createArray, extra);
    } else if (target >= TARGET_FIRST_INSTANCE_ID) {
        instance = FindLiveId(target);
    }
    if (!instance) {
        g_VariableInstanceNotFound = true;
        return false;
    }
    return Variable_GetValue(instance, id, arrayIndex, out, createArray, extra);
}

bool RValue_GetMember(const RValue* value, int32_t id, int32_t arrayIndex, RValue* out, bool createArray,
                      bool extra) {
    Variable_ClearLookupFlags();
    g_VariableAccessStatus = VARIABLE_ACCESS_DONE;
    if ((value->kind & KIND_MASK) == VALUE_OBJECT && value->pObj) {
        BRObjectBase* object = value->pObj;
        if (Variable_GetValue(object, id, arrayIndex, out, createArray, extra)) return true;
        g_VariableAccessStatus = VARIABLE_ACCESS_FAILED;
        BRObjectBase* instance = AsInstance(object);
        if (g_ArrayIndexFailure.failed) {
            const ArrayIndexFailure failure = g_ArrayIndexFailure;
            ArrayIndexFailure_Clear();
            ReportRuntimeError("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", failure.index,
                               failure.length, instance ? ObjectIndexOf(instance) : -1, id, id, arrayIndex);
        } else if (g_VariableInstanceNotFound) {
            const int32_t objectIndex = instance ? ObjectIndexOf(instance) : -1;
            ReportRuntimeError("Unable to find any instance for object index '%d' name '%s'", objectIndex,
                               Asset_GetName(objectIndex, kAssetObject));
        } else {
            ReportRuntimeError("Unable to get variable %s from object %p\n", Variable_NameOfId(id),
                               static_cast<void*>(object));
        }
        return false;
    }

    const int32_t target = TargetOf(value);
    bool ok = false;
    if (target >= TARGET_FIRST_INSTANCE_ID) {
        BRObjectBase* instance = FindLiveId(target);
        if (!instance) {
            // Nothing to read: the caller learns it from the status and the flag, out keeps its value.
            g_VariableAccessStatus = VARIABLE_ACCESS_NO_INSTANCE;
            g_VariableInstanceNotFound = true;
            return true;
        }
        ok = Variable_GetValue(instance, id, arrayIndex, out, createArray, extra);
    } else if (target >= 0) {
        ok = Variable_GetValueByObject(target, id, arrayIndex, out, createArray, extra);
    } else if (target == TARGET_GLOBAL) {
        ok = g_pGlobal && Variable_GetValue(g_pGlobal, id, arrayIndex, out, createArray, extra);
    } else if (target == TARGET_NOONE) {
        RValue_AssignUndefined(out);
        return true;
    } else if (target == TARGET_ALL) {
        if (!RoomRunning()) {
            g_VariableAccessStatus = VARIABLE_ACCESS_FAILED;
            return false;
        }
        BRObjectBase* instance = FirstActive(TARGET_ALL);
        if (!instance) g_VariableInstanceNotFound = true;
        ok = instance && Variable_GetValue(instance, id, arrayIndex, out, createArray, extra);
    }
    if (ok) return true;
    g_VariableAccessStatus =
        g_VariableInstanceNotFound ? VARIABLE_ACCESS_NO_INSTANCE : VARIABLE_ACCESS_FAILED;
    return ReportGetFailure(target, id, arrayIndex);
}

bool Variable_GetFromTarget(const RValue* value, int32_t id, int32_t arrayIndex, RValue* out,
                            BRObjectBase* self, BRObjectBase* other) {
    if ((value->kind & KIND_MASK) == VALUE_OBJECT && value->pObj) {
        return Variable_GetValue(value->pObj, id, arrayIndex, out, false);
    }
    const int32_t target = TargetOf(value);
    BRObjectBase* resolved = target == TARGET_SELF ? self : target == TARGET_OTHER ? other : nullptr;
    if (resolved) {
        RValue object;
        RValue_InitObject(&object, resolved);
        object.flags = 0;
        return RValue_GetMember(&object, id, arrayIndex, out, false);
    }
    RValue number;
    RValue_InitReal(&number, target);
    number.flags = 0;
    return RValue_GetMember(&number, id, arrayIndex, out, false);
}

// --- writes ------------------------------------------------------------------------------------------

bool BRObjectBase::SetVariable(int32_t id, int32_t arrayIndex, const RValue* value) {
    g_VariableAccessStatus = VARIABLE_ACCESS_DONE;
    BRObjectBase* instance = AsInstance(this);
    if (instance && g_VariableWriteHooks.instanceWriteAllowed &&
        !g_VariableWriteHooks.instanceWriteAllowed(instance, id, value)) {
        g_VariableAccessStatus = VARIABLE_ACCESS_MANAGED_REFUSED;
        return false;
    }

    if (instance && id < BUILTIN_VARIABLE_ID_LIMIT && BuiltinVariable_IsInstanceVar(id)) {
        const BuiltinVariableEntry& row = g_BuiltinVariables[id];
        if (!row.settable) {
            g_VariableAccessStatus = VARIABLE_ACCESS_FAILED;
            ReportRuntimeError("unable to set built in variable %s\n", row.name);
            return false;
        }
        if (BuiltinVariable_CallSetter(id, instance, arrayIndex, value)) return true;
        g_VariableAccessStatus = VARIABLE_ACCESS_FAILED;
        return false;
    }

    // The whole value of anything but an array or struct needs no container for the barrier: when
    // the cell holds no property object, Array_SetElement would come down to this assignment.
    if (arrayIndex == ARRAY_INDEX_WHOLE && value->kind != VALUE_ARRAY && value->kind != VALUE_OBJECT) {
        RValue* cell = BRObjectBase_GetVarRefForWrite(this, id);
        if (!RValue_IsPropertyObject(cell)) {
            RValue_Assign(cell, value);
            return true;
        }
    }
    ContainerStackScope scope(this);
    RValue* cell = BRObjectBase_GetVarRefForWrite(this, id);
    Array_SetElement(cell, value, this, arrayIndex);
    return true;
}

bool Variable_SetMemberByTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value) {
    int32_t written = 0;
    auto write = [&](BRObjectBase* instance) { WriteOwnCell(instance, id, arrayIndex, value); };
    if (target == TARGET_ALL) {
        written = ForEachTarget(TARGET_ALL, false, write);
    } else if (target >= TARGET_FIRST_INSTANCE_ID) {
        if (BRObjectBase* instance = FindLiveId(target)) {
            write(instance);
            written = 1;
        }
    } else if (target >= 0) {
        written = ForEachTarget(target, false, write);
    } else {
        g_VariableAccessStatus = VARIABLE_ACCESS_FAILED;
        return false;
    }
    g_VariableAccessStatus = written > 0 ? VARIABLE_ACCESS_DONE : VARIABLE_ACCESS_NO_INSTANCE;
    return written > 0;
}

bool Variable_SetByTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value) {
    int32_t written = 0;
    bool allOk = true;
    auto write = [&](BRObjectBase* instance) {
        allOk = instance->SetVariable(id, arrayIndex, value) && allOk;
    };
    if (target == TARGET_ALL) {
        if (!RoomRunning()) {
            g_VariableAccessStatus = VARIABLE_ACCESS_FAILED;
            return false;
        }
        written = ForEachTarget(TARGET_ALL, false, write);
        if (written == 0) {
            g_VariableAccessStatus = VARIABLE_ACCESS_NO_INSTANCE;
            ReportRuntimeError("Unable to find any instance for object index '%d'", target);
            return false;
        }
    } else if (target >= TARGET_FIRST_INSTANCE_ID) {
        BRObjectBase* instance = FindLiveId(target);
        if (!instance) {
            g_VariableAccessStatus = VARIABLE_ACCESS_NO_INSTANCE;
            ReportRuntimeError("Unable to find any instance for object index '%d'", target);
            return false;
        }
        write(instance);
        written = 1;
    } else if (target >= 0) {
        written = ForEachTarget(target, true, write);
        if (written == 0) {
            g_VariableAccessStatus = VARIABLE_ACCESS_NO_INSTANCE;
            ReportRuntimeError("Unable to find any instance for object index '%d' name '%s'", target,
                               ObjectNameOrNull(target));
            return false;
        }
    } else {
        g_VariableAccessStatus = VARIABLE_ACCESS_FAILED;
        return false;
    }
    // The last write's status stands when a write failed; otherwise all went through.
    if (allOk) g_VariableAccessStatus = VARIABLE_ACCESS_DONE;
    return allOk;
}

bool RValue_SetMember(const RValue* value, int32_t id, int32_t arrayIndex, const RValue* newValue) {
    if ((value->kind & KIND_MASK) == VALUE_OBJECT && value->pObj)
        return value->pObj->SetVariable(id, arrayIndex, newValue);
    return Variable_SetMemberByTarget(TargetOf(value), id, arrayIndex, newValue);
}

bool RValue_SetMemberIfTarget(const RValue* value, int32_t id, int32_t arrayIndex, const RValue* newValue) {
    switch (value->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        return Variable_SetByTarget(TargetOf(value), id, arrayIndex, newValue);
    case VALUE_OBJECT:
        if (value->pObj) return value->pObj->SetVariable(id, arrayIndex, newValue);
        return false;
    default:
        return false;
    }
}

// --- instances and names -----------------------------------------------------------------------------

const char* Variable_OwnerName(BRObjectBase* self, BRObjectBase* other, int32_t target, int32_t id) {
    if (target == -6 || target == -8) {
        target = Variable_IsGlobalVar(id) || BuiltinVariable_IsGlobal(id) ? TARGET_GLOBAL : TARGET_SELF;
    }
    BRObjectBase* object = nullptr;
    switch (target) {
    case TARGET_SELF:
        object = self;
        break;
    case TARGET_OTHER:
        object = other;
        break;
    case TARGET_ALL:
        object = FirstActive(TARGET_ALL);
        break;
    case TARGET_GLOBAL:
        object = g_pGlobal;
        break;
    default:
        if (target >= TARGET_FIRST_INSTANCE_ID) {
            object = FirstActive(target);
        } else if (target >= 0 && g_InstanceHooks.firstOnObjectList) {
            object = g_InstanceHooks.firstOnObjectList(target);
        }
        break;
    }
    if (!object) {
        g_VariableInstanceNotFound = true;
        return "<unknown_object>";
    }
    if (BRObjectBase* instance = AsInstance(object)) return ObjectNameOf(instance);
    if (object->m_objectKind == OBJECT_KIND_ACCESSOR) return "accessor";
    if (object->m_objectKind == OBJECT_KIND_SCRIPTREF) return "function";
    const char* name = object->m_className;
    if (!name) {
        g_VariableInstanceNotFound = true;
        return "<unknown_object>";
    }
    static constexpr char kScriptPrefix[] = "txl_Script_";
    if (strncmp(name, kScriptPrefix, sizeof kScriptPrefix - 1) == 0) return name + sizeof kScriptPrefix - 1;
    if (strcmp(name, "___struct___") == 0) return "struct";
    return name;
}
