// The checks of script and effect values that the camera and layer setters share.
#pragma once

struct RValue;

// Accepts a number, int32, int64, bool, a method (a struct value whose object kind is 3) or a
// script reference; anything else raises "%s :: invalid script reference" with the built-in's name.
void CheckScriptReference(const RValue* value, const char* builtinName);
// Whether the value is a struct holding an effect instance.
bool Value_IsFXStruct(const RValue* value);
