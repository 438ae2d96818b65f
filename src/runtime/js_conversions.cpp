#include "runtime/js_conversions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/calls.h"
#include "runtime/error_report.h"
#include "runtime/instance_hooks.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/script_ref.h"
#include "runtime/string_record.h"

namespace {

uint32_t KindOf(const RValue* v) {
    return v->kind & KIND_MASK;
}

bool IsPrimitiveKind(uint32_t kind) {
    switch (kind) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_REF:
        return true;
    default:
        return false;
    }
}

struct HeldValue : RValue {
    HeldValue() {
        RValue_InitUnset(this);
        flags = 0;
    }
    ~HeldValue() { RValue_ReleaseNoexcept(this); }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One UTF-8 code point at p (advanced past it); an invalid byte reads as itself.
uint32_t NextCodePoint(const char*& p) {
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    uint32_t c = s[0];
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0x80 && c < 0xC0) extra = 0;
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            p += 1;
            return c;
        }
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    p += 1 + extra;
    return cp;
}

const char* SkipSpace(const char* p) {
    while (*p) {
        const char* next = p;
        if (!Unicode_IsNumberSpace(NextCodePoint(next))) break;
        p = next;
    }
    return p;
}

bool StartsWith(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The number conversion of a text.
void TextToNumber(RValue* result, const char* text, bool allowInt64) {
    if (!text || !*text) {
        RValue_InitReal(result, 0.0);
        return;
    }
    const char* p = SkipSpace(text);
    if (!*p) {
        RValue_InitReal(result, 0.0);
        return;
    }
    auto finish = [&](const char* end, double value) {
        RValue_InitReal(result, *SkipSpace(end) ? kNaN : value);
    };
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        const char* q = p + 2;
        uint64_t n = 0;
        while (HexDigit(*q) >= 0) n = (n << 4) | static_cast<uint64_t>(HexDigit(*q++));
        if (q == p + 2 || *SkipSpace(q)) {
            RValue_InitReal(result, kNaN);
            return;
        }
        const auto value = static_cast<int64_t>(n);
        if (allowInt64 || value > INT32_MAX)
            RValue_InitInt64(result, value);
        else
            RValue_InitReal(result, static_cast<double>(value));
        return;
    }
    const double infinity = std::numeric_limits<double>::infinity();
    if (StartsWith(p, "+Infinity")) return finish(p + 9, infinity);
    if (StartsWith(p, "-Infinity")) return finish(p + 9, -infinity);
    if (StartsWith(p, "Infinity")) return finish(p + 8, infinity);
    const bool negative = *p == '-';
    const char* digits = (*p == '-' || *p == '+') ? p + 1 : p;
    if (*digits != '.' && (*digits < '0' || *digits > '9')) {
        RValue_InitReal(result, kNaN);
        return;
    }
    // The longest decimal floating-point text: digits, an optional fraction, an optional exponent.
    const char* q = digits;
    bool any = false;
    while (*q >= '0' && *q <= '9') ++q, any = true;
    if (*q == '.') {
        ++q;
        while (*q >= '0' && *q <= '9') ++q, any = true;
    }
    if (!any) {
        RValue_InitReal(result, kNaN);
        return;
    }
    if (*q == 'e' || *q == 'E') {
        const char* e = q + 1;
        if (*e == '+' || *e == '-') ++e;
        if (*e >= '0' && *e <= '9') {
            while (*e >= '0' && *e <= '9') ++e;
            q = e;
        }
    }
    if (allowInt64 && !*SkipSpace(q)) {
        // An integer text read for an integer result keeps every digit (no detour through a double).
        const char* d = digits;
        while (*d >= '0' && *d <= '9') ++d;
        int64_t integer = 0;
        if (d == q && std::from_chars(p + (*p == '+' ? 1 : 0), q, integer).ec == std::errc()) {
            RValue_InitInt64(result, integer);
            return;
        }
    }
    double value = 0.0;
    auto parsed = std::from_chars(digits, q, value);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: strtod's infinity or zero (the text is plain decimal).
        std::string decimal(digits, q);
        value = std::strtod(decimal.c_str(), nullptr);
    }
    finish(q, negative ? -value : value);
}

} // namespace

