#include "world/collision_lists.h"

#include "world/instance.h"
#include "world/object_type.h"
#include "world/room.h"
#include "world/rtree.h"

namespace {

constexpr int32_t kSpaces = 3;
constexpr uint32_t kBaseExclusion =
    INSTFLAG_MARKED | INSTFLAG_DEACTIVATED | INSTFLAG_IN_COLLISION_TREE | INSTFLAG_ROLLBACK_DESTROYED;

CollisionTree* g_trees[kSpaces] = {};
uint32_t g_exclusionMask = kBaseExclusion;

CollisionTree::Rect Normalised(const CInstanceBBox& b) {
    return CollisionTree::Rect{{b.left < b.right ? b.left : b.right, b.top < b.bottom ? b.top : b.bottom},
                               {b.left < b.right ? b.right : b.left, b.top < b.bottom ? b.bottom : b.top}};
}

// Removes the instance's entry from a tree: under its box, else anywhere in the tree -> true when
// it was not found.
bool RemoveFrom(CollisionTree* tree, CInstance* instance, const CollisionTree::Rect& box) {
    return tree->Remove(box, instance) && tree->Remove(tree->Cover(), instance);
}

// Removes the entry from the tree of the instance's space; an instance whose space changed since it
// was entered is found in the tree it was entered in, so no tree keeps a pointer to it.
void RemoveEntry(CInstance* instance, const CInstanceBBox& box) {
    const int32_t space = Instance_GetCollisionSpace(instance);
    if (!RemoveFrom(CollisionTree_Get(space), instance, Normalised(box))) return;
    for (int32_t other = 0; other < kSpaces; ++other) {
        if (other != space && g_trees[other] &&
            !RemoveFrom(g_trees[other], instance, g_trees[other]->Cover()))
            return;
    }
}

void DropTrees() {
    for (CollisionTree*& tree : g_trees) {
        if (!tree) continue;
        tree->ForEach([](const CollisionTree::Rect&, CInstance* instance) {
            instance->m_Instflags &= ~INSTFLAG_IN_COLLISION_TREE;
        });
        delete tree;
        tree = nullptr;
    }
}

// A tree not made yet is one empty leaf high.
int32_t TreeHeight(int32_t space) {
    return g_trees[space] ? g_trees[space]->Height() : 1;
}

bool TakesPart(const CObjectType* object) {
    return (object->m_flags & OBJECT_FLAGS_TAKES_PART) != 0;
}

// Whether an instance has a shape to enter: a mask, or a sprite when it has no mask.
bool HasShape(const CInstance* instance) {
    return instance->i_maskindex >= 0 || instance->i_spriteindex >= 0;
}

// Enters the instance with its current box when the exclusion mask lets it through.
void EnterInstance(CInstance* instance) {
    if (!(instance->m_Instflags & g_exclusionMask) && HasShape(instance)) instance->ComputeBoundingBox(true);
}

} // namespace

// Constant-initialised (empty: the sentinel points at itself), so usable from any static initialiser.
CInstanceLinkList g_BBoxDirtyList = {{&g_BBoxDirtyList.sentinel, &g_BBoxDirtyList.sentinel, &g_BBoxDirtyList},
                                     INSTANCE_LINK_BBOX_DIRTY};
CInstanceLinkList g_CollisionEventList = {
    {&g_CollisionEventList.sentinel, &g_CollisionEventList.sentinel, &g_CollisionEventList},
    INSTANCE_LINK_COLLISION};

bool g_CollisionCompatibility = false;
bool g_CollisionAllInstances = false;

uint32_t Collision_ExclusionMask() {
    return g_exclusionMask;
}

void Collision_IgnoreFlag21() {
    g_exclusionMask |= INSTFLAG_MANAGED;
    CollisionTree_Rebuild(true);
}

void Collision_IncludeFlag21() {
    g_exclusionMask &= ~INSTFLAG_MANAGED;
    CollisionTree_Rebuild(true);
}

bool Collision_RollbackRunning() {
    return (g_exclusionMask & INSTFLAG_MANAGED) != 0;
}

int32_t Instance_GetCollisionSpace(const CInstance* instance) {
    if (!instance) return 0;
    if (instance->m_Instflags & INSTFLAG_SCREEN_UI_LAYER) return 2;
    if (instance->m_Instflags & INSTFLAG_UI_LAYER) return 1;
    return 0;
}

bool Instance_InCollisionSpace(const CInstance* instance, int32_t space) {
    return space == 3 || Instance_GetCollisionSpace(instance) == space;
}

CollisionTree* CollisionTree_Get(int32_t space) {
    if (space < 0 || space >= kSpaces) return nullptr;
    if (!g_trees[space]) g_trees[space] = new CollisionTree();
    return g_trees[space];
}

void Instance_SetBBoxDirty(CInstance* instance) {
    CObjectType* object = instance->m_pObject;
    if (!object) return;
    if (!TakesPart(object) && !(instance->m_Instflags & INSTFLAG_SOLID)) return;
    InstanceLinkList_PushFront(&g_BBoxDirtyList, instance);
    Instance_LinkCollisionList(instance);
}

void Instance_LinkCollisionList(CInstance* instance) {
    if (instance->m_pObject && (instance->m_pObject->m_flags & OBJECT_FLAG_COLLISION_EVENT))
        InstanceLinkList_PushFront(&g_CollisionEventList, instance);
}

