// The language-level conversions of script values: to primitive, to number, to text, and the
// shortest round-trip text of a number.
//
// The F_JS_* conversions answer 0 when done, 1 when the conversion failed and 2 while a byte-code
// exception propagates. Their result must hold nothing to release.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;

enum JSHint : int32_t { JS_HINT_NONE = 0, JS_HINT_STRING = 1, JS_HINT_NUMBER = 2 };

// Primitive kinds (number, string, undefined, int32, int64, null, bool, ref) are copied; a struct
// runs "toString"/"valueOf" (JS_OrdinaryToPrimitive); other kinds report
// "unhandled type for F_JS_ToPrimitive (%d)" and fail.
int32_t F_JS_ToPrimitive(RValue* result, const RValue* value, int32_t hint);
int32_t JS_OrdinaryToPrimitive(RValue* result, BRObjectBase* object, int32_t hint);
// number and bool the double; int32 and ref the int32; int64 as double; null and undefined 0; an
// instance its id; another struct through to-primitive; a string parsed (white space around it,
// "0x" hexadecimal, "[+-]Infinity", decimal floating point, else NaN). A hexadecimal text that
// does not fit into int32, or any hexadecimal text with allowInt64, gives an int64 value; with
// allowInt64 a plain decimal integer text that fits gives an int64 value too, so integer readers
// keep every digit. Other kinds leave the result unchanged.
int32_t F_JS_ToNumber(RValue* result, const RValue* value, bool allowInt64);
// number-like values through Number_ToShortestText ("NaN", "Infinity", "-Infinity", "0"); strings
// as they are; "undefined", "null", "true"/"false"; structs through to-primitive with the string
// hint; any other kind "[[unknown]]".
int32_t F_JS_ToString(RValue* result, const RValue* value);

// The text of a double: the shortest digits that read back to the same double (digits <= 0) or that
// many significant digits, laid out plainly unless the decimal exponent is below -5 or above the
// digit count + 20 (then "d.ddde+x"). Refused (false, no text) when size < max(digits, 0) + 10 or
// the text does not fit.
bool Number_ToShortestText(char* buffer, double value, int32_t digits, size_t size);

// Unicode white space of the number conversion: space, 9 to 13, 160, U+2028 and code points above
// 160 of the categories Mc, Zs, Zl, Zp, Cc, Cf, Cs and Co.
bool Unicode_IsNumberSpace(uint32_t codePoint);
