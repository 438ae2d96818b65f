// The extension functions as the call layer sees them: function ids 500000 + n name extension
// function n; each function has a kind, its call route: 0 bound to a library function, 5 declared
// for another platform, -1 none. Kind 2, a script-backed extension function, is the call layer's own
// case; the data file's loader never makes one.
//
// The extension packages belong to the host (runner/extension/), which fills g_ExtensionHooks at
// start-up (Extension_RegisterHooks, run by Runner_RegisterHooks). While a hook is empty no
// extension function exists: the lookups answer "none" and the calls do nothing.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;

constexpr int32_t EXTENSION_KIND_DLL = 0;
constexpr int32_t EXTENSION_KIND_SCRIPT = 2;

using ExtensionCall = void (*)(BRObjectBase* self, BRObjectBase* other, int32_t id, int32_t argc,
                               RValue* args, RValue* result);

struct ExtensionHooks {
    // The id n of the first function whose name or external name equals the text, or -1.
    int32_t (*findFunctionId)(const char* name);
    // Whether function n was bound from a library file of a package.
    bool (*functionExists)(int32_t id);
    // The function's kind, -1 when it does not exist.
    int32_t (*functionKind)(int32_t id);
    // The function's name, null when it does not exist.
    const char* (*functionName)(int32_t id);
    // Calls the library function bound to function n with (self, other, argc, values, result).
    ExtensionCall callDLL;
    // Calls a script-backed extension function.
    ExtensionCall callScript;
};
extern ExtensionHooks g_ExtensionHooks;

int32_t Extension_FindFunctionId(const char* name);
bool Extension_FunctionExists(int32_t id);
int32_t Extension_FunctionKind(int32_t id);
const char* Extension_GetFunctionName(int32_t id);
void Extension_CallDLL(BRObjectBase* self, BRObjectBase* other, int32_t id, int32_t argc, RValue* args,
                       RValue* result);
void Extension_CallScript(BRObjectBase* self, BRObjectBase* other, int32_t id, int32_t argc, RValue* args,
                          RValue* result);
