// Text, number and path helpers. Functions that return "a new text" allocate
// it with the memory manager; the caller frees it with MemMgr_Free.
#pragma once

#include <cstdint>

// Decimal text into `out` (at least 12 bytes), "-" for negatives; returns out.
char* IntToString(int32_t value, char* out);
char* UIntToString(uint32_t value, char* out);

// -1, 0 or 1 by the first differing 16-bit unit (unsigned) within n units; a terminator both texts
// share ends the comparison as equal.
int UTF16_Compare(const char16_t* a, const char16_t* b, int64_t n);
// A new 8-bit text made of the low byte of each unit; null for null.
char* WideToNarrow(const char16_t* text);

// The variable's value as a new UTF-8 text, or null when it is not set.
char* Env_GetVariable(const char* name);

// A new text holding the path up to its last '\' or '/' (including it when withSeparator), or ""
// when there is none or the result would be empty.
char* Path_GetDirectory(const char* path, bool withSeparator);

// The smallest power of two not below n; 1 for 0, and 0 when it does not fit (n > 2^31).
uint32_t NextPow2(uint32_t n);
