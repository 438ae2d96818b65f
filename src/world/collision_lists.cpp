#include "world/collision_lists.h"

#include <unordered_map>

#include "world/instance.h"
#include "world/object_type.h"
#include "world/room.h"

namespace {

using CollisionTree = std::unordered_map<const CInstance*, CInstanceBBox>;
CollisionTree g_trees[3];

CInstanceBBox Normalised(const CInstanceBBox& b) {
    return CInstanceBBox{b.left < b.right ? b.left : b.right, b.top < b.bottom ? b.top : b.bottom,
                         b.left < b.right ? b.right : b.left, b.top < b.bottom ? b.bottom : b.top};
}

// Removal is by instance: a tree entry found under another box is still the instance's entry.
void RemoveEntry(const CInstance* instance) {
    for (CollisionTree& tree : g_trees) tree.erase(instance);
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

int32_t Instance_GetCollisionSpace(const CInstance* instance) {
    if (!instance) return 0;
    if (instance->m_Instflags & INSTFLAG_SCREEN_UI_LAYER) return 2;
    if (instance->m_Instflags & INSTFLAG_UI_LAYER) return 1;
    return 0;
}

void Instance_SetBBoxDirty(CInstance* instance) {
    CObjectType* object = instance->m_pObject;
    if (!object) return;
    if (!(object->m_flags & OBJECT_FLAGS_TAKES_PART) && !(instance->m_Instflags & INSTFLAG_SOLID)) return;
    InstanceLinkList_PushFront(&g_BBoxDirtyList, instance);
    Instance_LinkCollisionList(instance);
}

void Instance_LinkCollisionList(CInstance* instance) {
    if (instance->m_pObject && (instance->m_pObject->m_flags & OBJECT_FLAG_COLLISION_EVENT))
        InstanceLinkList_PushFront(&g_CollisionEventList, instance);
}

void Instance_UpdateCollisionTree(CInstance* instance, const CInstanceBBox& oldBox) {
    CObjectType* object = instance->m_pObject;
    if (!object) return;
    uint32_t flags = instance->m_Instflags;
    if (!(flags & INSTFLAG_IN_COLLISION_TREE) && (flags & INSTFLAG_EVENT_EXCLUDED)) return;
    if (!(object->m_flags & OBJECT_FLAG_COLLISIONS)) return;
    if (!(object->m_flags & OBJECT_FLAGS_TAKES_PART) && !(flags & INSTFLAG_SOLID) && !g_CollisionAllInstances)
        return;
    (void)oldBox; // the R-tree removes by the old box; this table finds the entry by instance
    RemoveEntry(instance);
    g_trees[Instance_GetCollisionSpace(instance)][instance] = Normalised(instance->i_bbox);
    instance->m_Instflags |= INSTFLAG_IN_COLLISION_TREE;
}

void Instance_RemoveFromCollisionTree(CInstance* instance) {
    if (instance->m_Instflags & INSTFLAG_IN_COLLISION_TREE) RemoveEntry(instance);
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
    if (space < 0 || space > 2) return false;
    auto it = g_trees[space].find(instance);
    if (it == g_trees[space].end()) return false;
    if (box) *box = it->second;
    return true;
}

int32_t CollisionTree_Count(int32_t space) {
    return space < 0 || space > 2 ? 0 : static_cast<int32_t>(g_trees[space].size());
}

void CollisionTrees_Reset() {
    for (CollisionTree& tree : g_trees) tree.clear();
    InstanceLinkList_Clear(&g_BBoxDirtyList);
    InstanceLinkList_Clear(&g_CollisionEventList);
}

void CollisionTree_Drop() {
    for (CollisionTree& tree : g_trees) {
        // A tree holds live instances only: each leaves its tree when it is torn down.
        for (auto& entry : tree)
            const_cast<CInstance*>(entry.first)->m_Instflags &= ~INSTFLAG_IN_COLLISION_TREE;
        tree.clear();
    }
}

void CollisionTree_Rebuild(bool) {
    CollisionTree_Drop();
    if (!CurrentRoom) return;
    for (CInstance* instance = CurrentRoom->m_active.first; instance; instance = instance->m_pNext)
        Instance_UpdateCollisionTree(instance, instance->i_bbox);
}
