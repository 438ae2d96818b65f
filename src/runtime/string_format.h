// The `string` formatter behind `@@string@@`. LEAST(builtins) until the string built-ins land: one argument
// gives its text; with more, the first argument is a format whose placeholders "{0}", "{1}" ... take the
// texts of the following arguments. "{{" and "}}" are copied as they stand (so "{{0}}" stays), and so is a
// placeholder without a matching argument and any other text.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;

void F_StringInternal(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
