// The `string` formatter behind `@@string@@`. LEAST(builtins) until the string built-ins land: one argument
// gives its text; with more, the first argument is a format whose placeholders "{0}", "{1}" ... take the
// texts of the following arguments. "{{" and "}}" are copied as they stand (so "{{0}}" stays), and so is a
// placeholder without a matching argument and any other text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/value.h"

class BRObjectBase;

void F_StringInternal(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);

// Placeholder formatting: "{0}" .. "{n-1}" take the argument texts (an inserted text is not scanned
// again); with `braces` "{{" and "}}" give one brace. A placeholder without an argument text and any
// other braced text stay as they are. A null format gives ""; no argument texts give the format.
std::string String_FormatPlaceholders(const char* format, const std::vector<std::string>& args, bool braces);
