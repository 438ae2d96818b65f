#include "runtime/conversions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/crc32.h"
#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/instance_hooks.h"
#include "runtime/number_parse.h"
#include "runtime/object_base.h"
#include "runtime/string_record.h"

namespace {

int32_t Low32(const RValue* v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v->v64));
}

// The text of a string value, or null for a null record or text.
const char* TextOf(const RValue* v) {
    return v->pString ? v->pString->text : nullptr;
}

bool IsMethodObject(const BRObjectBase* object) {
    return object && object->m_objectKind == OBJECT_KIND_SCRIPTREF;
}

} // namespace

BRObjectBase* RValue_AsInstance(const RValue* v) {
    if ((v->kind & KIND_MASK) != VALUE_OBJECT || !v->pObj) return nullptr;
    if (v->pObj->m_objectKind != OBJECT_KIND_INSTANCE) return nullptr;
    return v->pObj;
}

const char* RValue_KindName(const RValue* v) {
    switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
        return "number";
    case VALUE_STRING:
        return "string";
    case VALUE_ARRAY:
        return "array";
    case VALUE_PTR:
        return "ptr";
    case VALUE_VEC3:
        return "vec3";
    case VALUE_UNDEFINED:
        return "undefined";
    case VALUE_OBJECT:
        return IsMethodObject(v->pObj) ? "method" : "struct";
    case VALUE_INT32:
        return "int32";
    case VALUE_VEC4:
        return "vec4";
    case VALUE_VEC44:
        return "vec44";
    case VALUE_INT64:
        return "int64";
    case VALUE_ACCESSOR:
        return "accessor";
    case VALUE_NULL:
        return "null";
    case VALUE_BOOL:
        return "bool";
    case VALUE_ITERATOR:
        return "iterator";
    case VALUE_REF:
        return "ref";
    default:
        return "unknown";
    }
}

bool RValue_ToBool(const RValue* v) {
    switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return v->val > 0.5;
    case VALUE_STRING: {
        const char* text = TextOf(v);
        if (!text) return false;
        bool result;
        if (String_ToBool(text, &result)) return result;
        ReportRuntimeError("unable to convert string \"%s\" to bool", text);
        return false;
    }
    case VALUE_ARRAY:
        ReportRuntimeError("bool argument is array");
        return false;
    case VALUE_PTR:
    case VALUE_OBJECT:
        return v->ptr != nullptr;
    case VALUE_INT32:
    case VALUE_REF:
        return Low32(v) > 0;
    case VALUE_INT64:
        return v->v64 > 0;
    case VALUE_UNDEFINED:
        return false;
    case VALUE_UNSET:
        ReportRuntimeError("bool argument is unset");
        return false;
    default:
        ReportRuntimeError("bool argument incorrect type %d", static_cast<int>(v->kind & KIND_MASK));
        return false;
    }
}

int32_t RValue_ToInt32(const RValue* v) {
    uint32_t kind = v->kind & KIND_MASK;
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Real_TruncToInt32(v->val);
    case VALUE_STRING: {
        const char* text = TextOf(v);
        if (!text) return 0;
        int32_t result;
        if (!String_ToInt32(text, &result))
            ReportRuntimeError("unable to convert string \"%s\" to integer", text);
        return result;
    }
    case VALUE_ARRAY:
        ReportRuntimeError("I32 argument is array");
        return 0;
    case VALUE_PTR:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
        return Low32(v);
    case VALUE_UNDEFINED:
        ReportRuntimeError("I32 argument is undefined");
        return 0;
    case VALUE_OBJECT:
        if (BRObjectBase* instance = RValue_AsInstance(v)) return Instance_IdOf(instance);
        break;
    case VALUE_UNSET:
        ReportRuntimeError("I32 argument is unset");
        return 0;
    default:
        break;
    }
    ReportRuntimeError("I32 argument incorrect type %d", static_cast<int>(kind));
    return 0;
}

