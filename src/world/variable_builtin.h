// The built-in variables of the world: their registration into the runtime's registry, in an order
// fixed for the run (a variable's id is its row), and the game state behind the global ones.
//
// ORDER: builtin_instance_variables.cpp lists the instance variables and
// builtin_global_variables.cpp the global ones, each in registration order. Every row is
// registered, also those whose subsystem has not arrived yet (their accessors wait with the least
// answer and say what they wait for), so no id ever moves; a subsystem that arrives replaces the
// accessors of its rows in place. `argument_relative`, `argument` and `argument0` .. `argument15`
// stay the first 18 global rows: the byte code addresses them from the boundary.
//
// Accessors are named GV_ (getters) and SV_ (setters) followed by the variable's name in camel
// case. Setters read a number directly and convert any other kind (RValue_ToReal and its errors);
// integer fields round to nearest with ties to even, flags read back as 1 and 0, handles as refs.
#pragma once

#include <cstdint>

#include "runtime/builtin_variables.h"

struct RValue;

// Runner start-up: the registry's name index with 8 entries and all 500 rows cleared, then the
// instance variables, the boundary, the global variables.
void Variable_BuiltIn_Init();
void Variable_BuiltIn_RegisterInstanceVars();
void Variable_BuiltIn_RegisterGlobals();

// Rows whose accessors a layer above the world owns (input, the host): handed over by that layer's
// RegisterHooks. The row keeps its place in the order and its waiting accessors until provided;
// a provision made before Variable_BuiltIn_Init is applied when the rows are registered, and every
// registration after. A null getter keeps the row's own getter (a layer above that owns only the
// write); a null setter makes the row read-only. -> false for a null name.
bool BuiltinVariable_Provide(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);

// Applies the provided accessors to the registered rows (the end of Variable_BuiltIn_Init).
void Variable_BuiltIn_ApplyProvided();

// --- game state behind the global built-ins (start values set when the runner starts) ------------
extern int32_t g_Score;              // 0
extern int32_t g_Lives;              // -1
extern double g_Health;              // 100
extern int32_t g_CursorSprite;       // -1
extern int32_t g_TransitionKind;     // always 0
extern bool g_ShowScoreAssigned;     // show_score was set by the game (kept in saved games)
extern bool g_CurrentActionRelative; // argument_relative; the event runner saves, clears and restores it
// event_data: the data-structure map a sequence, skeleton-animation or gesture event hands to its
// handler, set by whoever performs such an event for its duration; -1 outside one.
extern int32_t g_EventDataMap;
// The caption prefixes of the window title ("Score: ", "Lives: ", "Health: "), set by the host at
// start-up, and whether each is shown.
struct CaptionText {
    char* text;
    bool show;
};
extern CaptionText g_CaptionScore;
extern CaptionText g_CaptionLives;
extern CaptionText g_CaptionHealth;
// The start values above (score, lives, health, show flags, cursor, transition, page size).
void Variable_BuiltIn_ResetGameGlobals();

// working_directory, settled by the first call for the run (RunnerLoadGame calls it with each data
// file path it settles): the path up to and including its last "/" (else its last "\"); a path
// without a separator gives the empty text. A text that is not empty is printed on the debug
// console between two lines of 73 '#'.
void Variable_BuiltIn_SetWorkingDirectory(const char* dataFilePath);
// Forgets it (a test that starts another run).
void Variable_BuiltIn_ForgetWorkingDirectory();

// --- conversions and truth tests the accessors share -----------------------------------------------
double BuiltinValue_Number(const RValue* value); // a number directly, any other kind through RValue_ToReal
int32_t BuiltinValue_Round(double number);       // nearest, ties to even
// Non-zero test: the number narrowed to float, rounded; true when not 0 (-1 and 0.6 true, 0.5 false).
bool BuiltinValue_NonZero(const RValue* value);
// Above-half test: the number rounded; true when at least 1 (-1 false).
bool BuiltinValue_AboveHalf(const RValue* value);
// A string value of a folder path ending in a separator: "/" is added unless the path ends in "/"
// or "\" ("" stays ""). The values of program_directory, working_directory and game_save_id.
void RValue_SetDirectory(RValue* out, const char* path);
