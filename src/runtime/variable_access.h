// Variable access by id: the read and write of one variable of an object, of a target given as a
// number, and member access (a.b) on any value, with every error text of those paths.
//
// Targets: -1 self, -2 other, -3 all (the active instances of the current room), -4 noone,
// -5 global, 0 to 99999 an object index (its instances and its descendants'), 100000 and above an
// instance id; the instances come through the instance hooks (runtime/instance_hooks.h). An instance is live
// for these paths unless it is marked for destruction, deactivated or destroyed under rollback; an instance
// id names a live instance unless it is marked for destruction or destroyed under rollback.
//
// Built-in ids: an instance reads and writes its instance variables (ids below the registry's
// boundary) through the rows' getters and setters; every other object, and every id of 10000 and
// above, lives in the object's own variables.
//
// Failure flags: the instance-not-found flag (here) and the array index failure (array.h) are
// cleared by the callers before an access and read afterwards to choose the error text. Main
// thread only.
#pragma once

#include <cstdint>

#include "runtime/array.h"
#include "runtime/builtin_variables.h"
#include "runtime/collector.h"
#include "runtime/object_base.h"
#include "runtime/value.h"
#include "runtime/variable_map.h"

class CCode;

constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_NOONE = -4;
constexpr int32_t TARGET_GLOBAL = -5;
constexpr int32_t TARGET_FIRST_INSTANCE_ID = 100000;

// Set when a target designated no instance.
extern bool g_VariableInstanceNotFound;
// Clears the instance-not-found flag and the array index failure.
inline void Variable_ClearLookupFlags() {
    g_VariableInstanceNotFound = false;
    ArrayIndexFailure_Clear();
}

// What the last member access or target write did, for callers that need more than its bool. The
// in-place accesses of compiled code (the cells below) leave it as it stands: no caller asks after
// them, and a store there would make the compiler look every variable up again.
enum VariableAccessStatus : int32_t {
    VARIABLE_ACCESS_DONE = 0,
    VARIABLE_ACCESS_NO_INSTANCE = 1,     // the target named no live instance: nothing was read or written
    VARIABLE_ACCESS_MANAGED_REFUSED = 2, // a managed object refused the write (reported)
    VARIABLE_ACCESS_FAILED = 3,          // the access failed otherwise (reported where the path reports)
};
VariableAccessStatus Variable_LastAccessStatus();
extern VariableAccessStatus g_VariableAccessStatus; // what Variable_LastAccessStatus answers

// The code entry now running (its static struct starts the prototype chain of objects without a
// prototype) and the self it runs on (named by the "Variable Get" report for target -1). Whoever
// runs code sets them for its duration: Code_Execute, the call layer, the byte code machine.
extern CCode* g_RunningCode;
extern BRObjectBase* g_RunningSelf;

// g_CurrentVariableOwner (array.h) for the scope's lifetime.
class VariableOwnerScope {
public:
    explicit VariableOwnerScope(BRObjectBase* owner) : saved_(g_CurrentVariableOwner) {
        g_CurrentVariableOwner = owner;
    }
    ~VariableOwnerScope() { g_CurrentVariableOwner = saved_; }
    VariableOwnerScope(const VariableOwnerScope&) = delete;
    VariableOwnerScope& operator=(const VariableOwnerScope&) = delete;

private:
    BRObjectBase* saved_;
};

// The object on the collector's container stack for the scope's lifetime (also when unwinding).
class ContainerStackScope {
public:
    explicit ContainerStackScope(BRObjectBase* container) { GCContainer_Push(container); }
    ~ContainerStackScope() { GCContainer_Pop(1); }
    ContainerStackScope(const ContainerStackScope&) = delete;
    ContainerStackScope& operator=(const ContainerStackScope&) = delete;
};

