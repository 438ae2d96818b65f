// The value operations on one item: neg and not (in place) and conv (from the first type to the
// second), with the fast int32-to-number conversion.
//
// A variable operand is classified by its kind first; conv's table converts every source type
// (double, float, int32, int64, bool, string, pointer) to every target type (the same and variable)
// but a pointer to int64. A consumed string is released; one whose reference passes on is not.
#include <cmath>

#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/value_operands.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/number_parse.h"

using namespace vm_values;

// conv.i.v: the int32 on top becomes a 16-byte number.
VM_HANDLER(VM_ConvIntToVarFast) {
    const int32_t v = VM_LoadAs<int32_t>(sp);
    RValue number;
    RValue_InitReal(&number, v);
    number.flags = 0;
    sp -= 12;
    VM_Store(sp, number);
    return sp;
}

namespace {

// A string on top, a plain string item or a string value (`type`), becomes a 16-byte number:
// `change` of the text's value (the record is released; a failed parse is reported with
// `failText`, runtime error first when `runtimeError`).
template <typename Change>
uint8_t* StringItemToNumber(uint8_t* sp, uint32_t type, VMFrame* f, bool runtimeError, const char* failText,
                            Change change) {
    Operand o;
    Take(&o, type, sp);
    if (type == VM_TYPE_STRING)
        VM_StoreAs<RefCountedString*>(sp, nullptr);
    else
        VM_StoreUndefined(sp);
    bool failed = false;
    const double d = String_ToRealChecked(TextOf(o.s), runtimeError, &failed);
    if (failed) VM_ReportError(f, "%s", failText);
    RValue v;
    RValue_InitReal(&v, change(d));
    v.flags = 0;
    sp += VM_TypeWidth(type) - 16;
    VM_Store(sp, v);
    return sp;
}

} // namespace

VM_HANDLER(VM_DoNeg) {
    constexpr const char* kStringText = "DoNeg :: Execution Engine - Cannot operate on string type";
    const auto negate = [](double d) { return -d; };
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE:
        VM_StoreAs<double>(sp, -VM_LoadAs<double>(sp));
        return sp;
    case VM_TYPE_FLOAT:
        VM_StoreAs<float>(sp, -VM_LoadAs<float>(sp));
        return sp;
    case VM_TYPE_INT32:
    case VM_TYPE_BOOL:
        VM_StoreAs<int32_t>(sp,
                            Wrap32(0 - static_cast<uint64_t>(static_cast<uint32_t>(VM_LoadAs<int32_t>(sp)))));
        return sp;
    case VM_TYPE_INT64:
        VM_StoreAs<int64_t>(sp, Sub64(0, VM_LoadAs<int64_t>(sp)));
        return sp;
    case VM_TYPE_STRING:
        return StringItemToNumber(sp, VM_TYPE_STRING, frame, true, kStringText, negate);
    case VM_TYPE_VARIABLE:
        break;
    default:
        return sp; // other types are left alone
    }
    RValue v = VM_Load(sp);
    switch (v.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        v.val = -v.val; // the kind stays
        break;
    case VALUE_INT32:
        v.v32 = Wrap32(0 - static_cast<uint64_t>(static_cast<uint32_t>(v.v32)));
        break;
    case VALUE_INT64:
        v.v64 = Sub64(0, v.v64);
        break;
    case VALUE_STRING:
        return StringItemToNumber(sp, VM_TYPE_VARIABLE, frame, true, kStringText, negate);
    case VALUE_ARRAY:
        VM_ReportError(frame, "DoNeg :1: illegal array use");
        return sp;
    case VALUE_PTR:
        VM_ReportError(frame, "DoNeg :1: illegal pointer use");
        return sp;
    case VALUE_UNDEFINED:
        VM_ReportError(frame, "DoNeg :1: undefined value");
        return sp;
    case VALUE_REF:
        VM_ReportError(frame, "DoNeg :1: illegal reference use");
        return sp;
    default:
        VM_ReportError(frame, "DoNeg :1: Malformed variable");
        return sp;
    }
    VM_Store(sp, v);
    return sp;
}

VM_HANDLER(VM_DoNot) {
    constexpr const char* kStringText = "DoNot :: Execution Engine - Cannot operate on string type";
    const auto complement = [](double d) { return static_cast<double>(~Real_TruncToInt64(d)); };
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE:
        VM_StoreAs<double>(sp, complement(VM_LoadAs<double>(sp)));
        return sp;
    case VM_TYPE_FLOAT:
        VM_StoreAs<float>(sp, static_cast<float>(~Real_TruncToInt32(VM_LoadAs<float>(sp))));
        return sp;
    case VM_TYPE_INT32:
        VM_StoreAs<int32_t>(sp, ~VM_LoadAs<int32_t>(sp));
        return sp;
    case VM_TYPE_INT64:
        VM_StoreAs<int64_t>(sp, ~VM_LoadAs<int64_t>(sp));
        return sp;
    case VM_TYPE_BOOL:
        VM_StoreAs<int32_t>(sp, VM_LoadAs<int32_t>(sp) == 0 ? 1 : 0);
        return sp;
    case VM_TYPE_STRING:
        return StringItemToNumber(sp, VM_TYPE_STRING, frame, false, kStringText, complement);
    case VM_TYPE_VARIABLE:
        break;
    default:
        return sp;
    }
    RValue v = VM_Load(sp);
    switch (v.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        v.val = complement(v.val); // the kind stays
        break;
    case VALUE_INT32:
        v.v32 = ~v.v32;
        break;
    case VALUE_INT64:
        v.v64 = ~v.v64;
        break;
    case VALUE_STRING:
        return StringItemToNumber(sp, VM_TYPE_VARIABLE, frame, false, kStringText, complement);
    case VALUE_ARRAY:
        VM_ReportError(frame, "DoNot :: illegal array use");
        return sp;
    default:
        VM_ReportError(frame, "DoNot :: Malformed variable");
        return sp;
    }
    VM_Store(sp, v);
    return sp;
}

