// The timeline table: the timelines by index with their names. Slots of deleted or absent
// timelines stay empty; indexes are never reused within a run. A name read from the data file
// points into the loaded file; a name made at run time is the table's own copy, freed with its slot.
//
// Lookups with an index outside the table or an empty slot give null, false, -1 or "<undefined>".
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CTimeLine;
struct DataChunk;

// Before a data file's chunks load (and at runner start): deletes the table with its timelines and
// names and makes an empty one. Also hands the table to the built-ins and the asset-name lookup.
void TimeLine_Init();
// The TMLN loader: one timeline per non-zero entry offset -> false (reported) when damaged.
bool TMLN_Load(const DataChunk& chunk);
// The timeline step of the game's preparation: every moment is accepted.
bool TimeLine_PrepareAll();
// Shut-down: deletes the table.
void TimeLine_Free();

// timeline_add: a new empty timeline named "__newtimeline<index>" -> its index (the old count).
int32_t TimeLine_Add();
// Deletes the timeline and its name; the slot stays, empty -> false for an out-of-range or empty slot.
bool TimeLine_Delete(int32_t index);

bool TimeLine_Exists(int32_t index);
CTimeLine* TimeLine_Data(int32_t index);
int32_t TimeLine_Number();    // slots, empty ones included
int32_t TimeLine_CountUsed(); // slots holding a timeline (debug_event)
const char* TimeLine_GetName(int32_t index);
// The first non-empty slot whose name equals the name exactly, or -1.
int32_t TimeLine_Find(const char* name);
// Appends the index of every non-empty slot (asset_get_ids).
void TimeLine_AllIds(std::vector<int32_t>& ids);
