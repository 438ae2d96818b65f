// The two signatures every callable of the runtime has.
//
// `self` and `other` are collected objects: instances or structs. The caller of a built-in sets
// the result to undefined first.
#pragma once

#include <cstdint>

#include "runtime/value.h"

// Built-in functions: (result, self, other, argument count, contiguous argument values).
using BuiltinFunction = void (*)(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                                 RValue* args);
// Compiled script functions: (self, other, result, argument count, argument pointers) -> result.
using CompiledScriptFunction = RValue& (*)(BRObjectBase* self, BRObjectBase* other, RValue& result,
                                           int32_t argc, RValue** args);
