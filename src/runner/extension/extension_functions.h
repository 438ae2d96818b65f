// The extension function table as the call layer sees it: function ids 500000 + n name extension
// function n; each function has a kind, its call route (extension.h): 0 bound to a library
// function, 5 declared for another platform, -1 none. Kind 2, a script-backed extension
// function, is the call layer's own case; the data file's loader never makes one.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;

constexpr int32_t EXTENSION_KIND_DLL = 0;
constexpr int32_t EXTENSION_KIND_SCRIPT = 2;

// Whether function n was bound from a library file of a package.
bool Extension_FunctionExists(int32_t id);
// The function's kind, -1 when it does not exist.
int32_t Extension_FunctionKind(int32_t id);
// The function's name, null when it does not exist.
const char* Extension_GetFunctionName(int32_t id);
// Calls the library function bound to function n with (self, other, argc, values, result).
void Extension_CallDLL(BRObjectBase* self, BRObjectBase* other, int32_t id, int32_t argc, RValue* args,
                       RValue* result);
// Calls a script-backed extension function: nothing, as none is ever made.
void Extension_CallScript(BRObjectBase* self, BRObjectBase* other, int32_t id, int32_t argc, RValue* args,
                          RValue* result);

// Runs the packages' initialisation functions at game start (false stops the start) and their
// finalisation functions at game end (extension.h).
bool Extension_Initialize();
bool Extension_Finalize();
