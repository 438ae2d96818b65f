// The per-event object lists: for each (type, subtype) the object types that have the event, own or
// inherited, in ascending object index. Built once at game start, so an event stage visits only the
// objects that answer its event and makes no event lookup for the others.
//
// A table of 15 types by 256 subtypes. An object is listed when GetEvent finds the event and the
// event has code; Alarm lists take objects whose alarm event has no code too (their counters run).
// Filled ranges, both ends included: Create, Destroy and PreCreate 0; Alarm 0-12; Step 0-16; Draw
// 0-77; Mouse, Other and Gesture 0-128; Keyboard, KeyPress and KeyRelease 0-255 (every key the input
// reports). Collision counts are cleared (collisions use their pair set, which the build makes
// last: collision_pairs.h); 11 and 12 are never filled.
#pragma once

#include <cstdint>

constexpr int32_t EVENT_LIST_SUBTYPES = 256;

struct EventObjectList {
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t* objects = nullptr; // object indices, ascending; grown by 5 through the memory manager
};

// The cell of (type, subtype); an empty list outside the table.
const EventObjectList& EventObjectLists_Get(int32_t type, int32_t subtype);

// Fills the table from the object types (counts of each type cleared first).
void ObjectLists_Build();
// Releases every cell's array (capacity 0); the next build clears the counts.
void ObjectLists_Free();
