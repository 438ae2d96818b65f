// The lists and trees that decide which instances are re-indexed and which are tested for
// collisions: the bounding-box-dirty list, the collision-event list, and one collision tree per
// collision space (0 room layers, 1 UI layers, 2 screen-space UI layers).
//
// LEAST(world) until the collision pass lands: a tree records its entries (instance and box) without
// the R-tree's spatial search. Flag 0x8000 of an instance is set exactly while a tree holds it.
#pragma once

#include <cstdint>

#include "world/instance_link.h"

class CInstance;
struct CInstanceBBox;

extern CInstanceLinkList g_BBoxDirtyList;
extern CInstanceLinkList g_CollisionEventList;

// Integer collision boxes (game option bit 27): whole pixels with a tolerance of +1.
extern bool g_CollisionCompatibility;
// Set by the first collision query against all instances: every instance goes into the trees.
extern bool g_CollisionAllInstances;

int32_t Instance_GetCollisionSpace(const CInstance* instance);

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

// Whether a space's tree holds the instance, and its recorded box.
bool CollisionTree_Contains(int32_t space, const CInstance* instance, CInstanceBBox* box);
int32_t CollisionTree_Count(int32_t space);
// Empty trees and lists (room end, game end).
void CollisionTrees_Reset();
// Drops the three trees (their instances lose flag 0x8000).
void CollisionTree_Drop();
// Drops the trees and enters the current room's active instances again by the usual rules.
void CollisionTree_Rebuild(bool flag);
