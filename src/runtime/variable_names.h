// Variable names and ids.
//
// Variables of instances and structs are stored by id. Built-in variables (x, y, sprite_index ...)
// have their row index in the built-in variable registry, below 10000; every other name, global
// variables' included, has 100000 + its position in the variable-name table. Invariants:
// - a name has one id, whichever lookup created it, and an id names one name;
// - global variables never take an id of the built-in range (a global's id marks the global
//   object's own variable, and the per-id global flags index id - 100000);
// - ids are never reused: the table is only appended to until Code_Variable_Init starts a game.
#pragma once

#include <cstdint>

struct NameSlot;

constexpr int32_t VARIABLE_ID_FIRST_USER = 100000;

// Whether the variable-name table exists: from then on a runtime error on the main thread is
// raised as a script exception rather than shown. The tables are made empty with the process
// (Code_Variable_Init only starts them again for a game), so this is always true.
bool Variable_NameTableExists();

// Starts the tables for a game: the global-name list sized for `globalCount` names, the
// variable-name table for `variableCount` (both grow past that when needed), an empty name map.
void Code_Variable_Init(int32_t globalCount, int32_t variableCount, int32_t flags);

// The id of a name, created when new: the name map, else the built-in variable registry, else a
// new id 100000 + the table's used count.
int32_t Variable_IdForName(const char* name);
// The id of one name, kept between uses: looked up again once Code_Variable_Init has started the
// tables anew (a new game), since ids do not survive that.
class KeptVariableId {
public:
    explicit constexpr KeptVariableId(const char* name) : name_(name) {}
    int32_t Get();

private:
    const char* name_;
    int32_t id_ = -1;
    uint32_t tables_ = 0; // the tables' start count the id belongs to; 0 none yet
};
// How many times the tables have been started (1 before the first game): ids made under another
// count are stale.
uint32_t Variable_TableStarts();
// The id of a known name (name map, then built-in registry), or -1. Never creates.
int32_t Variable_FindId(const char* name);
// The name map only, or -1.
int32_t Variable_LookupId(const char* name);
// Maps a name to an id of 100000 or more and records the name at that position of the table.
void Variable_MapName(const char* name, int32_t id);
// Below 100000 the built-in variable's name; else the table's name, "<unknown variable>" when the
// position holds none.
const char* Variable_NameOfId(int32_t id);
// Whether the id names a variable: a built-in variable's row, or a table position holding a name.
bool Variable_IdHasName(int32_t id);
// Binding slots that carry no id, and the variable records of older data files: the same lookup as
// Variable_IdForName, so every table stays in step.
int32_t Variable_FindOrAddName(const char* name);
// Binding the global and variable slots of compiled code and the variable records of newer data
// files: as Variable_IdForName.
int32_t Variable_IdForSlotName(const char* name);

// Registers a global-variable name: its id as Variable_IdForSlotName, and the name appended to the
// global-name list.
int32_t Variable_AddGlobalName(const char* name);
int32_t Variable_GlobalNameCount();
const char* Variable_GlobalName(int32_t position); // null outside the list

// One past the highest table position in use.
int32_t Variable_NameCount();

// Binding compiled code's variable slots, in list order up to the null entry.
// Globals: the first `globalCount` slots get the id of their name as a global variable.
// Others: a slot without an id (below 100000) gets its name's id; a slot with an id of 100000 or
// more keeps it when that position is free or already holds the name and the name has no other id,
// otherwise it takes the name's id. Returns the number of slots bound.
int32_t Variable_BindGlobalSlots(NameSlot* const* slots, int32_t globalCount);
int32_t Variable_BindVariableSlots(NameSlot* const* slots);
