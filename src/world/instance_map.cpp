#include "world/instance_map.h"

#include <algorithm>
#include <vector>

#include "base/memory_manager.h"
#include "world/instance.h"

namespace {

struct IdMapEntry {
    IdMapEntry* previous;
    IdMapEntry* next;
    int32_t id;
    CInstance* instance;
};

struct IdMapBucket {
    IdMapEntry* first;
    IdMapEntry* last;
};

IdMapBucket g_buckets[INSTANCE_MAP_BUCKETS];
int32_t g_count = 0;

IdMapBucket& BucketOf(int32_t id) {
    return g_buckets[id & (INSTANCE_MAP_BUCKETS - 1)];
}

void Unlink(IdMapBucket& bucket, IdMapEntry* e) {
    (e->previous ? e->previous->next : bucket.first) = e->next;
    (e->next ? e->next->previous : bucket.last) = e->previous;
    MemMgr_Free(e);
    --g_count;
}

} // namespace

void Instance_AddToIdMap(CInstance* instance) {
    IdMapBucket& bucket = BucketOf(instance->id);
    auto* e = static_cast<IdMapEntry*>(MemMgr_Alloc(sizeof(IdMapEntry)));
    e->previous = bucket.last;
    e->next = nullptr;
    e->id = instance->id;
    e->instance = instance;
    (bucket.last ? bucket.last->next : bucket.first) = e;
    bucket.last = e;
    ++g_count;
}

void Instance_RemoveFromIdMap(CInstance* instance) {
    IdMapBucket& bucket = BucketOf(instance->id);
    for (IdMapEntry* e = bucket.first; e; e = e->next) {
        if (e->id == instance->id) {
            Unlink(bucket, e);
            return;
        }
    }
}

bool Instance_ForgetInIdMap(CInstance* instance) {
    // An instance is entered under its own id, and its id changes only through a saved record,
    // which re-enters it: its own bucket is the one to walk.
    bool found = false;
    IdMapBucket& bucket = BucketOf(instance->id);
    for (IdMapEntry* e = bucket.first; e;) {
        IdMapEntry* next = e->next;
        if (e->instance == instance) {
            Unlink(bucket, e);
            found = true;
        }
        e = next;
    }
    return found;
}

CInstance* Instance_FindById(int32_t id) {
    if (id < 0) return nullptr;
    for (IdMapEntry* e = BucketOf(id).first; e; e = e->next) {
        if (e->id == id) return e->instance;
    }
    return nullptr;
}

void Instance_DestroyAll() {
    // Empty the map first, so that the destructors find nothing of theirs left in it.
    std::vector<CInstance*> instances;
    for (IdMapBucket& bucket : g_buckets) {
        for (IdMapEntry* e = bucket.first; e;) {
            IdMapEntry* next = e->next;
            instances.push_back(e->instance);
            MemMgr_Free(e);
            e = next;
        }
        bucket = IdMapBucket{nullptr, nullptr};
    }
    g_count = 0;
    std::sort(instances.begin(), instances.end());
    instances.erase(std::unique(instances.begin(), instances.end()), instances.end());
    for (CInstance* instance : instances) delete instance;
}

int32_t Instance_IdMapCount() {
    return g_count;
}

void Instance_ListIdMap(std::vector<CInstance*>& out) {
    out.clear();
    out.reserve(static_cast<size_t>(g_count));
    for (const IdMapBucket& bucket : g_buckets) {
        for (const IdMapEntry* e = bucket.first; e; e = e->next) out.push_back(e->instance);
    }
}
