// The global object: the plain struct whose own variables are the scripts' global variables
// (target -5, `global`), keyed by variable id. It is made while the data file loads (so it lives
// in generation 4) and is a root of full collections (in generation 4's remembered set), as the
// global object container is.
//
// Global-variable flags: one byte per user variable id (index id - 100000), 1 where the name
// denotes a global variable; 10000 zero bytes after Variable_Global_Init, replaced by a loaded save.
#pragma once

#include <cstdint>

class BRObjectBase;
struct RValue;

extern BRObjectBase* g_pGlobal;
// The number of global variables the game declares (from the data file at load); also the format
// marker of the saved globals.
extern int32_t g_GlobalVariableCount;

// Makes the global object when there is none -> it: kind 0, slot count the larger of the game's
// global-variable count (recorded) and the default, unset default kind, the shared struct
// prototype, generation 4. Calls the hook set below with a new object.
BRObjectBase* GlobalObject_Create(int32_t globalVariableCount);
using GlobalObjectHook = void (*)(BRObjectBase* global);
void GlobalObject_SetHook(GlobalObjectHook hook);
// Game end: the global object stops being a root (it leaves generation 4's remembered set) and is
// forgotten; the next full collection frees it. Until then it stays in the younger generations'
// sets as the container of what it holds there, so a young collection keeps those objects: freed
// before it, an array would leave it a dangling element whose release writes the freed record.
void GlobalObject_Forget();

// --- global-variable flags -------------------------------------------------------------------------
void Variable_Global_Init();
// The flag of id - 100000; false outside the table.
bool Variable_IsGlobalVar(int32_t id);
// Marks (or clears) a name as a global variable; ids outside the table are ignored.
void Variable_SetGlobalVarFlag(int32_t id, bool global);
int32_t Variable_Global_FlagCount();
const uint8_t* Variable_Global_Flags();
// The table becomes a copy of `count` bytes (freed when count is 0).
void Variable_Global_ReplaceFlags(const uint8_t* flags, int32_t count);
void Variable_Global_FreeFlags();

// --- access by id ----------------------------------------------------------------------------------
// Reads a global into out: its own cell (created when missing; with makeArray a cell that holds no
// array gets a new empty one) read through Array_IndexValue. An unset result whose name is a
// function's name (a script, an extension function or a built-in) becomes a method on that
// function. False without a global object (or one made with no slots) and when the index is
// outside the array.
bool Variable_Global_Get(int32_t id, int32_t arrayIndex, RValue* out, bool makeArray, bool extra = false);
// Stores a global (the cell created when missing) through Array_SetElement with the global object
// on the container stack, keeping the cell's property flags; a cell that was unset gets flags 7.
// False without a global object.
bool Variable_Global_Set(int32_t id, int32_t arrayIndex, const RValue* value);
// When the cell is unset and its id names a function, it becomes a method on that function (what
// a read of the global would give) -> whether it changed.
bool Variable_Global_ResolveFunction(int32_t id, RValue* cell);