// --- to primitive ------------------------------------------------------------------------------------------

int32_t JS_OrdinaryToPrimitive(RValue* result, BRObjectBase* object, int32_t hint) {
    const bool isDate = object->m_className && strcmp(object->m_className, "Date") == 0;
    const bool both = hint == JS_HINT_STRING || (isDate && hint != 0 && hint != 7 && hint != 10);
    const char* const names[2] = {both ? "toString" : "valueOf", "valueOf"};
    for (int i = 0; i < (both ? 2 : 1); ++i) {
        HeldValue found;
        JS_GetPropertyFromChain(object, &found, names[i]);
        if (KindOf(&found) == VALUE_ACCESSOR) {
            RValue accessor = found; // kind 11 holds no reference
            RValue_InitUndefined(&found);
            Accessor_CallGetter(object, &found, &accessor);
        }
        CScriptRef* method = RValue_AsMethod(&found);
        if (!method) continue;
        BRObjectBase* self = method->IsBound() ? method->m_boundSelf.pObj : object;
        HeldValue answer;
        RValue_InitUndefined(&answer);
        if (Method_CallObject(self, object, &answer, method, 0, nullptr) == 2) return 2;
        if (IsPrimitiveKind(KindOf(&answer))) {
            *result = answer;
            RValue_InitUnset(&answer);
            return 0;
        }
    }
    if (!both) {
        RValue_InitReal(result, kNaN);
        return 0;
    }
    return 1;
}

