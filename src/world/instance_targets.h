// The instances a target number designates: the walks behind variable access by target, with
// statements and the instance iterator, which the runtime reaches through its instance hooks
// (runtime/instance_hooks.h, filled by World_RegisterHooks).
//
// Active: not excluded from events (not marked for destruction, not deactivated, not destroyed
// under rollback). Live: not marked for destruction and not destroyed under rollback. The object
// walk of an object index visits its own-and-descendant list, then the changed instances of its
// ancestry, then the pending set.
#pragma once

#include <cstdint>

class BRObjectBase;
class CInstance;
struct RValue;

// Whether the instance is active (none of 0x1, 0x2, 0x100000).
bool Instance_IsActive(const CInstance* instance);
// Whether the instance's object is `objectIndex` or descends from it.
bool Instance_IsOfObject(const CInstance* instance, int32_t objectIndex);

// The live instance of an id, or null.
CInstance* Instance_FindLive(int32_t id);
// The first active instance of target -3, an object index (the object walk) or an instance id.
CInstance* Instance_FirstActive(int32_t target);
// The first active instance on the object's own-and-descendant list, or null.
CInstance* Instance_FirstOnObjectList(int32_t objectIndex);
// Calls write(instance, context) for each active instance of -3 (a snapshot of the room's list) or
// of an object index (the object walk; the pending set only with withPending; each instance once)
// -> the number written.
int32_t Instance_ForEachTarget(int32_t target, bool withPending, void (*write)(BRObjectBase*, void*),
                               void* context);
// The with statement's target list of -3 or an object index (runtime/instance_hooks.h).
int32_t Instance_WithTargets(int32_t target, BRObjectBase*** list);

// An object index with a live instance: a live changed instance of that ancestry first, then one
// from the pending set, else its first live instance; otherwise n as an instance id. Nothing:
// "Unable to find any instance for object index '%d' name '%s'" and null.
CInstance* Instance_FindByIdOrObject(int32_t n);
// The collected object a value designates: a kind-6 value's object; for an object or instance ref
// and the kinds number, int32, int64 and bool, the instance Instance_FindByIdOrObject finds for the
// value as an integer (reported when there is none); null for every other kind.
BRObjectBase* RValue_AsObject(const RValue* value);
