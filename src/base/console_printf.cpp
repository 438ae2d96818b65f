#include "base/console_printf.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

#include "base/utf8.h"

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
    char bytes[4];
    out.append(bytes, static_cast<size_t>(Utf8_Encode(c, bytes)));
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
