// The hash and equality of every string-keyed table of the runner (variable and built-in variable
// names, tags, effect types): tables must hash a name the same way for lookups to succeed.
#pragma once

#include <cstdint>

// 32-bit MurmurHash3 (x86 variant, seed 0) of the bytes before the terminating NUL; null hashes as
// the empty string, whose hash is 0.
uint32_t HashString(const char* text);
// Byte equality up to and including the first NUL; case-sensitive, no locale. Null equals only null.
bool StringEquals(const char* a, const char* b);