// --- reads -----------------------------------------------------------------------------------------
// One variable of an object: an instance's instance variable through its getter; else the own
// cell, else the prototype chain (an object without prototype starts at the running code's static
// struct), read through Array_IndexValue (ARRAY_INDEX_WHOLE: the whole value). Missing everywhere:
// without createArray out becomes unset and the read fails; with it the object gets a new own cell
// holding a new empty array, which is then indexed.
bool Variable_GetValue(BRObjectBase* object, int32_t id, int32_t arrayIndex, RValue* out, bool createArray,
                       bool extra = false);
// -3, an object index or an instance id, then Variable_GetValue; any other target, or no instance,
// fails with the instance-not-found flag set.
bool Variable_GetValueByTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* out, bool createArray,
                               bool extra = false);
// The first live instance of the object: on its own-and-descendant list, else among the changed
// instances of its ancestry, else in the pending set; none: the flag is set and the read fails.
bool Variable_GetValueByObject(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* out,
                               bool createArray, bool extra = false);

// Member read (a.b): a struct or method value reads its object; any other value is a target number.
// Failures are reported ("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", "Unable to find any
// instance for object index '%d' name '%s'", "Unable to get variable %s from object %p\n",
// "Variable Get %d (%d, %d)"). -4 reads undefined. An instance id whose instance is gone or dying
// reads nothing: true, out unchanged, status VARIABLE_ACCESS_NO_INSTANCE and the instance-not-found
// flag set.
bool RValue_GetMember(const RValue* value, int32_t id, int32_t arrayIndex, RValue* out, bool createArray,
                      bool extra = false);
// A struct value read directly, -1 and -2 as the given self and other, other targets through the
// reporting member read.
bool Variable_GetFromTarget(const RValue* value, int32_t id, int32_t arrayIndex, RValue* out,
                            BRObjectBase* self, BRObjectBase* other);

// Rollback's check of writes into managed instances (net fills it while rollback checks are on):
// answers false after reporting the refusal, and SetVariable then fails with
// VARIABLE_ACCESS_MANAGED_REFUSED. Null: every instance write goes through (one test on the path).
struct VariableWriteHooks {
    bool (*instanceWriteAllowed)(BRObjectBase* instance, int32_t id, const RValue* value);
};
extern VariableWriteHooks g_VariableWriteHooks;

// --- the cells compiled code reads and writes in place ---------------------------------------------
// Shortcuts of Variable_GetValue and SetVariable for the whole value of an object's variable. Each
// gives the object's own existing cell only where the full operation would come down to a plain
// copy out of it or a plain assignment into it, and null everywhere else (an instance's built-in
// variable, no own cell, an unset variable, a property object, a write check installed for
// instances), where the caller takes the full operation. `lastIndex` is the name slot's hint
// (VariableMap_FindHinted).

// The object's own cell `cell` of the variable, found: itself when a read may use it in place, null
// where the full read must answer (an unset variable, a property object). An array without an
// owner stamp gets the current one, as the read would give it.
[[gnu::always_inline]] inline const RValue* Variable_CellReadable(RValue* cell) {
    if (cell->kind == VALUE_REAL) [[likely]]
        return cell;
    switch (cell->kind) {
    case VALUE_UNSET:
        return nullptr;
    case VALUE_OBJECT:
        return cell->pObj && cell->pObj->m_objectKind == OBJECT_KIND_PROPERTY ? nullptr : cell;
    case VALUE_ARRAY:
        if (g_ArrayCopyOnWrite && cell->pArray && cell->pArray->ownerStamp == 0)
            cell->pArray->ownerStamp = g_CurrentArrayOwner;
        return cell;
    default:
        return cell;
    }
}
// The same for a write of the whole value: null for a property object.
[[gnu::always_inline]] inline RValue* Variable_CellWritable(RValue* cell) {
    if (cell->kind == VALUE_OBJECT && cell->pObj && cell->pObj->m_objectKind == OBJECT_KIND_PROPERTY)
        [[unlikely]]
        return nullptr;
    return cell;
}

