// Text to number. All four parsers take an optional "0b"/"0x" prefix after a leading 0 and digit
// groups separated by runs of '_'. Strict mode (on by default; a game option turns it off) makes
// trailing text a failure for String_ToNumber and String_ToInt64; String_ToInt32 always fails on it.
#pragma once

#include <cstdint>

bool String_ToNumber(const char* text, double* out);
bool String_ToInt32(const char* text, int32_t* out);
bool String_ToInt64(const char* text, int64_t* out);
bool String_ToBool(const char* text, bool* out);

// The checked parses that the comparison and the byte-code machine share. A null text parses as
// the empty text (which fails). On failure *failed is set and, with `report`, ReportRuntimeError
// raises "unable to convert string \"%s\" to float" (to int64, to bool); the result is then what
// the parse left: 0, or false.
double String_ToRealChecked(const char* text, bool report, bool* failed);
int64_t String_ToInt64Checked(const char* text, bool report, bool* failed);
// A number gives number > 0.5; else "true" and "false" in any case.
bool String_ToBoolChecked(const char* text, bool report, bool* failed);

extern bool g_StrictNumberParsing;
