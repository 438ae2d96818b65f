#include "runtime/arguments.h"

#include <cstring>
#include <limits>

#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/instance_hooks.h"
#include "runtime/js_conversions.h"
#include "runtime/js_object.h"
#include "runtime/method.h"
#include "runtime/nursery.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/string_record.h"
#include "runtime/text_form.h"

const BuiltinFunctionRecord* CurrentBuiltin = nullptr;

const char* BuiltinFunction_GetName() {
    return CurrentBuiltin && CurrentBuiltin->name ? CurrentBuiltin->name : "Unknown Function";
}

namespace {

void ReportArgType(int i, const RValue* v, const char* expecting) {
    ReportRuntimeError("%s argument %d incorrect type (%s) expecting a %s", BuiltinFunction_GetName(), i + 1,
                       RValue_KindName(v), expecting);
}

uint32_t KindOf(const RValue* v) {
    return v->kind & KIND_MASK;
}
int32_t Low32(const RValue* v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v->v64));
}
int32_t Low32Of64(int64_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(n));
}

const char* StringText(const RValue* v) {
    return v->pString ? v->pString->text : nullptr;
}

// A string whose text begins with a decimal digit; with allowMinus also a text of two or more
// characters that begins with '-' and a digit.
bool IsDigitString(const RValue* v, bool allowMinus) {
    if (KindOf(v) != VALUE_STRING) return false;
    const char* text = StringText(v);
    if (!text) return false;
    if (text[0] >= '0' && text[0] <= '9') return true;
    return allowMinus && text[0] == '-' && text[1] >= '0' && text[1] <= '9';
}

// The number value of a digit string through the script-object number conversion (NaN when the
// text is no number); the int64 reader asks for an integer result.
RValue DigitStringNumber(const RValue* v, bool integerResult) {
    RValue number{};
    RValue_InitReal(&number, std::numeric_limits<double>::quiet_NaN());
    F_JS_ToNumber(&number, v, integerResult);
    return number;
}

} // namespace

bool Arg_GetBool(const RValue* args, int i) {
    const RValue* v = &args[i];
    switch (KindOf(v)) {
    case VALUE_REAL:
        return v->val > 0.5;
    case VALUE_BOOL:
        return v->val != 0.0;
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
    default:
        ReportArgType(i, v, "Boolean (BRGB)");
        return false;
    }
}

