// Values as JSON (json-c nodes): the converter the JSON built-ins and the runtime's struct form use.
//
// LEAST(io) until the JSON built-ins land: numbers (integral ones as integers), strings, bools,
// undefined and null as null, int32 and int64, arrays, structs (Struct_ToJsonObject), references as
// their text form; nesting deeper than 64 levels (a struct that holds itself) becomes null. Parsing
// gives numbers, strings, bools, undefined for null, arrays and plain structs.
#pragma once

#include "runtime/value.h"

struct json_object;

// A new JSON node for the value (null pointer = JSON null); the caller puts it.
json_object* RValueToJson(const RValue* value);
// The value as JSON text (pretty: indented) in a memory-manager block the caller frees.
char* Json_Stringify(const RValue* value, bool pretty);

// Parses JSON text into a value -> false on a parse error (out undefined): numbers, strings,
// true/false, null (undefined), arrays and objects (plain structs, members in the text's order).
// On a parse error *error (when given) is the parser's description of it (a static text).
bool JsonParseToRValue(RValue* out, const char* text, const char** error = nullptr);