int64_t RValue_ToInt64(const RValue* v) {
    uint32_t kind = v->kind & KIND_MASK;
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        double d = v->val;
        if (std::isnan(d)) return 0;
        if (d == std::numeric_limits<double>::infinity()) return INT64_MAX;
        return Real_TruncToInt64(d); // -infinity gives the smallest integer
    }
    case VALUE_STRING: {
        const char* text = TextOf(v);
        if (!text) return 0;
        int64_t result;
        if (!String_ToInt64(text, &result))
            ReportRuntimeError("unable to convert string \"%s\" to int64", text);
        return result;
    }
    case VALUE_ARRAY:
        ReportRuntimeError("INT64 argument is array");
        return 0;
    case VALUE_PTR:
    case VALUE_INT64:
        return v->v64;
    case VALUE_INT32:
    case VALUE_REF:
        return Low32(v);
    case VALUE_UNDEFINED:
        ReportRuntimeError("I64 argument is undefined");
        return 0;
    case VALUE_OBJECT:
        if (BRObjectBase* instance = RValue_AsInstance(v)) return Instance_IdOf(instance);
        break;
    case VALUE_UNSET:
        ReportRuntimeError("I64 argument is unset");
        return 0;
    default:
        break;
    }
    ReportRuntimeError("I64 argument incorrect type %d", static_cast<int>(kind));
    return 0;
}

double RValue_ToReal(const RValue* v) {
    switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return v->val;
    case VALUE_STRING: {
        const char* text = TextOf(v);
        if (!text) return 0.0;
        double result;
        if (!String_ToNumber(text, &result))
            ReportRuntimeError("unable to convert string \"%s\" to number", text);
        return result;
    }
    case VALUE_INT32:
    case VALUE_REF:
        return Low32(v);
    case VALUE_INT64:
        return static_cast<double>(v->v64);
    case VALUE_OBJECT:
        if (BRObjectBase* instance = RValue_AsInstance(v)) return Instance_IdOf(instance);
        break;
    case VALUE_UNSET:
        ReportRuntimeError("REAL argument is unset");
        return 0.0;
    default:
        break;
    }
    ReportRuntimeError("REAL argument incorrect type %s", RValue_KindName(v));
    return 0.0;
}

intptr_t RValue_ToPtr(const RValue* v) {
    uint32_t kind = v->kind & KIND_MASK;
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return static_cast<intptr_t>(Real_TruncToInt64(v->val));
    case VALUE_STRING: {
        const char* text = TextOf(v);
        if (!text) return 0;
        return static_cast<intptr_t>(strtoull(text, nullptr, 16)); // takes an optional "0x"
    }
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_INT64:
        return static_cast<intptr_t>(v->v64);
    case VALUE_INT32:
    case VALUE_REF:
        return Low32(v);
    case VALUE_UNDEFINED:
        ReportRuntimeError("PTR argument is undefined");
        return 0;
    case VALUE_UNSET:
        ReportRuntimeError("PTR argument is unset");
        return 0;
    default:
        ReportRuntimeError("PTR argument incorrect type %d", static_cast<int>(kind));
        return 0;
    }
}

uint64_t RValue_ToHash(const RValue* v) {
    switch (v->kind & KIND_MASK) {
    case VALUE_STRING:
        return v->pString ? Crc32String(v->pString->text) : 0;
    case VALUE_UNDEFINED:
        return 1;
    case VALUE_INT32:
        return static_cast<uint64_t>(static_cast<int64_t>(v->v32));
    case VALUE_UNSET:
        ReportRuntimeError("HASH argument is unset");
        return static_cast<uint64_t>(v->v64);
    default:
        return static_cast<uint64_t>(v->v64);
    }
}

uint32_t RValue_ToHash32(const RValue* v) {
    switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
        return static_cast<uint32_t>(Real_TruncToInt32(v->val));
    case VALUE_STRING:
        return v->pString ? Crc32String(v->pString->text) : 0;
    case VALUE_ARRAY:
        return v->pArray ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v->pArray->items)) : 0;
    case VALUE_UNDEFINED:
        return 1;
    case VALUE_UNSET:
        ReportRuntimeError("HASH argument is unset");
        return static_cast<uint32_t>(v->v64);
    default:
        return static_cast<uint32_t>(v->v64);
    }
}