VM_HANDLER(VM_DoConv) {
    const uint32_t from = VM_FirstType(word), to = VM_SecondType(word);
    Operand s;
    if (from == VM_TYPE_VARIABLE) {
        const RValue v = VM_Load(sp);
        if ((v.kind & KIND_MASK) == VALUE_UNSET) {
            VM_ReportError(frame, "DoConv :1: Could not find variable");
            return sp;
        }
    }
    Take(&s, from, sp);
    uint8_t* base = sp + VM_TypeWidth(from);
    if (s.cls == CLS_OTHER && !s.variable) {
        VM_ReportError(frame, "DoConv :: Execution Error");
        return base;
    }
    if (s.variable) {
        switch (s.cls) {
        case CLS_ARRAY:
            VM_ReportError(frame, "DoConv :1: illegal array use");
            return base;
        case CLS_UNDEFINED:
        case CLS_NULL:
            if (to != VM_TYPE_BOOL) {
                VM_ReportError(frame, "DoConv :1: illegal undefined/null use");
                return base;
            }
            base -= 4;
            VM_StoreAs<int32_t>(base, 0);
            return base;
        case CLS_OTHER:
            VM_ReportError(frame, "DoConv :1: Malformed variable");
            return base;
        default:
            break;
        }
    }

    Result r;
    bool asValue = false;
    bool failed = false;
    const uint8_t c = s.cls; // double, float, int32, int64, bool, string or pointer
    switch (to) {
    case VM_TYPE_DOUBLE:
        r.type = RES_DOUBLE;
        switch (c) {
        case CLS_FLOAT:
            r.d = static_cast<double>(Real_TruncToInt64(s.d));
            break;
        case CLS_STRING:
            r.d = String_ToRealChecked(TextOf(s.s), true, &failed);
            break;
        case CLS_POINTER:
            r.d = static_cast<double>(static_cast<uint64_t>(s.i));
            break;
        default:
            r.d = AsDouble(s);
            break;
        }
        return Push(base, r, false);
    case VM_TYPE_FLOAT: {
        float value;
        switch (c) {
        case CLS_STRING:
            value = static_cast<float>(String_ToRealChecked(TextOf(s.s), false, &failed));
            break;
        case CLS_POINTER:
            value = static_cast<float>(static_cast<uint64_t>(s.i));
            break;
        default:
            value = static_cast<float>(AsDouble(s));
            break;
        }
        base -= 4;
        VM_StoreAs<float>(base, value);
        return base;
    }
    case VM_TYPE_INT32:
        r.type = RES_INT32;
        switch (c) {
        case CLS_DOUBLE:
        case CLS_FLOAT:
            r.i = Real_TruncToInt32(s.d);
            break;
        case CLS_STRING:
            r.i = Wrap32(static_cast<uint64_t>(String_ToInt64Checked(TextOf(s.s), true, &failed)));
            break;
        default:
            r.i = Wrap32(static_cast<uint64_t>(s.i));
            break;
        }
        return Push(base, r, false);
    case VM_TYPE_INT64:
        r.type = RES_INT64;
        switch (c) {
        case CLS_DOUBLE:
        case CLS_FLOAT:
            r.i = Real_TruncToInt64(s.d);
            break;
        case CLS_STRING:
            r.i = String_ToInt64Checked(TextOf(s.s), false, &failed);
            break;
        case CLS_POINTER:
            VM_ReportError(frame, "DoConv :: Execution Error");
            return base;
        default:
            r.i = s.i;
            break;
        }
        return Push(base, r, false);
    case VM_TYPE_BOOL:
        r.type = RES_BOOL;
        switch (c) {
        case CLS_DOUBLE:
        case CLS_FLOAT:
            r.i = s.d > 0.5;
            break;
        case CLS_STRING:
            r.i = String_ToBoolChecked(TextOf(s.s), true, &failed);
            break;
        case CLS_BOOL:
        case CLS_POINTER:
            r.i = s.i != 0;
            break;
        default:
            r.i = s.i > 0;
            break;
        }
        return Push(base, r, false);
    case VM_TYPE_VARIABLE:
        asValue = true;
        switch (c) {
        case CLS_INT64:
        case CLS_POINTER:
            r.type = RES_INT64;
            r.i = s.i;
            break;
        case CLS_BOOL:
            r.type = RES_BOOL;
            r.i = s.i;
            break;
        case CLS_STRING:
            r.type = RES_STRING;
            r.s = s.s; // the record's reference passes
            s.Disown();
            break;
        default:
            r.type = RES_DOUBLE;
            r.d = AsDouble(s);
            break;
        }
        return Push(base, r, asValue);
    case VM_TYPE_STRING:
        r.type = RES_STRING;
        switch (c) {
        case CLS_DOUBLE:
        case CLS_FLOAT:
            r.s = Format("%g", s.d);
            break;
        case CLS_INT32:
            r.s = Format("%d", static_cast<int32_t>(s.i));
            break;
        case CLS_BOOL:
            r.s = Format("%s", s.i ? "true" : "false");
            break;
        case CLS_STRING:
            r.s = s.s; // a copy of the pointer: the reference passes
            s.Disown();
            break;
        default:
            r.s = Format("%lld", static_cast<long long>(s.i));
            break;
        }
        return Push(base, r, false);
    default:
        VM_ReportError(frame, "DoConv :: Execution Error");
        return base;
    }
}
