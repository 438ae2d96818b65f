#include "base/console_printf.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

void ConsolePrintf(const char* format, ...) {
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    vfprintf(stdout, format, args);
    va_end(args);
    fflush(stdout);
}

namespace {
void AppendUtf8(std::string& out, uint32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
} // namespace

void ConsolePrintfW(const wchar_t* format, ...) {
    if (format == nullptr) return;
    // Formatted into wide text first: stdout stays byte-oriented for every other writer.
    wchar_t wide[4096];
    wide[0] = L'\0';
    va_list args;
    va_start(args, format);
    int n = vswprintf(wide, sizeof wide / sizeof wide[0], format, args);
    va_end(args);
    if (n < 0) {
        // Too long for the buffer: vswprintf leaves it unspecified, so print what surely fits.
        wide[sizeof wide / sizeof wide[0] - 1] = L'\0';
        n = static_cast<int>(wcslen(wide));
    }
    std::string utf8;
    utf8.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) AppendUtf8(utf8, static_cast<uint32_t>(wide[i]));
    fwrite(utf8.data(), 1, utf8.size(), stdout);
    fflush(stdout);
}
