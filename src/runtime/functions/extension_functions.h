// The extension function table as the call layer sees it: function ids 500000 + n name extension
// function n; each function has a kind (0 a DLL function, 2 backed by a script, others inert).
//
// LEAST(runner) until the extension packages load: no package is loaded, so no extension function
// exists; the lookups answer "none" and the calls do nothing.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;

constexpr int32_t EXTENSION_KIND_DLL = 0;
constexpr int32_t EXTENSION_KIND_SCRIPT = 2;

bool Extension_FunctionExists(int32_t id);
// The function's kind, -1 when it does not exist.
int32_t Extension_FunctionKind(int32_t id);
// The function's name, null when it does not exist.
const char* Extension_GetFunctionName(int32_t id);
// Calls a DLL function with (self, other, the DLL function id, argc, values, result).
void Extension_CallDLL(BRObjectBase* self, BRObjectBase* other, int32_t id, int32_t argc, RValue* args,
                       RValue* result);
// Calls a script-backed extension function.
void Extension_CallScript(BRObjectBase* self, BRObjectBase* other, int32_t id, int32_t argc, RValue* args,
                          RValue* result);

// Runs the packages' initialisation functions at game start (false stops the start) and their
// finalisation functions at game end. No package is loaded yet: both succeed at once.
bool Extension_Initialize();
bool Extension_Finalize();
