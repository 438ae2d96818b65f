// Iterating the instances a target number designates, as the built-ins that resolve targets
// (instance_exists, instance_find, variable_instance_*, method, ref_create, the physics queries,
// the rollback layer ...) walk them. The iterator lives on the caller's stack and allocates
// nothing; it yields candidates, and each caller tests their flags itself (as a rule it skips
// instances marked for deletion, deactivated or destroyed under rollback:
// InstanceIterator_Accepts).
//
// Targets: -1 self, -2 other, -5 the global object (one candidate each, whatever it is); -3 every
// instance of the current room's active list, first to last (none without a room); any other
// number below 100000 an object index: the object's family list (its own and its descendants'
// instances in the order they joined), then the matching entries of the changed-object list, then
// the matching instances activated during this step (pending, still in the deactivated list), then
// on request the matching instances of the room's deactivated list; an index with no object type
// gives nothing. 100000 and above an instance id: the instance the id map holds, or nothing.
//
// Calling pattern: while InstanceIterator_Current gives a candidate, take it (Current gives the
// same one until Advance), call InstanceIterator_Advance, then test the candidate. Lists only
// change between stages, so the cursors never rest on a freed instance; instances made during the
// walk join the ends of the lists and are reached.
//
// The walks over the world's lists are the world's (world/instance_iteration.cpp, registered in
// g_InstanceIteratorHooks by World_RegisterHooks); self, other and global need no hook.
#pragma once

#include <cstdint>

class BRObjectBase;
class CObjectType;         // the world's object type, opaque here
struct ObjectInstanceNode; // a node of an object type's family list, opaque here

enum InstanceIteratorState : int32_t {
    INSTANCE_ITERATOR_SINGLE = -1,     // the single target
    INSTANCE_ITERATOR_ALL = -2,        // the room's active list
    INSTANCE_ITERATOR_FAMILY = 0,      // the object type's family list
    INSTANCE_ITERATOR_CHANGED = 1,     // the changed-object list
    INSTANCE_ITERATOR_PENDING = 2,     // the pending activation set
    INSTANCE_ITERATOR_DEACTIVATED = 3, // the room's deactivated list
    INSTANCE_ITERATOR_FINISHED = 4,    // (any other value: finished)
};

struct InstanceIterator {
    ObjectInstanceNode* familyCursor = nullptr;
    BRObjectBase* roomCursor = nullptr;        // an instance of the active list
    BRObjectBase* deactivatedCursor = nullptr; // an instance of the deactivated list
    CObjectType* objectType = nullptr;         // an object target's type
    BRObjectBase* single = nullptr;            // the one candidate of self, other, global, an id
    int32_t target = -4;
    int32_t state = INSTANCE_ITERATOR_FINISHED;
    int32_t position = 0; // index into the changed-object list or the pending set
    bool includeDeactivated = false;
};

// The world's walks (null until the world registers them: only self, other and global iterate).
struct InstanceIteratorHooks {
    // Sets up -3, an object index or an instance id (the iterator is reset, target and flag set).
    void (*start)(InstanceIterator* iterator);
    // Current and Advance for the states other than the single target.
    BRObjectBase* (*current)(InstanceIterator* iterator);
    void (*advance)(InstanceIterator* iterator);
    // Whether an instance is marked for deletion, deactivated or destroyed under rollback.
    bool (*excluded)(const BRObjectBase* instance);
};
extern InstanceIteratorHooks g_InstanceIteratorHooks;

void InstanceIterator_Init(InstanceIterator* iterator, int32_t target, BRObjectBase* self,
                           BRObjectBase* other, bool includeDeactivated);
// The current candidate, or null when the iteration is over.
BRObjectBase* InstanceIterator_Current(InstanceIterator* iterator);
// Moves past the current candidate.
void InstanceIterator_Advance(InstanceIterator* iterator);

// The usual acceptance test of a candidate: an instance neither marked for deletion, deactivated
// nor destroyed under rollback; any other object (a struct as self, the global object) as it is.
bool InstanceIterator_Accepts(const BRObjectBase* candidate);
// The first accepted candidate from the iterator's position on (the ones before it are passed),
// or null; "@@GetInstance@@" and method take it.
BRObjectBase* InstanceIterator_FirstAccepted(InstanceIterator* iterator);
