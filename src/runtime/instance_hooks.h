// What the runtime asks of the instances, which live in the world above it: the id of an instance
// object, the instances a target number designates (variable access, with statements, the
// instance iterator) and the collector's roots among them.
//
// The world fills the hooks at start-up (World_RegisterHooks); until then no target number
// designates an instance and no instance object exists (only the world makes objects of kind
// OBJECT_KIND_INSTANCE). Every call below goes through one pointer; the wrappers answer "none"
// while a hook is empty. Main thread only, like the paths that use them.
//
// Live: neither marked for destruction nor destroyed under rollback (what an instance id finds).
// Active: not excluded from events (not marked for destruction, not deactivated, not destroyed
// under rollback). The object walks visit an object index's own-and-descendant list, then the
// changed instances of its ancestry, then the pending set.
#pragma once

#include <cstdint>

class BRObjectBase;
struct VariableLayoutRecord;

struct InstanceHooks {
    // The instance's id, its object's index and its object's name ("<unknown_object>" when none).
    int32_t (*id)(const BRObjectBase* instance);
    int32_t (*objectIndex)(const BRObjectBase* instance);
    const char* (*objectName)(const BRObjectBase* instance);
    // The live instance of an id, or null.
    BRObjectBase* (*findLive)(int32_t id);
    // Whether a room runs (target -3 designates its active instances).
    bool (*roomRunning)();
    // The first active instance a target designates, or null: -3 the current room's first, an object
    // index the first of the object walk, an instance id its instance.
    BRObjectBase* (*firstActive)(int32_t target);
    // The first active instance on an object index's own-and-descendant list (error texts), or null.
    BRObjectBase* (*firstOnObjectList)(int32_t objectIndex);
    // Calls write(instance, context) for each active instance of target -3 (a snapshot of the
    // room's list) or of an object index (the object walk, the pending set only with withPending;
    // each instance once) -> the number written.
    int32_t (*forEachTarget)(int32_t target, bool withPending,
                             void (*write)(BRObjectBase* instance, void* context), void* context);
    // The with statement's targets of -3 (the active instances of the room whose creation started;
    // -1 without a room) or of an object index (the object walk; an instance met twice keeps its
    // last place): a memory-manager list whose entry 0 is null -> the number of targets after it.
    int32_t (*withTargets)(int32_t target, BRObjectBase*** list);
    // The collector's roots among the instances (up to capacity) -> their number; and the
    // forgetting of them when the collector shuts down.
    int32_t (*collectorRoots)(BRObjectBase** out, int32_t capacity);
    void (*forgetCollectorRoots)();
    // The record of the fixed layout of the instance's object type (runtime/variable_layout.h), or
    // null when it has no object.
    VariableLayoutRecord* (*layoutRecord)(BRObjectBase* instance);
};
extern InstanceHooks g_InstanceHooks;

inline int32_t Instance_IdOf(const BRObjectBase* instance) {
    return g_InstanceHooks.id ? g_InstanceHooks.id(instance) : -1;
}
