// Value conversions: a value as a boolean, an integer, a double, a pointer or a hash key, and the
// kind names that error texts use.
//
// Every conversion reports a bad kind through ReportRuntimeError, which throws on the main thread;
// when the reporter returns (errors suppressed) the conversion gives the fallback its table names,
// mostly 0 or false.
//
// Doubles leave the integer range the way the hardware truncation does: NaN and values outside
// the target range give the smallest integer (-2147483648, -9223372036854775808), except where a
// conversion names its own rule (RValue_ToInt64 saturates infinities and maps NaN to 0).
//
// A kind-6 value converts to a number only when its object is an instance (object kind 1): the
// result is the instance's id.
#pragma once

#include <cstdint>

#include "runtime/value.h"

// "number", "string", "array", "ptr", "vec3", "undefined", "method" (kind 6 holding a method
// object) or "struct" (any other kind-6 value), "int32", "vec4", "vec44", "int64", "accessor",
// "null", "bool", "iterator", "ref"; "unknown" for anything else, unset included.
const char* RValue_KindName(const RValue* v);

bool RValue_ToBool(const RValue* v);
int32_t RValue_ToInt32(const RValue* v);
int64_t RValue_ToInt64(const RValue* v);
double RValue_ToReal(const RValue* v);
intptr_t RValue_ToPtr(const RValue* v);
// Key of the data-structure maps: a string's CRC-32, undefined 1, int32 the integer, any other
// kind its raw payload (a number's bit pattern).
uint64_t RValue_ToHash(const RValue* v);
// The extension interface's 32-bit key.
uint32_t RValue_ToHash32(const RValue* v);

// Truncation toward zero with the hardware's out-of-range result (NaN too): the smallest integer.
// The one definition of each, inline for the operators' hot paths.
inline int32_t Real_TruncToInt32(double d) {
    if (d > -2147483649.0 && d < 2147483648.0) return static_cast<int32_t>(d);
    return INT32_MIN; // NaN fails both comparisons
}
inline int64_t Real_TruncToInt64(double d) {
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return static_cast<int64_t>(d);
    return INT64_MIN;
}

// The instance a kind-6 value designates, or null when it holds no instance.
BRObjectBase* RValue_AsInstance(const RValue* v);

// Shorthands of the compiled code.
inline bool RValue_AsBool(const RValue* v) {
    return RValue_ToBool(v);
}
inline int32_t RValue_AsInt32(const RValue* v) {
    return RValue_ToInt32(v);
}
inline int64_t RValue_AsInt64(const RValue* v) {
    return RValue_ToInt64(v);
}
inline double RValue_AsReal(const RValue* v) {
    return (v->kind & KIND_MASK) == VALUE_REAL ? v->val : RValue_ToReal(v);
}
