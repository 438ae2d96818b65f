// The variable copy behind the clone built-ins: fills a target object's variables with copies of
// every variable of a source object.
//
// LEAST(builtins) until the clone built-ins land: each value is copied as a value copy (strings and
// arrays take a reference, structs and methods are shared), whatever the depth; copying nested
// structs and arrays by depth and re-pointing copied methods come with the clone built-ins.
#pragma once

#include <cstdint>

class BRObjectBase;

void Variable_CloneInto(BRObjectBase* target, const BRObjectBase* source, int32_t depth);
