// Arrays built for built-in results: number and mixed arrays made in one call, appending a copy of
// a value, and the length of a value that may not be an array.
#pragma once

#include <cstdint>

#include "runtime/value.h"

struct RValueArray;

// The result becomes a new array (length and capacity n) holding the n reals that follow, in order.
// The old payload is released first.
void CreateRealArray(RValue* result, int32_t n, ...);
// As CreateRealArray from n values in memory.
void CreateRealArrayFrom(RValue* result, const double* values, int32_t n);
// As CreateRealArray with n pairs (double number, const char* text): an element whose text is not
// null becomes a string holding a copy of the text, else the number.
void CreateMixedArray(RValue* result, int32_t n, ...);

// Appends a copy of the value to the array a value holds: nothing when either is null or the first
// is not an array. The storage grows to exactly one element more when the capacity is reached; the
// copy runs with the array's wrapper on the collector's container stack.
void Array_PushValue(RValue* array, const RValue* value);
// The same on an array record, unchecked.
void Array_PushValue2(RValueArray* array, const RValue* value);

// The length of an array value, -1 for anything else.
int32_t Value_ArrayLength(const RValue* value);
