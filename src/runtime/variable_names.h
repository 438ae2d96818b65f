// Variable names and ids: every variable name the program uses has an id; names other than the
// built-in variables' get ids from 100000 upward in order of first use. Ids never change.
#pragma once

#include <cstdint>

constexpr int32_t VARIABLE_ID_FIRST_USER = 100000;

// The id of a name, created when new.
int32_t Variable_IdForName(const char* name);
// The id of a known name, or -1. Never creates.
int32_t Variable_FindId(const char* name);
int32_t Variable_LookupId(const char* name);
// The name of an id, "<unknown variable>" when none has it.
const char* Variable_NameOfId(int32_t id);

// Whether the variable-name table exists: from then on a runtime error on the main thread is
// raised as a script exception rather than shown.
bool Variable_NameTableExists();
