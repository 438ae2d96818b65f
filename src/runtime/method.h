// The method built-ins: `method` makes method values (bound or not) from method values and function
// numbers; unbound methods of function numbers are interned in MethodCache and kept by the global
// object container for the rest of the run.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;
class CScript;
class CScriptRef;

// method(self, function): see the built-in's rules; the result is a method value or undefined.
void F_Method(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
// The unbound method of a function number as `method`(undefined, index) makes it, or null when the
// number names nothing callable.
CScriptRef* Method_ForFunctionIndex(int32_t index);
// A new method on a script: class "method", the method prototype, the script's name and static
// struct, the constructor flag from its code index, the code entry or compiled function; bound to
// boundSelf when not null.
CScriptRef* Method_MakeForScript(CScript* script, BRObjectBase* boundSelf);
// The function number of a method: 100000 + the row of its script (searched from the last row),
// the built-in index of a built-in's function object, 500000 + n for an extension function, -1.
int32_t Method_GetFunctionIndex(const BRObjectBase* method);
// Forgets the interned methods (the script table is emptied); the container lets them go.
void MethodCache_Clear();
