#include "world/collision_pairs.h"

#include "base/console.h"
#include "base/game_header.h"
#include "base/timing.h"
#include "world/event/event.h"
#include "world/object_type.h"

namespace {
constexpr int kPairSetFeatureBit = 57;
CollisionPairSet* g_pairs = nullptr;
} // namespace

const CollisionPairSet* CollisionPairs() {
    return g_pairs;
}

void CreateColPairs() {
    const int64_t start = Timing_Time();
    bool wanted = ((g_GameHeader.optionFlags2 >> kPairSetFeatureBit) & 1) != 0;
    Object_ForEachType([&](const CObjectType* object) {
        wanted = wanted || (object->m_flags & OBJECT_FLAG_MANAGED) || object->m_usesPhysics;
    });

    CollisionPairs_Free();
    if (wanted) g_pairs = new CollisionPairSet(8);
    int32_t withEvents = 0;
    Object_ForEachType([&](CObjectType* object) {
        bool any = false;
        object->m_events.ForEach([&](const int64_t& key, CEvent* const&) {
            if (static_cast<int32_t>(key >> 32) != EVENT_COLLISION) return;
            const int32_t other = static_cast<int32_t>(key & 0xFFFFFFFF);
            object->m_flags |= OBJECT_FLAG_COLLISION_EVENT;
            if (CObjectType* o = Object_FindByIndex(other)) o->m_flags |= OBJECT_FLAG_COLLISION_EVENT;
            if (g_pairs) g_pairs->Insert(CollisionPair_Key(object->m_index, other), 1);
            any = true;
        });
        if (wanted && any) ++withEvents;
    });

    const int64_t micros = Timing_Time() - start;
    g_pErrorConsole->Output("CreateColPairs took %lfs %lld usecs for %d object types obj_col_numb=%d "
                            "physobjcount=%d resizes %d final size %d\n",
                            static_cast<double>(micros / 1000) / 1000.0, static_cast<long long>(micros),
                            Object_Number(), 0, withEvents, 0, g_pairs ? g_pairs->Count() : 0);
}

void CollisionPairs_Free() {
    delete g_pairs;
    g_pairs = nullptr;
}
