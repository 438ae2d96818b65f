#include "runtime/number_parse.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "runtime/error_report.h"

bool g_StrictNumberParsing = true;

namespace {

// The digit's value in `base`, or -1. Hexadecimal letters are upper case only in the groups that
// follow an underscore; the first group accepts either case.
int DigitValue(char c, int base, bool upperOnly) {
    if (c >= '0' && c <= '9') {
        int d = c - '0';
        return d < base ? d : -1;
    }
    if (base != 16) return -1;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (!upperOnly && c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct Parsed {
    uint64_t value = 0; // wraps modulo 2^64; narrower results take the low bits
    bool any = false;   // at least one digit
    const char* end = nullptr;
};

// Digit groups separated by runs of '_'. Each group extends the value as value x base^digits +
// group, which is the same as accumulating its digits one by one. A run of underscores is consumed
// even when no group follows it.
Parsed ParseGroups(const char* p, int base) {
    Parsed parsed;
    int d;
    while ((d = DigitValue(*p, base, false)) >= 0) {
        parsed.value = parsed.value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        parsed.any = true;
        ++p;
    }
    if (parsed.any) {
        while (*p == '_') {
            while (*p == '_') ++p;
            while ((d = DigitValue(*p, base, true)) >= 0) {
                parsed.value = parsed.value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
                ++p;
            }
        }
    }
    parsed.end = p;
    return parsed;
}

// "0b" or "0x" at p: the base, and p moved past the prefix; else 10.
int TakePrefix(const char** p) {
    if ((*p)[0] != '0') return 10;
    if ((*p)[1] == 'b') {
        *p += 2;
        return 2;
    }
    if ((*p)[1] == 'x') {
        *p += 2;
        return 16;
    }
    return 10;
}

// The integer parsers: an optional sign, then a prefix or decimal digit groups.
Parsed ParseInteger(const char* text) {
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int base = TakePrefix(&p);
    Parsed parsed = ParseGroups(p, base);
    if (negative) parsed.value = 0 - parsed.value;
    return parsed;
}

} // namespace

bool String_ToNumber(const char* text, double* out) {
    *out = 0.0;
    if (!text) return false;
    const char* p = text;
    int base = TakePrefix(&p);
    if (base != 10) {
        Parsed parsed = ParseGroups(p, base);
        if (!parsed.any) return false;
        *out = static_cast<double>(static_cast<int64_t>(parsed.value));
        return !(g_StrictNumberParsing && *parsed.end != '\0');
    }
    char* end = nullptr;
    double value = strtod(text, &end);
    if (end == text) {
        if (strncmp(text, "ref ", 4) != 0) return false;
        value = strtod(text + 4, &end);
        if (end == text + 4) return false;
    }
    *out = value;
    return !(g_StrictNumberParsing && *end != '\0');
}

bool String_ToInt32(const char* text, int32_t* out) {
    *out = 0;
    if (!text) return false;
    Parsed parsed = ParseInteger(text);
    *out = static_cast<int32_t>(static_cast<uint32_t>(parsed.value));
    return parsed.any && *parsed.end == '\0';
}

bool String_ToInt64(const char* text, int64_t* out) {
    *out = 0;
    if (!text) return false;
    Parsed parsed = ParseInteger(text);
    *out = static_cast<int64_t>(parsed.value);
    if (!parsed.any) return false;
    return !(g_StrictNumberParsing && *parsed.end != '\0');
}

bool String_ToBool(const char* text, bool* out) {
    *out = false;
    double number;
    if (String_ToNumber(text, &number)) {
        *out = number > 0.5;
        return true;
    }
    if (!text) return false;
    if (strcasecmp(text, "true") == 0) {
        *out = true;
        return true;
    }
    return strcasecmp(text, "false") == 0;
}

double String_ToRealChecked(const char* text, bool report, bool* failed) {
    if (!text) text = "";
    double out = 0.0;
    *failed = !String_ToNumber(text, &out);
    if (*failed && report) ReportRuntimeError("unable to convert string \"%s\" to float", text);
    return out;
}

int64_t String_ToInt64Checked(const char* text, bool report, bool* failed) {
    if (!text) text = "";
    int64_t out = 0;
    *failed = !String_ToInt64(text, &out);
    if (*failed && report) ReportRuntimeError("unable to convert string \"%s\" to int64", text);
    return out;
}

bool String_ToBoolChecked(const char* text, bool report, bool* failed) {
    if (!text) text = "";
    bool out = false;
    *failed = !String_ToBool(text, &out);
    if (*failed && report) ReportRuntimeError("unable to convert string \"%s\" to bool", text);
    return !*failed && out;
}