// Leaves the tree alone when the instance has no object; is not in a tree and is marked,
// deactivated or destroyed under rollback; its tree is busy; its object has collisions disabled; it
// neither takes part nor is solid while not every instance is indexed; or it is managed while a
// rollback session runs. Otherwise the old entry goes and the new box goes in.
void Instance_UpdateCollisionTree(CInstance* instance, const CInstanceBBox& oldBox) {
    const CObjectType* object = instance->m_pObject;
    if (!object) return;
    const uint32_t flags = instance->m_Instflags;
    if (!(flags & INSTFLAG_IN_COLLISION_TREE) && (flags & INSTFLAG_EVENT_EXCLUDED)) return;
    CollisionTree* tree = CollisionTree_Get(Instance_GetCollisionSpace(instance));
    if (tree->m_busy) return;
    if (!(object->m_flags & OBJECT_FLAG_COLLISIONS)) return;
    if (!TakesPart(object) && !(flags & INSTFLAG_SOLID) && !g_CollisionAllInstances) return;
    if ((flags & INSTFLAG_MANAGED) && Collision_RollbackRunning()) return;
    if (flags & INSTFLAG_IN_COLLISION_TREE) RemoveEntry(instance, oldBox);
    tree->Insert(Normalised(instance->i_bbox), instance);
    instance->m_Instflags |= INSTFLAG_IN_COLLISION_TREE;
}

void Instance_RemoveFromCollisionTree(CInstance* instance) {
    if (instance->m_Instflags & INSTFLAG_IN_COLLISION_TREE) RemoveEntry(instance, instance->i_bbox);
    instance->m_Instflags &= ~INSTFLAG_IN_COLLISION_TREE;
    InstanceLink_Unlink(&instance->m_links[INSTANCE_LINK_BBOX_DIRTY]);
    InstanceLink_Unlink(&instance->m_links[INSTANCE_LINK_COLLISION]);
}

void Instance_UpdateDirtyBBoxes() {
    while (CInstance* instance = InstanceLinkList_First(&g_BBoxDirtyList)) {
        InstanceLink_Unlink(&instance->m_links[INSTANCE_LINK_BBOX_DIRTY]);
        if (!(instance->m_Instflags & INSTFLAG_EVENT_EXCLUDED)) instance->ComputeBoundingBox(true);
    }
}

void Instance_CollisionSetup(CInstance* instance) {
    instance->ComputeBoundingBox(true);
    Instance_LinkCollisionList(instance);
}

bool CollisionTree_Contains(int32_t space, const CInstance* instance, CInstanceBBox* box) {
    if (space < 0 || space >= kSpaces || !g_trees[space]) return false;
    bool found = false;
    g_trees[space]->ForEach([&](const CollisionTree::Rect& r, CInstance* entry) {
        if (entry != instance || found) return;
        found = true;
        if (box) *box = CInstanceBBox{r.min[0], r.min[1], r.max[0], r.max[1]};
    });
    return found;
}

int32_t CollisionTree_Count(int32_t space) {
    if (space < 0 || space >= kSpaces || !g_trees[space]) return 0;
    int32_t count = 0;
    g_trees[space]->ForEach([&](const CollisionTree::Rect&, CInstance*) { ++count; });
    return count;
}

void CollisionTrees_Reset() {
    DropTrees();
    InstanceLinkList_Clear(&g_BBoxDirtyList);
    InstanceLinkList_Clear(&g_CollisionEventList);
}

void CollisionTrees_Free() {
    DropTrees();
}

void CollisionTree_Rebuild(bool clearPrepared) {
    DropTrees();
    if (clearPrepared)
        Object_ForEachType(
            [](CObjectType* object) { object->m_flags &= ~OBJECT_FLAG_COLLISION_PARTICIPANT; });
    if (!CurrentRoom) return;
    for (CInstance* instance = CurrentRoom->m_active.first; instance; instance = instance->m_pNext) {
        instance->m_Instflags = (instance->m_Instflags & ~INSTFLAG_IN_COLLISION_TREE) | INSTFLAG_BBOX_DIRTY;
        const CObjectType* object = instance->m_pObject;
        if (!object) continue;
        if (TakesPart(object) || (instance->m_Instflags & INSTFLAG_SOLID)) {
            InstanceLinkList_PushFront(&g_BBoxDirtyList, instance);
            Instance_LinkCollisionList(instance);
        }
        if (!(instance->m_Instflags & g_exclusionMask) && (object->m_flags & OBJECT_FLAG_COLLISIONS))
            instance->ComputeBoundingBox(true);
    }
    for (CInstance* instance = CurrentRoom->m_deactivated.first; instance; instance = instance->m_pNext)
        instance->m_Instflags &= ~INSTFLAG_IN_COLLISION_TREE;
}

int32_t CollisionTree_PrepareObject(int32_t target) {
    if (target >= 100000) return 2;
    if (target == -3) {
        if (g_CollisionAllInstances) return 1;
        g_CollisionAllInstances = true;
        Object_ForEachType([](CObjectType* object) {
            if (TakesPart(object)) return;
            object->m_flags |= OBJECT_FLAG_COLLISION_PARTICIPANT;
            for (ObjectInstanceNode* node = object->m_instances.first; node; node = node->next)
                EnterInstance(node->instance);
        });
        return 1;
    }
    CObjectType* object = Object_FindByIndex(target);
    if (!object || object->m_familyInstances.count == 0) return -1;
    if ((object->m_flags & OBJECT_FLAG_MANAGED) && Collision_RollbackRunning()) return 2;
    const int32_t count = object->m_familyInstances.count;
    if (count < TreeHeight(0) || count < TreeHeight(1)) return 2;
    if (TakesPart(object) || g_CollisionAllInstances) return 1;
    object->MarkCollisionParticipant();
    for (ObjectInstanceNode* node = object->m_familyInstances.first; node; node = node->next)
        EnterInstance(node->instance);
    return 1;
}
