// Data-structure maps: keyed values that scripts reach by index (a ds_map reference), and the
// form in which every asynchronous producer hands its results to the game (async_load).
//
// LEAST(io) until the data structures land: text keys only, values kept as the runtime's values;
// the map table reuses no index. An entry's value may carry a nesting mark (it names a list or a
// map), and clearing or destroying the map destroys the structures its marked values name (the
// destruction cascade, shared with the lists of ds_list.h). Every operation holds "DsMutex", so
// producers on other threads may build maps. The data structures replace this with the real maps
// (hashing, iteration order, the built-ins).
#pragma once

#include <cstdint>

#include "platform/sync.h"

struct RValue;

// "DsMutex": the data structures' lock (re-entrant); lives for the process.
Mutex& DsMutex();

// The nesting mark of a stored value.
enum DsMark : uint8_t {
    DS_MARK_NONE = 0,
    DS_MARK_LIST = 1,
    DS_MARK_MAP = 2,
};

// A new map with count entries given as triples {const char* key, double number, const char* text};
// a non-null text makes the entry a string, else the number is stored -> the map's index.
int32_t CreateDsMap(int32_t count, ...);
// Destroys the map of the index (and the structures its marked values name); nothing for an
// index that holds none.
void DestroyDsMap(int32_t index);
// Adds or replaces an entry -> false when no map has the index.
bool DsMap_AddRealValue(int32_t index, const char* key, double value);
bool DsMap_AddStringValue(int32_t index, const char* key, const char* text);
bool DsMap_AddInt64Value(int32_t index, const char* key, int64_t value);
bool DsMap_AddBool(int32_t index, const char* key, bool value);
// A copy of the value (a reference taken).
bool DsMap_AddValue(int32_t index, const char* key, const RValue* value);
// ds_map_add_list: the list index as a number carrying the list mark.
bool DsMap_AddList(int32_t index, const char* key, int32_t list);
// Deletes every entry, destroying the structures that marked values name.
void DsMap_Clear(int32_t index);

bool DsMap_Exists(int32_t index);
// Copies the entry's value into out (undefined when the map or key is missing) -> whether found.
bool DsMap_FindValue(int32_t index, const char* key, RValue* out);
// The mark of the entry's value; none when the map or key is missing.
DsMark DsMap_FindMark(int32_t index, const char* key);
int32_t DsMap_Size(int32_t index); // -1 for no map
int32_t DsMap_LiveCount();         // maps that exist now

// Destroys every map and list (shut-down, game change) and sets async_load back to -1.
void Ds_DestroyAll();

// The cascade's step for one marked value: destroys the list or map it names, if that still
// exists. Called with DsMutex held.
void Ds_DestroyMarked(DsMark mark, const RValue& value);
