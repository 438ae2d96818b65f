// The lists and trees that decide which instances are re-indexed and which are tested for
// collisions: the bounding-box-dirty list, the collision-event list, and one collision tree (an
// R-tree, rtree.h) per collision space (0 room layers, 1 UI layers, 2 screen-space UI layers).
//
// Invariants:
//   - flag 0x8000 of an instance is set exactly while a tree holds an entry for it;
//   - a tree holds only instances that have an object with collisions enabled (0x10) and that take
//     part (their object's flags meet 0x28), are solid, or are indexed because a query asked for
//     every instance; while a rollback session runs, no managed instance;
//   - while a tree is busy (searched by the collision pass or a query) nothing changes it: an
//     instance whose box changes meanwhile keeps its old entry until its next box update.
#pragma once

#include <cstdint>

#include "world/instance_link.h"

class CInstance;
struct CInstanceBBox;
template <typename DATA, typename ELEM, typename AREA, int MAXNODES, int MINNODES>
class RTree;

// The collision trees' R-tree (world/rtree.h holds its definition).
using CollisionTree = RTree<CInstance*, float, float, 6, 2>;

extern CInstanceLinkList g_BBoxDirtyList;
extern CInstanceLinkList g_CollisionEventList;

// Integer collision boxes (game option bit 27): whole pixels with a tolerance of +1.
extern bool g_CollisionCompatibility;
// Set by the first collision query against all instances: every instance goes into the trees.
extern bool g_CollisionAllInstances;

// Instance flags that keep an instance out of the trees and out of collision queries: marked,
// deactivated, already in a tree, destroyed under rollback; managed while a rollback session runs.
uint32_t Collision_ExclusionMask();
// A rollback session starts (ignore) or stops (include): the managed flag joins or leaves the
// exclusion mask and the trees are rebuilt with the prepared flags cleared.
void Collision_IgnoreFlag21();
void Collision_IncludeFlag21();
// Whether a rollback session runs (the managed flag is in the exclusion mask).
bool Collision_RollbackRunning();

// 2 on a screen-space UI layer, 1 on a UI layer, else 0 (also for null).
int32_t Instance_GetCollisionSpace(const CInstance* instance);
// Space 3 matches every instance; otherwise the instance's space must equal it.
bool Instance_InCollisionSpace(const CInstance* instance, int32_t space);

// The tree of a space (0 to 2), made on first use; null for another space.
CollisionTree* CollisionTree_Get(int32_t space);

// Links the instance into the dirty list (and the collision-event list) unless it has no object, or
// its object takes no part in collisions and it is not solid.
void Instance_SetBBoxDirty(CInstance* instance);
// Links the instance into the collision-event list when its object has a Collision event.
void Instance_LinkCollisionList(CInstance* instance);
// Moves the instance's tree entry from its old box to its current box (see the rules in the .cpp).
void Instance_UpdateCollisionTree(CInstance* instance, const CInstanceBBox& oldBox);
// Removes the tree entry (when 0x8000 is set), clears 0x8000 and unlinks both lists.
void Instance_RemoveFromCollisionTree(CInstance* instance);
// Recomputes the box of every listed instance that is not excluded, and empties the list.
void Instance_UpdateDirtyBBoxes();
// The box, then the collision-event list; for every instance created or added to a room.
void Instance_CollisionSetup(CInstance* instance);

// Whether a space's tree holds the instance, and its entry's box (a walk of the tree).
bool CollisionTree_Contains(int32_t space, const CInstance* instance, CInstanceBBox* box);
// The entries of a space's tree (a walk of the tree).
int32_t CollisionTree_Count(int32_t space);
// Empty trees and lists (room end, game end).
void CollisionTrees_Reset();
// Drops the three trees (their instances lose flag 0x8000); they are made again on first use.
void CollisionTrees_Free();
// New empty trees, then the current room's active instances marked stale, linked and entered again
// by the usual rules; with clearPrepared the objects' prepared flag (0x20) is cleared first.
void CollisionTree_Rebuild(bool clearPrepared);
// Makes sure the trees hold what a query against an object (or -3, all) needs -> -1 no such object
// or no instances, 2 the query walks the instance lists instead (an instance id, an object with
// fewer instances than the first two trees are high, a managed object under rollback), 1 ready.
// Preparing an object sets its flag 0x20; -3 indexes every instance from then on.
int32_t CollisionTree_PrepareObject(int32_t target);