// A read: the cell may be read where it stands (no copy is needed by a caller that only reads it
// before any script code runs). An array without an owner stamp gets the current one, as the read
// would give it.
[[gnu::always_inline]] inline const RValue* Variable_ReadableCell(BRObjectBase* object, int32_t id,
                                                                  int32_t* lastIndex) {
    // An instance's built-in variable and the unknown id (-1) take the full way.
    if (id < BUILTIN_VARIABLE_ID_LIMIT) [[unlikely]] {
        if (id < 0 || object->m_objectKind == OBJECT_KIND_INSTANCE) return nullptr;
    }
    const VariableMap* map = object->m_variables;
    if (!map) [[unlikely]]
        return nullptr;
    RValue* cell = VariableMap_FindHintedKnown(map, id, lastIndex);
    if (!cell) [[unlikely]]
        return nullptr;
    return Variable_CellReadable(cell);
}

// A write of the whole value: the cell to hand to Variable_StoreInCell.
[[gnu::always_inline]] inline RValue* Variable_WritableCell(BRObjectBase* object, int32_t id,
                                                            int32_t* lastIndex) {
    // An instance's built-in variable, the unknown id (-1) and instance writes under a write check
    // take the full way.
    if (id < BUILTIN_VARIABLE_ID_LIMIT) [[unlikely]] {
        if (id < 0 || object->m_objectKind == OBJECT_KIND_INSTANCE) return nullptr;
    }
    // The hook first: it is null but while rollback checks writes, so the object's kind is rarely read.
    if (g_VariableWriteHooks.instanceWriteAllowed && object->m_objectKind == OBJECT_KIND_INSTANCE)
        [[unlikely]]
        return nullptr;
    const VariableMap* map = object->m_variables;
    if (!map) [[unlikely]]
        return nullptr;
    RValue* cell = VariableMap_FindHintedKnown(map, id, lastIndex);
    if (!cell) [[unlikely]]
        return nullptr;
    return Variable_CellWritable(cell);
}
// The assignment SetVariable would make into that cell: arrays and objects with the object on the
// container stack for the write barrier. A number over a number is stored in line: the bits and
// flags are copied as RValue_Assign copies them, and neither side holds anything to release.
[[gnu::always_inline]] inline void Variable_StoreInCell(BRObjectBase* object, RValue* cell,
                                                        const RValue* value) {
    if (cell->kind == VALUE_REAL && value->kind == VALUE_REAL) [[likely]] {
        cell->val = value->val;
        cell->flags = value->flags;
        return;
    }
    // A value marking must reach: the object's variables are scanned again.
    if (Kind_IsDropped(value->kind)) BRObjectBase_OpenVariables(object);
    if (value->kind == VALUE_ARRAY || value->kind == VALUE_OBJECT) {
        ContainerStackScope scope(object);
        RValue_Assign(cell, value);
        return;
    }
    RValue_Assign(cell, value);
}

// --- writes ----------------------------------------------------------------------------------------
// BRObjectBase::SetVariable (object_base.h) is the write of one variable of an object.

// Member write (a.b = v): a struct or method value through SetVariable; any other value as a
// target through Variable_SetMemberByTarget -> whether anything was written.
bool RValue_SetMember(const RValue* value, int32_t id, int32_t arrayIndex, const RValue* newValue);
// Numbers, int32, int64, bools and refs through Variable_SetByTarget; structs and methods through
// SetVariable; other kinds false.
bool RValue_SetMemberIfTarget(const RValue* value, int32_t id, int32_t arrayIndex, const RValue* newValue);
// Writes every live instance the target designates through SetVariable, reporting a target
// without instances -> true when at least one instance was written and no write failed.
bool Variable_SetByTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value);
// The same without reports and without the managed rules -> true when at least one was written.
bool Variable_SetMemberByTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value);

// --- names -----------------------------------------------------------------------------------------
// The name of what a failed access was made on, for error texts: an instance's object name,
// "accessor", "function", a class name ("txl_Script_" removed, "___struct___" as "struct"), or
// "<unknown_object>" (and the instance-not-found flag) when the target resolves to nothing.
const char* Variable_OwnerName(BRObjectBase* self, BRObjectBase* other, int32_t target, int32_t id);
