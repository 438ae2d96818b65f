// Variable ids by name for the debugger's watch expressions.
#pragma once

#include <cstdint>

// The id of a built-in variable of that name; else, for scope kinds 0, 1, 2 and 4, the id of the
// name in the variable-name table, -1 when it has none; -1 for other scope kinds.
int32_t Variable_GetIdByName(const char* name, int32_t scopeKind);
