// The instance-id map: the game's one map from instance id to live instance.
//
// 512 chained buckets selected by id & 511 (the bucket count never changes); each bucket is a
// doubly linked chain {first, last} of entries {previous, next, id, instance} from the memory
// manager. Entries are appended at a chain's end and lookups walk from its first entry, so among
// equal ids the earliest entered wins. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;

constexpr int32_t INSTANCE_MAP_BUCKETS = 512;

// Enters the instance under its id (appended to its bucket's chain).
void Instance_AddToIdMap(CInstance* instance);
// Unlinks and frees the first entry with the instance's id.
void Instance_RemoveFromIdMap(CInstance* instance);
// Unlinks every entry that points at the instance (an instance being destroyed, or re-keyed);
// true when there was one.
bool Instance_ForgetInIdMap(CInstance* instance);
// The instance of an id, or null (negative ids give null).
CInstance* Instance_FindById(int32_t id);
// Deletes every instance the map holds (each once) and empties the map.
void Instance_DestroyAll();
int32_t Instance_IdMapCount();
// Every instance of the map, bucket by bucket, each chain from its first entry.
void Instance_ListIdMap(std::vector<CInstance*>& out);
