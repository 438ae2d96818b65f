// The room table: the room definitions by index with their names, the room order of the game
// header, and the running rooms (made when a room is entered; kept while the room is persistent).
//
// Lookups with an index outside the table or an empty slot give null, false, "<undefined>" or -1;
// they never raise. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CRoom;
struct DataChunk;

// The ROOM loader: one definition per non-empty slot -> false (reported) when damaged.
bool Room_LoadChunk(const DataChunk& chunk);
// Before a data file's chunks load: deletes every room (definitions and running rooms), forgets
// the names; the room order is the game header's.
void Room_InitTables();
// Shut-down: no current room; every running room and definition deleted; names forgotten.
void Room_FreeAll();
// The room step of the game's preparation.
bool Room_Prepare();

CRoom* Room_Data(int32_t index);
bool Room_Exists(int32_t index);
int32_t Room_Number();        // slots, empty ones included
int32_t Room_CountExisting(); // slots holding a room
void Room_ListIds(std::vector<int32_t>& out);
const char* Room_GetName(int32_t index); // "<undefined>" for an empty or missing slot
int32_t Room_FindByName(const char* name);

// The room order (the game header's): first and last entry, -1 when empty; the entry after or
// before a room, -1 at the ends, for a room not in the order, or an order of fewer than 2.
int32_t Room_First();
int32_t Room_Last();
int32_t Room_Next(int32_t index);
int32_t Room_Previous(int32_t index);
// After the chunks are loaded: every entry of the room order names a slot of the room table ->
// false (reported as a damaged file) otherwise, so no room change starts from an index the file
// made up.
bool Room_CheckOrder();
// Whether the room is the first room of the order or a room made from it (same record).
bool Room_IsFirstInOrder(const CRoom* room);

// room_add: a new empty definition -> its index, named "__newroom<index>".
int32_t Room_Add();
// room_assign: the definition at index becomes a copy of the source's -> false when either slot
// is empty or outside the table.
bool Room_Assign(int32_t index, int32_t source);
// room_duplicate: a copy with its own definitions appended -> its index, -1 for an empty source.
int32_t Room_Duplicate(int32_t index);

// The running rooms by index (grown as needed); setting one takes ownership, deleting the old.
CRoom* Room_RunningRoom(int32_t index);
void Room_SetRunningRoom(int32_t index, CRoom* room);
// The number of running-room slots (empty ones included), and a new number: slots past it are
// deleted, new ones are empty (a saved game's room table).
int32_t Room_RunningSlotCount();
void Room_SetRunningSlotCount(int32_t count);
// Game end: deletes every running room (kept persistent rooms included); no current room after.
void Room_DeleteRunningRooms();
// Takes a running room out of its slot without deleting it.
CRoom* Room_TakeRunningRoom(int32_t index);
