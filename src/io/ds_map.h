// Data-structure maps: keyed values that scripts reach by index (a ds_map reference), and the
// form in which every asynchronous producer hands its results to the game (async_load).
//
// Least form until the data structures land: text keys only, values kept as the runtime's values;
// the map table reuses no index. Every operation holds "DsMutex", so producers on other threads
// may build maps. The data-structure issue replaces this with the real maps (hashing, iteration
// order, nested lists and maps, the built-ins).
#pragma once

#include <cstdint>

#include "platform/sync.h"

struct RValue;

// "DsMutex": the data structures' lock (re-entrant); lives for the process.
Mutex& DsMutex();

// A new map with count entries given as triples {const char* key, double number, const char* text};
// a non-null text makes the entry a string, else the number is stored -> the map's index.
int32_t CreateDsMap(int32_t count, ...);
// Destroys the map of the index; nothing for an index that holds none.
void DestroyDsMap(int32_t index);
// Adds or replaces an entry -> false when no map has the index.
bool DsMap_AddRealValue(int32_t index, const char* key, double value);
bool DsMap_AddStringValue(int32_t index, const char* key, const char* text);

bool DsMap_Exists(int32_t index);
// Copies the entry's value into out (undefined when the map or key is missing) -> whether found.
bool DsMap_FindValue(int32_t index, const char* key, RValue* out);
int32_t DsMap_Size(int32_t index); // -1 for no map
int32_t DsMap_LiveCount();         // maps that exist now
int32_t DsMap_TableLength();       // slots of the map table, live or not
// The value cell of entry `position` in the map's iteration order (its key in *key), or null. The
// caller holds DsMutex while it uses the cell.
RValue* DsMap_ValueAt(int32_t index, int32_t position, const char** key);

// Destroys every map (shut-down, game change) and sets async_load back to -1.
void Ds_DestroyAll();
