// Text to number. All four parsers take an optional "0b"/"0x" prefix after a leading 0 and digit
// groups separated by runs of '_'. Strict mode (on by default; a game option turns it off) makes
// trailing text a failure for String_ToNumber and String_ToInt64; String_ToInt32 always fails on it.
#pragma once

#include <cstdint>

bool String_ToNumber(const char* text, double* out);
bool String_ToInt32(const char* text, int32_t* out);
bool String_ToInt64(const char* text, int64_t* out);
bool String_ToBool(const char* text, bool* out);

extern bool g_StrictNumberParsing;