float Arg_GetFloat(const RValue* args, int i) {
    const RValue* v = &args[i];
    switch (KindOf(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return static_cast<float>(v->val);
    case VALUE_INT32:
    case VALUE_REF:
        return static_cast<float>(Low32(v));
    case VALUE_INT64:
        return static_cast<float>(v->v64);
    case VALUE_OBJECT:
        if (BRObjectBase* instance = RValue_AsInstance(v)) return static_cast<float>(Instance_IdOf(instance));
        break;
    case VALUE_STRING:
        if (IsDigitString(v, true)) {
            RValue number = DigitStringNumber(v, false);
            return Arg_GetFloat(&number, 0);
        }
        break;
    default:
        break;
    }
    ReportArgType(i, v, "Number (BRGF)");
    return 0.0f;
}

double Arg_GetReal(const RValue* args, int i) {
    const RValue* v = &args[i];
    switch (KindOf(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return v->val;
    case VALUE_INT32:
    case VALUE_REF:
        return Low32(v);
    case VALUE_INT64:
        return static_cast<double>(v->v64);
    case VALUE_STRING:
        if (IsDigitString(v, false)) {
            RValue number = DigitStringNumber(v, false);
            return Arg_GetReal(&number, 0);
        }
        break;
    default:
        break;
    }
    ReportArgType(i, v, "Number (BRGR)");
    return 0.0;
}

int32_t Arg_GetInt32(const RValue* args, int i) {
    const RValue* v = &args[i];
    switch (KindOf(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Low32Of64(Real_TruncToInt64(v->val));
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
        return Low32(v);
    case VALUE_OBJECT:
        if (BRObjectBase* instance = RValue_AsInstance(v)) return Instance_IdOf(instance);
        break;
    case VALUE_STRING:
        if (IsDigitString(v, false)) {
            RValue number = DigitStringNumber(v, false);
            return Arg_GetInt32(&number, 0);
        }
        break;
    default:
        break;
    }
    ReportArgType(i, v, "Number (BRGI32)");
    return 0;
}

uint32_t Arg_GetUInt32(const RValue* args, int i) {
    const RValue* v = &args[i];
    switch (KindOf(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (v->val < 0.0) return static_cast<uint32_t>(Real_TruncToInt32(v->val));
        return static_cast<uint32_t>(Real_TruncToInt64(v->val));
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
        return static_cast<uint32_t>(v->v64);
    case VALUE_OBJECT:
        if (BRObjectBase* instance = RValue_AsInstance(v))
            return static_cast<uint32_t>(Instance_IdOf(instance));
        break;
    case VALUE_STRING:
        if (IsDigitString(v, false)) {
            RValue number = DigitStringNumber(v, false);
            return Arg_GetUInt32(&number, 0);
        }
        break;
    default:
        break;
    }
    ReportArgType(i, v, "Number (BRGU32)");
    return 0;
}

int64_t Arg_GetInt64(const RValue* args, int i) {
    const RValue* v = &args[i];
    switch (KindOf(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Real_TruncToInt64(v->val);
    case VALUE_INT32:
    case VALUE_REF:
        return Low32(v);
    case VALUE_INT64:
        return v->v64;
    case VALUE_OBJECT:
        if (BRObjectBase* instance = RValue_AsInstance(v)) return Instance_IdOf(instance);
        break;
    case VALUE_STRING:
        if (IsDigitString(v, false)) {
            RValue number = DigitStringNumber(v, true);
            return Arg_GetInt64(&number, 0);
        }
        break;
    default:
        break;
    }
    ReportArgType(i, v, "Number");
    return 0;
}

void* Arg_GetPtr(const RValue* args, int i) {
    const RValue* v = &args[i];
    if (KindOf(v) == VALUE_PTR) return v->ptr;
    ReportArgType(i, v, "Pointer");
    return nullptr;
}

intptr_t Arg_GetPtrOrNumber(const RValue* args, int i) {
    const RValue* v = &args[i];
    switch (KindOf(v)) {
    case VALUE_REAL:
        return static_cast<intptr_t>(Real_TruncToInt64(v->val));
    case VALUE_PTR:
    case VALUE_INT64:
        return static_cast<intptr_t>(v->v64);
    case VALUE_INT32:
    case VALUE_REF:
        return Low32(v);
    default:
        ReportArgType(i, v, "Number or Pointer");
        return -1;
    }
}

const char* Arg_GetString(const RValue* args, int i) {
    const RValue* v = &args[i];
    switch (KindOf(v)) {
    case VALUE_STRING: {
        const char* text = StringText(v);
        return text ? text : EmptyText();
    }
    case VALUE_REAL:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
        // The text form grows from a 16-byte area; the area is freed also when a struct's
        // toString raises a script error.
        struct Area {
            char* start = static_cast<char*>(MemMgr_Alloc(16));
            ~Area() { MemMgr_Free(start); }
        } area;
        size_t capacity = area.start ? 16 : 0;
        char* position = area.start;
        RValue_AppendText(&position, &area.start, &capacity, v);
        size_t length = area.start ? static_cast<size_t>(position - area.start) : 0;
        auto* text = static_cast<char*>(Nursery_Alloc(length + 1));
        if (!text) return EmptyText();
        if (length > 0) memcpy(text, area.start, length);
        text[length] = '\0';
        return text;
    }
    default:
        ReportArgType(i, v, "String (BRGS)");
        return EmptyText();
    }
}

RValueArray* Arg_GetArray(const RValue* args, int i, bool refuseImmutable) {
    const RValue* v = &args[i];
    if (KindOf(v) != VALUE_ARRAY) {
        ReportRuntimeError("%s :: argument %d is not an array", BuiltinFunction_GetName(), i);
        return nullptr;
    }
    if (refuseImmutable && v->pArray && (v->pArray->flags & ARRAY_FLAG_IMMUTABLE)) {
        ReportRuntimeError("%s :: argument %d cannot be an immutable array", BuiltinFunction_GetName(), i);
        return nullptr;
    }
    if (v->pArray) Array_NoteWritable(v->pArray); // the built-in may store into it
    return v->pArray;
}

BRObjectBase* Arg_GetStruct(const RValue* args, int i) {
    const RValue* v = &args[i];
    if (KindOf(v) == VALUE_OBJECT && v->pObj) {
        if (v->pObj->m_objectKind != OBJECT_KIND_INSTANCE) return v->pObj;
        ReportRuntimeError("%s argument %d cannot be an instance", BuiltinFunction_GetName(), i + 1);
        return nullptr;
    }
    ReportRuntimeError("%s argument %d incorrect type (%s) needs to be a struct", BuiltinFunction_GetName(),
                       i + 1, RValue_KindName(v));
    return nullptr;
}

const RValue* Arg_GetMethod(const RValue* args, int i, BRObjectBase* self, BRObjectBase* other) {
    const RValue* v = &args[i];
    if (!Value_IsFunction(v)) {
        ReportRuntimeError("%s :: argument %d is neither a method or a function", BuiltinFunction_GetName(),
                           i);
        return nullptr;
    }
    if (KindOf(v) == VALUE_OBJECT) return v;
    auto* method = static_cast<RValue*>(Nursery_Alloc(sizeof(RValue)));
    if (!method) return nullptr;
    RValue_InitUndefined(method);
    method->flags = 0;
    RValue methodArgs[2];
    RValue_InitUndefined(&methodArgs[0]);
    RValue_InitIntAsReal(&methodArgs[1], RValue_ToInt32(v));
    methodArgs[0].flags = methodArgs[1].flags = 0;
    F_Method(*method, self, other, 2, methodArgs);
    return method;
}

int64_t RefArg_Check(const RValue* args, int i, int32_t expectedRefType, bool quiet) {
    const RValue* v = &args[i];
    switch (KindOf(v)) {
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
        if (!quiet) ReportArgType(i, v, RefType_Name(expectedRefType));
        return -1;
    case VALUE_REF: {
        int32_t type = RValue_RefType(*v);
        if (type == expectedRefType) return v->v64;
        if (!quiet) {
            ReportRuntimeError("%s argument %d incorrect type (%s) expecting a %s", BuiltinFunction_GetName(),
                               i + 1, RefType_Name(type), RefType_Name(expectedRefType));
        }
        return -1;
    }
    default:
        return Arg_GetInt32(args, i);
    }
}

int32_t Arg_GetRefIndex(const RValue* args, int i, int32_t expectedRefType, int32_t limit,
                        const void* const* table, bool quiet, bool quietCheck) {
    int32_t index = Low32Of64(RefArg_Check(args, i, expectedRefType, quietCheck));
    if (!quiet && (index < 0 || index >= limit || (table && !table[index]))) {
        ReportRuntimeError("%s argument %d invalid reference to (%s) - requested %d max is %d",
                           BuiltinFunction_GetName(), i + 1, RefType_Name(expectedRefType), index, limit);
    }
    return index;
}

int32_t Arg_GetRefChecked(const RValue* args, int i, int32_t expectedRefType, RefValidator validator,
                          bool quiet, bool quietCheck) {
    int32_t index = Low32Of64(RefArg_Check(args, i, expectedRefType, quietCheck));
    if (!quiet && validator && !validator(index)) {
        ReportRuntimeError("%s argument %d invalid reference to (%s) - requested %d",
                           BuiltinFunction_GetName(), i + 1, RefType_Name(expectedRefType), index);
    }
    return index;
}

BRObjectBase* RequireInstanceContext(BRObjectBase* self) {
    if (self && self->m_objectKind == OBJECT_KIND_INSTANCE) return self;
    ReportRuntimeError("%s() must be called in an instance context", BuiltinFunction_GetName());
    return nullptr;
}
