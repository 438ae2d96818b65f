#include "runtime/variable_access.h"

#include <cmath>
#include <cstring>

#include "net/rollback_managed.h"
#include "runner/deferred_changes.h"
#include "runtime/builtin_variables.h"
#include "runtime/code_entry.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/global_object.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/variable_names.h"
#include "world/instance.h"
#include "world/instance_list.h"
#include "world/instance_map.h"
#include "world/object_type.h"
#include "world/room.h"

bool g_VariableInstanceNotFound = false;
CCode* g_RunningCode = nullptr;
BRObjectBase* g_RunningSelf = nullptr;

namespace {

VariableAccessStatus g_AccessStatus = VARIABLE_ACCESS_DONE;

// A damaged parent chain must not hang a lookup: no real hierarchy is this deep.
constexpr int32_t kMaxAncestry = 4096;

inline CInstance* AsInstance(BRObjectBase* object) {
    return object && object->m_objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object) : nullptr;
}

inline bool IsLive(const CInstance* instance) {
    return !(instance->m_Instflags & INSTFLAG_EVENT_EXCLUDED);
}

// The instance of an id unless it is marked for destruction or destroyed under rollback.
CInstance* FindLiveId(int32_t id) {
    CInstance* instance = Instance_FindById(id);
    return instance && !(instance->m_Instflags & INSTFLAG_LOOKUP_EXCLUDED) ? instance : nullptr;
}

bool HasAncestry(const CInstance* instance, int32_t objectIndex) {
    int32_t depth = 0;
    for (const CObjectType* o = instance->m_pObject; o && depth < kMaxAncestry; o = o->m_pParent, ++depth) {
        if (o->m_index == objectIndex) return true;
    }
    return false;
}

// The current room's active instances, in list order (none without a room).
int32_t RoomCount() {
    return CurrentRoom ? Room_InstanceCount() : 0;
}

CInstance* FirstLiveRoomInstance() {
    const int32_t n = RoomCount();
    for (int32_t i = 0; i < n; ++i) {
        CInstance* instance = Room_InstanceAt(i);
        if (IsLive(instance)) return instance;
    }
    return nullptr;
}

CInstance* FirstLiveOnList(int32_t objectIndex) {
    const CObjectType* object = Object_FindByIndex(objectIndex);
    if (!object) return nullptr;
    for (const ObjectInstanceNode* node = object->m_familyInstances.first; node; node = node->next) {
        if (IsLive(node->instance)) return node->instance;
    }
    return nullptr;
}

CInstance* FirstLiveChanged(int32_t objectIndex) {
    const int32_t n = Runner_ChangedInstanceCount();
    for (int32_t i = 0; i < n; ++i) {
        CInstance* instance = Runner_ChangedInstanceAt(i);
        if (IsLive(instance) && HasAncestry(instance, objectIndex)) return instance;
    }
    return nullptr;
}

CInstance* FirstLivePending(int32_t objectIndex) {
    const int32_t n = Runner_PendingInstanceCount();
    for (int32_t i = 0; i < n; ++i) {
        CInstance* instance = Runner_PendingInstanceAt(i);
        if (IsLive(instance) && HasAncestry(instance, objectIndex)) return instance;
    }
    return nullptr;
}

// The instance an object index reads from (list, changed instances, pending set), or null.
CInstance* ObjectReadInstance(int32_t objectIndex) {
    if (CInstance* instance = FirstLiveOnList(objectIndex)) return instance;
    if (CInstance* instance = FirstLiveChanged(objectIndex)) return instance;
    return FirstLivePending(objectIndex);
}