int32_t F_JS_ToPrimitive(RValue* result, const RValue* value, int32_t hint) {
    const uint32_t kind = KindOf(value);
    if (IsPrimitiveKind(kind) || (kind == VALUE_OBJECT && !value->pObj)) {
        RValue_CopyInit(result, value);
        return 0;
    }
    if (kind == VALUE_OBJECT) return JS_OrdinaryToPrimitive(result, value->pObj, hint);
    ReportRuntimeError("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int>(kind));
    return 1;
}

// --- to number ---------------------------------------------------------------------------------------------

int32_t F_JS_ToNumber(RValue* result, const RValue* value, bool allowInt64) {
    switch (KindOf(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        RValue_InitReal(result, value->val);
        return 0;
    case VALUE_INT32:
        RValue_InitReal(result, value->v32);
        return 0;
    case VALUE_REF:
        RValue_InitReal(result, RValue_RefIndex(*value));
        return 0;
    case VALUE_INT64:
        RValue_InitReal(result, static_cast<double>(value->v64));
        return 0;
    case VALUE_NULL:
    case VALUE_UNDEFINED:
        RValue_InitReal(result, 0.0);
        return 0;
    case VALUE_STRING:
        TextToNumber(result, value->pString ? value->pString->text : nullptr, allowInt64);
        return 0;
    case VALUE_OBJECT: {
        if (!value->pObj) {
            RValue_InitReal(result, 0.0);
            return 0;
        }
        if (value->pObj->m_objectKind == OBJECT_KIND_INSTANCE) {
            RValue_InitReal(result, Instance_IdOf(value->pObj));
            return 0;
        }
        HeldValue primitive;
        const int32_t rc = F_JS_ToPrimitive(&primitive, value, JS_HINT_NUMBER);
        if (rc != 0) return rc;
        if (KindOf(&primitive) == VALUE_OBJECT) {
            RValue_InitReal(result, kNaN);
            return 0;
        }
        return F_JS_ToNumber(result, &primitive, allowInt64);
    }
    default:
        return 0;
    }
}

// --- to text -------------------------------------------------------------------------------------------

int32_t F_JS_ToString(RValue* result, const RValue* value) {
    RValue_InitUnset(result);
    result->flags = 0;
    double number = 0.0;
    switch (KindOf(value)) {
    case VALUE_REAL:
        number = value->val;
        break;
    case VALUE_INT32:
        number = value->v32;
        break;
    case VALUE_INT64:
        number = static_cast<double>(value->v64);
        break;
    case VALUE_REF:
        number = RValue_RefIndex(*value);
        break;
    case VALUE_STRING:
        RValue_CopyInit(result, value);
        result->flags = 0;
        return 0;
    case VALUE_UNDEFINED:
        RValue_SetString(result, "undefined");
        return 0;
    case VALUE_NULL:
        RValue_SetString(result, "null");
        return 0;
    case VALUE_BOOL:
        RValue_SetString(result, value->val != 0.0 ? "true" : "false");
        return 0;
    case VALUE_OBJECT: {
        if (!value->pObj) {
            RValue_SetString(result, "null");
            return 0;
        }
        HeldValue primitive;
        const int32_t rc = F_JS_ToPrimitive(&primitive, value, JS_HINT_STRING);
        if (rc != 0) return rc;
        if (KindOf(&primitive) == VALUE_OBJECT) {
            RValue_SetString(result, "[[unknown]]");
            return 0;
        }
        return F_JS_ToString(result, &primitive);
    }
    default:
        RValue_SetString(result, "[[unknown]]");
        return 0;
    }
    char text[256];
    if (std::isnan(number)) {
        RValue_SetString(result, "NaN");
    } else if (std::isinf(number)) {
        RValue_SetString(result, number < 0 ? "-Infinity" : "Infinity");
    } else if (number == 0.0) {
        RValue_SetString(result, "0");
    } else {
        RValue_SetString(result, Number_ToShortestText(text, number, 0, sizeof text) ? text : "NaN");
    }
    return 0;
}

// --- shortest text of a double ---------------------------------------------------------------------------

bool Number_ToShortestText(char* buffer, double value, int32_t digits, size_t size) {
    if (size < static_cast<size_t>(digits > 0 ? digits : 0) + 10) return false;
    auto put = [&](const char* text) {
        if (strlen(text) + 1 > size) return false;
        memcpy(buffer, text, strlen(text) + 1);
        return true;
    };
    if (std::isnan(value)) return put("NaN");
    if (std::isinf(value)) return put(value < 0 ? "-Infinity" : "Infinity");
    if (value == 0.0) return put(std::signbit(value) ? "-0" : "0");

    // Scientific digits: "-d.ddde+x"; the shortest round trip, or `digits` significant digits.
    char sci[64];
    std::to_chars_result r = digits > 0 ? std::to_chars(sci, sci + sizeof sci - 1, std::fabs(value),
                                                        std::chars_format::scientific, digits - 1)
                                        : std::to_chars(sci, sci + sizeof sci - 1, std::fabs(value),
                                                        std::chars_format::scientific);
    *r.ptr = '\0';
    char mantissa[64];
    int n = 0;
    const char* p = sci;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.') mantissa[n++] = *p;
    }
    const int exponent = *p == 'e' ? atoi(p + 1) : 0;
    while (n > 1 && mantissa[n - 1] == '0') --n; // correctly rounded digits carry no trailing zeros
    mantissa[n] = '\0';
    const int k = exponent + 1; // the value is 0.d1d2... x 10^k

    char text[400];
    int at = 0;
    if (value < 0) text[at++] = '-';
    if (k < -5 || k > n + 20) {
        text[at++] = mantissa[0];
        if (n > 1) {
            text[at++] = '.';
            memcpy(text + at, mantissa + 1, static_cast<size_t>(n - 1));
            at += n - 1;
        }
        at += snprintf(text + at, sizeof text - static_cast<size_t>(at), "e%c%d", k - 1 < 0 ? '-' : '+',
                       std::abs(k - 1));
    } else if (k >= 1) {
        for (int i = 0; i < n || i < k; ++i) {
            if (i == k) text[at++] = '.';
            text[at++] = i < n ? mantissa[i] : '0';
        }
    } else {
        text[at++] = '0';
        text[at++] = '.';
        for (int i = 0; i < -k; ++i) text[at++] = '0';
        memcpy(text + at, mantissa, static_cast<size_t>(n));
        at += n;
    }
    text[at] = '\0';
    return put(text);
}
