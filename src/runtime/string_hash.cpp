#include "runtime/string_hash.h"

#include <cstring>

#include "base/murmur_hash.h"

uint32_t HashString(const char* text) {
    if (!text) return MurmurHash3(nullptr, 0, 0);
    return MurmurHash3(text, static_cast<int32_t>(strlen(text)), 0);
}

bool StringEquals(const char* a, const char* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return strcmp(a, b) == 0;
}