// Every live instance an object index writes: its own-and-descendant list, then the changed
// instances and the pending set of its ancestry that are not on that list. Returns the count.
template <typename F>
int32_t ForEachObjectInstance(int32_t objectIndex, bool withPending, F&& write) {
    int32_t count = 0;
    const CObjectType* object = Object_FindByIndex(objectIndex);
    if (object) {
        // Nodes are only appended, so a write that creates instances leaves the walk valid.
        for (const ObjectInstanceNode* node = object->m_familyInstances.first; node; node = node->next) {
            if (!IsLive(node->instance)) continue;
            write(node->instance);
            ++count;
        }
    }
    auto onList = [object](const CInstance* instance) {
        return object && object->m_familyInstances.Contains(instance);
    };
    for (int32_t i = 0; i < Runner_ChangedInstanceCount(); ++i) {
        CInstance* instance = Runner_ChangedInstanceAt(i);
        if (!IsLive(instance) || !HasAncestry(instance, objectIndex) || onList(instance)) continue;
        write(instance);
        ++count;
    }
    if (withPending) {
        for (int32_t i = 0; i < Runner_PendingInstanceCount(); ++i) {
            CInstance* instance = Runner_PendingInstanceAt(i);
            if (!IsLive(instance) || !HasAncestry(instance, objectIndex) || onList(instance) ||
                Runner_IsChangedInstance(instance)) {
                continue;
            }
            write(instance);
            ++count;
        }
    }
    return count;
}

// Every live instance of the current room (a snapshot, so writes may change the room's list).
template <typename F>
int32_t ForEachRoomInstance(F&& write) {
    const int32_t n = RoomCount();
    int32_t count = 0;
    for (int32_t i = 0; i < n && i < Room_InstanceCount(); ++i) {
        CInstance* instance = Room_InstanceAt(i);
        if (!IsLive(instance)) continue;
        write(instance);
        ++count;
    }
    return count;
}

const char* ObjectNameOrNull(int32_t objectIndex) {
    const CObjectType* object = Object_FindByIndex(objectIndex);
    return object && object->m_pName ? object->m_pName : "(null)";
}

const char* ObjectNameOf(const CInstance* instance) {
    return instance->m_pObject && instance->m_pObject->m_pName ? instance->m_pObject->m_pName
                                                               : "<unknown_object>";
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
void WriteOwnCell(CInstance* instance, int32_t id, int32_t arrayIndex, const RValue* value) {
    if (BuiltinVariable_IsInstanceVar(id)) {
        const BuiltinVariableEntry& row = g_BuiltinVariables[id];
        if (row.settable) row.setter(instance, arrayIndex, value);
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
                           Object_GetName(target));
    } else {
        int32_t shown = target;
        if (target == TARGET_SELF) {
            CInstance* self = AsInstance(g_RunningSelf);
            shown = self ? self->id : TARGET_SELF;
        }
        ReportRuntimeError("Variable Get %d (%d, %d)", shown, id, arrayIndex);
    }
    return false;
}

} // namespace

void Variable_ClearLookupFlags() {
    g_VariableInstanceNotFound = false;
    ArrayIndexFailure_Clear();
}

VariableAccessStatus Variable_LastAccessStatus() {
    return g_AccessStatus;
}

// --- reads -------------------------------------------------------------------------------------------

