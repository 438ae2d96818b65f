// Data-structure lists: values that scripts reach by position through a list index.
//
// LEAST(io): the list table with creation, appending, the nesting marks, clearing and destroying
// (with the destruction cascade of ds_map.h), which the maps and the extension interface use; no
// list built-ins yet. The table reuses no index. Every operation holds "DsMutex".
#pragma once

#include <cstdint>

#include "io/ds_map.h"

struct RValue;

// ds_list_create -> the new list's index.
int32_t DsList_Create();
bool DsList_Exists(int32_t list);
int32_t DsList_Size(int32_t list); // -1 for no list
// Appends a copy of the value -> false when no list has the index.
bool DsList_Add(int32_t list, const RValue* value);
// Marks the value at a position as naming a list or a map (the new mark replaces an earlier one)
// -> false outside the list.
bool DsList_Mark(int32_t list, int32_t position, DsMark mark);
// Copies the value at a position into out (undefined outside the list) -> whether found.
bool DsList_FindValue(int32_t list, int32_t position, RValue* out);
DsMark DsList_FindMark(int32_t list, int32_t position);
// Releases every value, destroying the structures that marked values name.
void DsList_Clear(int32_t list);
// Destroys the list (and what its marked values name); nothing for an index that holds none.
void DsList_Destroy(int32_t list);
int32_t DsList_LiveCount();
// Destroys every list (called by Ds_DestroyAll).
void DsList_DestroyAll();
