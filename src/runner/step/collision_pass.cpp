// The collision pass. Only instances of the collision-event list query the trees: those whose
// objects take part in Collision events and that moved, were created or collided in the last pass.
// Each querying instance is stamped with the pass number, and an entry already stamped is passed
// over, so each unordered pair is found once, by whichever of its two instances queries first.
// The events run after every search, so no event changes a tree while it is searched.
#include "runner/step/collision_pass.h"

#include <vector>

#include "base/profiler_hook.h"
#include "gfx/sprite.h"
#include "world/collision_lists.h"
#include "world/collision_pairs.h"
#include "world/event/event.h"
#include "world/event/perform_event.h"
#include "world/instance.h"
#include "world/object_type.h"
#include "world/rtree.h"

namespace {

struct CollisionPair {
    CInstance* first;
    CInstance* second;
};

int32_t g_passNumber = 0;
std::vector<CollisionPair> g_pairBuffer;
std::vector<CInstance*> g_kept; // multi-mask instances that query again in the next pass

bool HasCollisionEvent(const CInstance* a, const CInstance* b) {
    return a->m_pObject && a->m_pObject->GetEvent(EVENT_COLLISION, b->i_objectindex);
}

// Whether the instance's box comes from a per-pixel mask that changes with the frame.
bool KeepsQuerying(const CInstance* instance) {
    if (!(instance->m_Instflags & INSTFLAG_PRECISE_MASK)) return false;
    const CSprite* mask = instance->GetMaskSprite();
    return mask && mask->masks.size() > 1;
}

void PutBack(CInstance* instance) {
    instance->SetPosition(instance->i_xprevious, instance->i_yprevious);
    if (instance->pPath) instance->SetPathPosition(instance->pPath->i_pathpositionprevious);
}

// A colliding pair: solid instances go back to where they were, both events run, and in integer
// mode a solid pair moves on by its speeds and goes back again when it still collides.
void Collide(CInstance* first, CInstance* second, bool refreshBoxes) {
    if ((first->m_Instflags | second->m_Instflags) & INSTFLAG_SOLID) {
        PutBack(first);
        PutBack(second);
    }
    PerformEventGuarded(first, second, EVENT_COLLISION, second->i_objectindex);
    PerformEventGuarded(second, first, EVENT_COLLISION, first->i_objectindex);
    if (!g_CollisionCompatibility || !((first->m_Instflags | second->m_Instflags) & INSTFLAG_SOLID)) return;
    for (CInstance* instance : {first, second}) {
        instance->AdvancePath();
        instance->SetPosition(instance->i_x + instance->i_hspeed, instance->i_y + instance->i_vspeed);
    }
    if (first->CollideInstance(second, refreshBoxes)) {
        PutBack(first);
        PutBack(second);
    }
}

void QueryTrees() {
    const int32_t pass = g_passNumber;
    while (CInstance* instance = InstanceLinkList_First(&g_CollisionEventList)) {
        InstanceLink_Unlink(&instance->m_links[INSTANCE_LINK_COLLISION]);
        if (instance->m_Instflags & INSTFLAG_EVENT_EXCLUDED) continue;
        const CInstanceBBox& b = instance->i_bbox;
        const CollisionTree::Rect box{
            {b.left < b.right ? b.left : b.right, b.top < b.bottom ? b.top : b.bottom},
            {b.left < b.right ? b.right : b.left, b.top < b.bottom ? b.bottom : b.top}};
        CollisionTree* tree = CollisionTree_Get(Instance_GetCollisionSpace(instance));
        tree->m_busy = true;
        tree->Search(box, [&](CInstance* found) {
            if (found == instance || found->m_collisionPassStamp == pass) return true;
            if (HasCollisionEvent(instance, found) || HasCollisionEvent(found, instance))
                g_pairBuffer.push_back(CollisionPair{instance, found});
            return true;
        });
        tree->m_busy = false;
        if (KeepsQuerying(instance)) g_kept.push_back(instance);
        instance->m_collisionPassStamp = pass;
    }
}

// Under rollback managed instances are not in the trees: the pairs of object types with a managed
// side are tested instance by instance.
void ManagedPairs() {
    const CollisionPairSet* pairs = CollisionPairs();
    if (!pairs) return;
    pairs->ForEach([](const int64_t& key, const uint8_t&) {
        CObjectType* low = Object_FindByIndex(static_cast<int32_t>(key & 0xFFFFFFFF));
        CObjectType* high = Object_FindByIndex(static_cast<int32_t>(key >> 32));
        if (!low || !high || !((low->m_flags | high->m_flags) & OBJECT_FLAG_MANAGED)) return;
        for (ObjectInstanceNode* a = low->m_instances.first; a; a = a->next) {
            if (a->instance->m_Instflags & INSTFLAG_EVENT_EXCLUDED) continue;
            for (ObjectInstanceNode* b = high->m_instances.first; b; b = b->next) {
                CInstance* first = a->instance;
                CInstance* second = b->instance;
                if ((first->m_Instflags & INSTFLAG_EVENT_EXCLUDED) ||
                    (second->m_Instflags & INSTFLAG_EVENT_EXCLUDED))
                    continue;
                if (first->CollideInstance(second, true)) Collide(first, second, true);
            }
        }
    });
}

} // namespace

int32_t CollisionPass_Number() {
    return g_passNumber;
}

void Runner_CollisionPass() {
    ProfilerStageScope section(PROFILE_STAGE_HANDLE_COLLISION);
    g_pairBuffer.clear();
    if (g_pairBuffer.capacity() == 0) g_pairBuffer.reserve(64);
    g_kept.clear();

    Instance_UpdateDirtyBBoxes();
    QueryTrees();
    ++g_passNumber;
    InstanceLinkList_Clear(&g_CollisionEventList);
    for (CInstance* instance : g_kept) InstanceLinkList_PushFront(&g_CollisionEventList, instance);

    for (size_t i = 0; i < g_pairBuffer.size(); ++i) {
        CInstance* first = g_pairBuffer[i].first;
        CInstance* second = g_pairBuffer[i].second;
        if (!first->CollideInstance(second, false)) continue;
        if ((first->m_Instflags | second->m_Instflags) & INSTFLAG_DEACTIVATED) continue;
        Instance_LinkCollisionList(second);
        Collide(first, second, false);
    }
    if (Collision_RollbackRunning()) ManagedPairs();
}