bool Variable_GetValue(BRObjectBase* object, int32_t id, int32_t arrayIndex, RValue* out, bool createArray,
                       bool) {
    if (CInstance* instance = AsInstance(object);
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
    CInstance* instance = ObjectReadInstance(objectIndex);
    if (!instance) {
        g_VariableInstanceNotFound = true;
        return false;
    }
    return Variable_GetValue(instance, id, arrayIndex, out, createArray, extra);
}

bool Variable_GetValueByTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* out, bool createArray,
                               bool extra) {
    CInstance* instance = nullptr;
    if (target == TARGET_ALL) {
        instance = FirstLiveRoomInstance();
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
    g_AccessStatus = VARIABLE_ACCESS_DONE;
    if ((value->kind & KIND_MASK) == VALUE_OBJECT && value->pObj) {
        BRObjectBase* object = value->pObj;
        if (Variable_GetValue(object, id, arrayIndex, out, createArray, extra)) return true;
        g_AccessStatus = VARIABLE_ACCESS_FAILED;
        CInstance* instance = AsInstance(object);
        if (g_ArrayIndexFailure.failed) {
            const ArrayIndexFailure failure = g_ArrayIndexFailure;
            ArrayIndexFailure_Clear();
            ReportRuntimeError("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", failure.index,
                               failure.length, instance ? instance->i_objectindex : -1, id, id, arrayIndex);
        } else if (g_VariableInstanceNotFound) {
            const int32_t objectIndex = instance ? instance->i_objectindex : -1;
            ReportRuntimeError("Unable to find any instance for object index '%d' name '%s'", objectIndex,
                               Object_GetName(objectIndex));
        } else {
            ReportRuntimeError("Unable to get variable %s from object %p\n", Variable_NameOfId(id),
                               static_cast<void*>(object));
        }
        return false;
    }

    const int32_t target = TargetOf(value);
    bool ok = false;
    if (target >= TARGET_FIRST_INSTANCE_ID) {
        CInstance* instance = FindLiveId(target);
        if (!instance) {
            // Nothing to read: the caller learns it from the status and the flag, out keeps its value.
            g_AccessStatus = VARIABLE_ACCESS_NO_INSTANCE;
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
        if (!CurrentRoom) {
            g_AccessStatus = VARIABLE_ACCESS_FAILED;
            return false;
        }
        CInstance* instance = FirstLiveRoomInstance();
        if (!instance) g_VariableInstanceNotFound = true;
        ok = instance && Variable_GetValue(instance, id, arrayIndex, out, createArray, extra);
    }
    if (ok) return true;
    g_AccessStatus = g_VariableInstanceNotFound ? VARIABLE_ACCESS_NO_INSTANCE : VARIABLE_ACCESS_FAILED;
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
    g_AccessStatus = VARIABLE_ACCESS_DONE;
    CInstance* instance = AsInstance(this);
    if (instance && Rollback_IsManagedCheckOn() && instance->m_pObject &&
        (instance->m_pObject->m_flags & OBJECT_FLAG_MANAGED)) {
        if (Rollback_ReadOnlyCount() > 0) {
            g_AccessStatus = VARIABLE_ACCESS_MANAGED_REFUSED;
            ReportRuntimeError("Writing to variable '%s' in managed object '%s' which is read-only. %s",
                               Variable_NameOfId(id), ObjectNameOf(instance), Rollback_ReadOnlyReason());
            return false;
        }
        if ((value->kind & KIND_MASK) == VALUE_REF && RValue_RefType(*value) == REFTYPE_INSTANCE) {
            CInstance* referenced = Instance_FindById(RValue_RefIndex(*value));
            if (referenced && !(referenced->m_Instflags & INSTFLAG_MANAGED)) {
                g_AccessStatus = VARIABLE_ACCESS_MANAGED_REFUSED;
                ReportRuntimeError(
                    "Writing reference to unmanaged object '%s' to variable '%s' in managed object '%s'.",
                    ObjectNameOf(referenced), Variable_NameOfId(id), ObjectNameOf(instance));
                return false;
            }
        }
    }

    if (instance && id < BUILTIN_VARIABLE_ID_LIMIT && BuiltinVariable_IsInstanceVar(id)) {
        const BuiltinVariableEntry& row = g_BuiltinVariables[id];
        if (!row.settable) {
            g_AccessStatus = VARIABLE_ACCESS_FAILED;
            ReportRuntimeError("unable to set built in variable %s\n", row.name);
            return false;
        }
        if (row.setter(instance, arrayIndex, value)) return true;
        g_AccessStatus = VARIABLE_ACCESS_FAILED;
        return false;
    }

    ContainerStackScope scope(this);
    RValue* cell = BRObjectBase_GetVarRefForWrite(this, id);
    Array_SetElement(cell, value, this, arrayIndex);
    return true;
}

bool Variable_SetMemberByTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value) {
    int32_t written = 0;
    auto write = [&](CInstance* instance) { WriteOwnCell(instance, id, arrayIndex, value); };
    if (target == TARGET_ALL) {
        written = ForEachRoomInstance(write);
    } else if (target >= TARGET_FIRST_INSTANCE_ID) {
        if (CInstance* instance = FindLiveId(target)) {
            write(instance);
            written = 1;
        }
    } else if (target >= 0) {
        written = ForEachObjectInstance(target, false, write);
    } else {
        g_AccessStatus = VARIABLE_ACCESS_FAILED;
        return false;
    }
    g_AccessStatus = written > 0 ? VARIABLE_ACCESS_DONE : VARIABLE_ACCESS_NO_INSTANCE;
    return written > 0;
}

bool Variable_SetByTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value) {
    int32_t written = 0;
    bool allOk = true;
    auto write = [&](CInstance* instance) { allOk = instance->SetVariable(id, arrayIndex, value) && allOk; };
    if (target == TARGET_ALL) {
        if (!CurrentRoom) {
            g_AccessStatus = VARIABLE_ACCESS_FAILED;
            return false;
        }
        written = ForEachRoomInstance(write);
        if (written == 0) {
            g_AccessStatus = VARIABLE_ACCESS_NO_INSTANCE;
            ReportRuntimeError("Unable to find any instance for object index '%d'", target);
            return false;
        }
    } else if (target >= TARGET_FIRST_INSTANCE_ID) {
        CInstance* instance = FindLiveId(target);
        if (!instance) {
            g_AccessStatus = VARIABLE_ACCESS_NO_INSTANCE;
            ReportRuntimeError("Unable to find any instance for object index '%d'", target);
            return false;
        }
        write(instance);
        written = 1;
    } else if (target >= 0) {
        written = ForEachObjectInstance(target, true, write);
        if (written == 0) {
            g_AccessStatus = VARIABLE_ACCESS_NO_INSTANCE;
            ReportRuntimeError("Unable to find any instance for object index '%d' name '%s'", target,
                               ObjectNameOrNull(target));
            return false;
        }
    } else {
        g_AccessStatus = VARIABLE_ACCESS_FAILED;
        return false;
    }
    // The last write's status stands when a write failed; otherwise all went through.
    if (allOk) g_AccessStatus = VARIABLE_ACCESS_DONE;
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

CInstance* Instance_FindByIdOrObject(int32_t n) {
    if (n >= 0 && n < TARGET_FIRST_INSTANCE_ID) {
        if (CInstance* first = FirstLiveOnList(n)) {
            if (CInstance* changed = FirstLiveChanged(n)) return changed;
            if (CInstance* pending = FirstLivePending(n)) return pending;
            return first;
        }
    }
    if (CInstance* instance = FindLiveId(n)) return instance;
    ReportRuntimeError("Unable to find any instance for object index '%d' name '%s'", n, ObjectNameOrNull(n));
    return nullptr;
}

BRObjectBase* RValue_AsObject(const RValue* value) {
    switch (value->kind & KIND_MASK) {
    case VALUE_OBJECT:
        return value->pObj;
    case VALUE_REF:
        if (RValue_RefType(*value) != REFTYPE_OBJECT && RValue_RefType(*value) != REFTYPE_INSTANCE)
            return nullptr;
        break;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        break;
    default:
        return nullptr;
    }
    return Instance_FindByIdOrObject(static_cast<int32_t>(RValue_ToInt64(value)));
}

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
        object = FirstLiveRoomInstance();
        break;
    case TARGET_GLOBAL:
        object = g_pGlobal;
        break;
    default:
        if (target >= TARGET_FIRST_INSTANCE_ID) {
            object = Instance_FindById(target);
            if (object && !IsLive(static_cast<CInstance*>(object))) object = nullptr;
        } else if (target >= 0) {
            object = FirstLiveOnList(target);
        }
        break;
    }
    if (!object) {
        g_VariableInstanceNotFound = true;
        return "<unknown_object>";
    }
    if (CInstance* instance = AsInstance(object)) return ObjectNameOf(instance);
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
