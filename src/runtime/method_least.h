// Minimal method support for the argument readers until the calls layer exists: the callable test
// and the `method` built-in for unbound methods of function numbers. The calls layer replaces this
// file with the real method objects, the function registries and the bound-method cache.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;

// True for a kind-6 value holding a method object (object kind 3), and for a function number:
// a number, int32, int64 or bool, or a ref of the script type, whose int32 value is 0 or more.
// (Without the function tables every non-negative number counts as an existing function.)
bool Value_IsFunction(const RValue* value);

// The `method` built-in, unbound form only: with (undefined, function number) the result becomes a
// method value on a method object that holds the function number. One object per number, kept for
// the process.
void F_Method(RValue& result, BRObjectBase* self, BRObjectBase* other, int argc, RValue* args);

// The function number of a method object made by F_Method; -1 for any other object.
int32_t Method_GetFunctionIndex(const BRObjectBase* method);
