// The type built-ins of scripts: typeof(value) names a value's kind, instanceof(value) names the
// class a struct was made by.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;

// "number", "string", "array", ... as the kind names go; "method" or "struct" for kind 6; an unset
// argument raises "typeof : argument is unset".
void F_Typeof(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
// Exactly one argument ("too many arguments to instanceof"); undefined for non-structs;
// "instance", "accessor", "function", "weakref" by object kind; a struct's prototype's class name
// (its own without one; "global" for the global object, "<unknown>" without a name) with
// "txl_Script_" removed and "___struct___..." shown as "struct".
void F_Instanceof(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
