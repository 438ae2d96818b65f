// The script built-ins that call a function by id.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;

// script_execute(function, arguments...): a built-in id calls that built-in, any other id must name
// a script ("Trying to execute non-existing script."); a method value runs its function with the
// caller's self and other. The constructor allowance (PendingNewCount) is 1 for the call.
void F_ScriptExecute(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
