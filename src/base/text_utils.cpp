#include "base/text_utils.h"

#include <cstdlib>
#include <cstring>

#include "base/memory_manager.h"

namespace {
char* CopyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}
} // namespace

char* UIntToString(uint32_t value, char* out) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    out[n] = '\0';
    return out;
}

char* IntToString(int32_t value, char* out) {
    if (value >= 0) return UIntToString(static_cast<uint32_t>(value), out);
    out[0] = '-';
    // The magnitude in unsigned arithmetic: -INT32_MIN does not fit in an int32.
    UIntToString(0u - static_cast<uint32_t>(value), out + 1);
    return out;
}

int UTF16_Compare(const char16_t* a, const char16_t* b, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        uint16_t ua = a[i], ub = b[i];
        if (ua != ub) return ua < ub ? -1 : 1;
        if (ua == 0) break;
    }
    return 0;
}

char* WideToNarrow(const char16_t* text) {
    if (text == nullptr) return nullptr;
    size_t length = 0;
    while (text[length] != 0) ++length;
    char* narrow = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    for (size_t i = 0; i < length; ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);
    narrow[length] = '\0';
    return narrow;
}

char* Env_GetVariable(const char* name) {
    if (name == nullptr) return nullptr;
    const char* value = std::getenv(name);
    return value ? CopyText(value, std::strlen(value)) : nullptr;
}

char* Path_GetDirectory(const char* path, bool withSeparator) {
    if (path == nullptr) return CopyText("", 0);
    const char* last = nullptr;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') last = p;
    if (last == nullptr) return CopyText("", 0);
    size_t length = static_cast<size_t>(last - path) + (withSeparator ? 1 : 0);
    return CopyText(path, length);
}

uint32_t NextPow2(uint32_t n) {
    if (n <= 1) return 1;
    --n;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1; // wraps to 0 above 2^31
}
