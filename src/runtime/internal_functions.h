// The internal built-ins: language constructs that compiled scripts and the byte-code machine reach
// as built-ins whose names begin and end with "@@" (so scripts cannot name them), plus the few test
// and print helpers of the same table.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;

// Registers the table with Function_Add, in its fixed order.
void InternalFunctions_Register();

// `@@typeof@@`: "number" (number, int32, int64, ref), "string", "undefined" (undefined, unset),
// "function" (a method), "object" (any other struct value, null), "boolean", else "[[unknown]]".
const char* TypeOf_Name(const RValue* value);
void F_TypeOf(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
// `@@instanceof@@`(constructor, value) -> bool.
void F_InstanceOf(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
// `@@new@@`(constructor, arguments...) through the method's construct hook.
void F_New(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
// `@@NewTXLArray@@`(elements...).
void F_NewTXLArray(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
// `@@NewObject@@`(name, value, name, value ...): a struct literal.
void F_NewObject(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
// `@@GetInstance@@`(id or object index): the first instance found, as a struct value.
void F_GetInstance(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);

// Compiled array literals: `result` (holding nothing to release) becomes a new array of `count`
// elements, stored in ascending order with the copy-on-write owner cleared and `container` on the
// container stack. The variadic form takes `count` const RValue* arguments.
void RValue_NewArrayLiteral(RValue* result, BRObjectBase* container, int32_t count, ...);
void RValue_NewArrayLiteralFrom(RValue* result, BRObjectBase* container, int32_t count, const RValue* values);
