// Stand-ins for the value conversions, enough for the operator tests; the real ones replace this
// file when the conversions are merged.
#include <cmath>
#include <cstdint>

#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/number_parse.h"
#include "runtime/string_record.h"

namespace {
const char* TextOrNull(const RValue* v) { return v->pString ? v->pString->text : nullptr; }
}  // namespace

const char* RValue_KindName(const RValue* v) {
    switch (v->kind & KIND_MASK) {
    case VALUE_REAL: return "number";
    case VALUE_STRING: return "string";
    case VALUE_ARRAY: return "array";
    case VALUE_PTR: return "ptr";
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_OBJECT: return "struct";
    case VALUE_INT32: return "int32";
    case VALUE_INT64: return "int64";
    case VALUE_BOOL: return "bool";
    case VALUE_REF: return "ref";
    default: return "unknown";
    }
}

bool RValue_ToBool(const RValue* v) {
    switch (v->kind & KIND_MASK) {
    case VALUE_REAL: case VALUE_BOOL: return v->val > 0.5;
    case VALUE_INT32: return v->v32 > 0;
    case VALUE_INT64: return v->v64 > 0;
    default: return false;
    }
}

double RValue_ToReal(const RValue* v) {
    switch (v->kind & KIND_MASK) {
    case VALUE_REAL: case VALUE_BOOL: return v->val;
    case VALUE_INT32: case VALUE_REF: return static_cast<int32_t>(v->v64 & 0xFFFFFFFF);
    case VALUE_INT64: return static_cast<double>(v->v64);
    case VALUE_STRING: {
        const char* text = TextOrNull(v);
        double out = 0;
        if (text && !String_ToNumber(text, &out)) ReportRuntimeError("unable to convert string \"%s\" to number", text);
        return out;
    }
    default:
        ReportRuntimeError("REAL argument incorrect type %s", RValue_KindName(v));
        return 0;
    }
}

int32_t RValue_ToInt32(const RValue* v) {
    switch (v->kind & KIND_MASK) {
    case VALUE_REAL: case VALUE_BOOL: {
        double d = std::trunc(v->val);
        return (d >= -2147483648.0 && d <= 2147483647.0) ? static_cast<int32_t>(d) : INT32_MIN;
    }
    case VALUE_PTR: case VALUE_INT32: case VALUE_INT64: case VALUE_REF:
        return static_cast<int32_t>(static_cast<uint32_t>(v->v64));
    case VALUE_STRING: {
        const char* text = TextOrNull(v);
        int32_t out = 0;
        if (text && !String_ToInt32(text, &out)) ReportRuntimeError("unable to convert string \"%s\" to integer", text);
        return out;
    }
    default:
        ReportRuntimeError("I32 argument incorrect type %d", static_cast<int>(v->kind & KIND_MASK));
        return 0;
    }
}

int64_t RValue_ToInt64(const RValue* v) {
    switch (v->kind & KIND_MASK) {
    case VALUE_REAL: case VALUE_BOOL: {
        double d = v->val;
        if (d != d) return 0;
        if (d >= 9223372036854775807.0) return INT64_MAX;
        if (d <= -9223372036854775808.0) return INT64_MIN;
        return static_cast<int64_t>(d);
    }
    case VALUE_PTR: case VALUE_INT64: return v->v64;
    case VALUE_INT32: case VALUE_REF: return static_cast<int32_t>(v->v64 & 0xFFFFFFFF);
    case VALUE_STRING: {
        const char* text = TextOrNull(v);
        int64_t out = 0;
        if (text && !String_ToInt64(text, &out)) ReportRuntimeError("unable to convert string \"%s\" to int64", text);
        return out;
    }
    default:
        ReportRuntimeError("I64 argument incorrect type %d", static_cast<int>(v->kind & KIND_MASK));
        return 0;
    }
}

int64_t RValue_ToPtr(const RValue* v) { return RValue_ToInt64(v); }
