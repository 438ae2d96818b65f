#include "runtime/operators.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/memory_manager.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/number_parse.h"
#include "runtime/string_record.h"
#include "runtime/text_form.h"
#include "runtime/wrapping_int.h"

using namespace wrapping_int;

double g_MathEpsilon = 0.00001;

void Compare_SetEpsilon(double epsilon) {
    if (!(epsilon >= 0.0 && epsilon < 1.0)) return; // NaN is refused too
    g_MathEpsilon = epsilon == 0.0 ? 1e-11 : epsilon;
}

namespace {

// [SECTION] integer and number helpers

inline uint32_t KindOf(const RValue* v) {
    return v->kind & KIND_MASK;
}

// "Number(r)": the payload of a number, else the conversion.
inline double NumberOf(const RValue* r) {
    return r->kind == VALUE_REAL ? r->val : RValue_ToReal(r);
}

// Orders two integers without computing their difference, which could wrap.
template <typename T>
inline int32_t Sign(T l, T r) {
    return l < r ? COMPARE_LESS : (l > r ? COMPARE_GREATER : COMPARE_EQUAL);
}

// The epsilon rule where a NaN difference counts as unequal.
inline int32_t EpsilonRule(double d, double epsilon) {
    if (d <= epsilon && d >= -epsilon) return COMPARE_EQUAL;
    return d < 0 ? COMPARE_LESS : COMPARE_GREATER;
}
// Same, with the NaN of two equal infinities counted as equal.
inline int32_t EpsilonRuleInf(double l, double r, double epsilon) {
    double d = l - r;
    if (d != d && l == r) return COMPARE_EQUAL;
    return EpsilonRule(d, epsilon);
}

// [SECTION] strings

struct TextView {
    const char* text; // null when the value has no record or no text
    uint32_t length;
};
inline TextView TextOf(const RValue* s) {
    if (!s->pString || !s->pString->text) return {nullptr, 0};
    return {s->pString->text, RefString_Length(s->pString)};
}
inline const char* ParseText(const RValue* s) {
    TextView t = TextOf(s);
    return t.text ? t.text : EmptyText();
}

// The checked parses of the comparison (shared with the byte-code machine's).
double ParseRealChecked(const RValue* s, bool report, bool* failed) {
    return String_ToRealChecked(ParseText(s), report, failed);
}
int64_t ParseInt64Checked(const RValue* s, bool report, bool* failed) {
    return String_ToInt64Checked(ParseText(s), report, failed);
}
int32_t ParseBoolChecked(const RValue* s, bool report, bool* failed) {
    return String_ToBoolChecked(ParseText(s), report, failed) ? 1 : 0;
}

// Byte-wise unsigned order; a missing text equals a missing or empty one and is unequal to any other.
int32_t CompareStrings(const RValue* left, const RValue* right) {
    TextView l = TextOf(left), r = TextOf(right);
    if (!l.text || !r.text) return (l.length == 0 && r.length == 0) ? COMPARE_EQUAL : COMPARE_GREATER;
    uint32_t n = l.length < r.length ? l.length : r.length;
    int c = memcmp(l.text, r.text, n);
    if (c != 0) return c < 0 ? COMPARE_LESS : COMPARE_GREATER;
    return Sign(l.length, r.length);
}

// string += string (RefString_Append): the new record is made before the old one is released, so
// `s += s` reads valid text.
void String_Append(RValue* v, const RValue* r) {
    const TextView t = TextOf(r);
    RefString_Append(v, t.text, t.length);
}

[[gnu::cold]] void RaiseStringAdd() {
    ReportRuntimeError("unable to add a number to string");
}
[[gnu::cold]] void RaiseDivideByZero() {
    ReportRuntimeError("divide by zero");
}

// A left operand that is a string, replaced by a number.
inline void SetRealOverString(RValue* v, double d) {
    RValue_Release(v);
    RValue_InitReal(v, d);
}

// [SECTION] result building of the binary forms

// Holds the result under construction; on a raise it is released and the result slot is left
// undefined, so the caller's slot never holds a half-made value.
class ResultBuilder : public RValue {
public:
    explicit ResultBuilder(RValue* result) : result_(result) {
        RValue_InitUndefined(this);
        flags = 0;
    }
    ~ResultBuilder() {
        if (result_) {
            RValue_ReleaseNoexcept(this);
            RValue_InitUndefined(result_);
            result_->flags = 0;
        }
    }
    ResultBuilder(const ResultBuilder&) = delete;
    ResultBuilder& operator=(const ResultBuilder&) = delete;
    void Commit() {
        RValue_CopyBits(result_, this);
        result_ = nullptr;
    }

private:
    RValue* result_;
};

template <typename Op>
inline void FromCopy(RValue* result, const RValue* start, Op op) {
    ResultBuilder built(result);
    RValue_CopyInit(&built, start);
    op(&built);
    built.Commit();
}

inline RValue RealValue(double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = VALUE_REAL;
    return v;
}
inline RValue Int32Value(int32_t i) {
    RValue v;
    RValue_InitInt32(&v, i);
    v.flags = 0;
    return v;
}
inline RValue Int64Value(int64_t i) {
    RValue v;
    RValue_InitInt64(&v, i);
    v.flags = 0;
    return v;
}

} // namespace

// [SECTION] type error

void RValue_OperatorTypeError(const char* op, const RValue* left, const RValue* right) {
    struct OwnedBuffer : TextBuffer {
        ~OwnedBuffer() { TextBuffer_Free(this); }
    } lt, rt;
    TextBuffer_AppendValue(&lt, left);
    TextBuffer_AppendValue(&rt, right);
    ReportRuntimeError("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, lt.data ? lt.data : "",
                       static_cast<int>(KindOf(left)), rt.data ? rt.data : "",
                       static_cast<int>(KindOf(right)));
}

// [SECTION] in-place operators
// Each is one switch on the left kind. A bool left operand becomes a number first.

void RValue_OpAddAssignSlow(RValue* v, const RValue* r) {
    uint32_t rk = KindOf(r);
    switch (KindOf(v)) {
    case VALUE_BOOL:
        v->kind = VALUE_REAL;
        [[fallthrough]];
    case VALUE_REAL:
        v->val += NumberOf(r);
        return;
    case VALUE_STRING:
        if (rk == VALUE_STRING)
            String_Append(v, r);
        else
            RaiseStringAdd();
        return;
    case VALUE_INT32:
        if (rk == VALUE_REAL)
            RValue_InitReal(v, v->v32 + r->val);
        else if (rk == VALUE_INT64)
            RValue_InitInt64(v, Add64(v->v32, r->v64));
        else
            RValue_InitInt32(v, Add32(v->v32, RValue_ToInt32(r)));
        return;
    case VALUE_INT64:
        if (rk == VALUE_REAL)
            RValue_InitReal(v, static_cast<double>(v->v64) + r->val);
        else
            v->v64 = Add64(v->v64, RValue_ToInt64(r));
        return;
    default:
        RValue_OperatorTypeError("+=", v, r);
    }
}

void RValue_OpSubAssignSlow(RValue* v, const RValue* r) {
    uint32_t rk = KindOf(r);
    switch (KindOf(v)) {
    case VALUE_BOOL:
        v->kind = VALUE_REAL;
        [[fallthrough]];
    case VALUE_REAL:
        v->val -= NumberOf(r);
        return;
    case VALUE_STRING: {
        double l = RValue_ToReal(v);
        double d = NumberOf(r);
        SetRealOverString(v, l - d);
        return;
    }
    case VALUE_INT32:
        if (rk == VALUE_REAL)
            RValue_InitReal(v, v->v32 - r->val);
        else if (rk == VALUE_INT64)
            RValue_InitInt64(v, Sub64(v->v32, r->v64));
        else
            RValue_InitInt32(v, Sub32(v->v32, RValue_ToInt32(r)));
        return;
    case VALUE_INT64:
        if (rk == VALUE_REAL)
            RValue_InitReal(v, static_cast<double>(v->v64) - r->val);
        else
            v->v64 = Sub64(v->v64, RValue_ToInt64(r));
        return;
    default:
        RValue_OperatorTypeError("-=", v, r);
    }
}

void RValue_OpMulAssignSlow(RValue* v, const RValue* r) {
    uint32_t rk = KindOf(r);
    uint32_t lk = KindOf(v);
    if (lk == VALUE_BOOL) {
        v->kind = VALUE_REAL;
        lk = VALUE_REAL;
    }
    if (rk == VALUE_STRING && (lk == VALUE_REAL || lk == VALUE_INT32 || lk == VALUE_INT64)) {
        String_Repeat(v, r);
        return;
    }
    switch (lk) {
    case VALUE_REAL:
        v->val *= NumberOf(r);
        return;
    case VALUE_INT32:
        if (rk == VALUE_INT32)
            RValue_InitInt32(v, Mul32(v->v32, r->v32));
        else if (rk == VALUE_INT64)
            RValue_InitInt64(v, Mul64(v->v32, r->v64));
        else
            RValue_InitReal(v, v->v32 * NumberOf(r));
        return;
    case VALUE_INT64:
        if (rk == VALUE_INT32)
            v->v64 = Mul64(v->v64, r->v32);
        else if (rk == VALUE_INT64)
            v->v64 = Mul64(v->v64, r->v64);
        else
            RValue_InitReal(v, static_cast<double>(v->v64) * NumberOf(r));
        return;
    default:
        RValue_OperatorTypeError("*=", v, r);
    }
}

void RValue_OpDivAssignSlow(RValue* v, const RValue* r) {
    uint32_t rk = KindOf(r);
    switch (KindOf(v)) {
    case VALUE_BOOL:
        v->kind = VALUE_REAL;
        [[fallthrough]];
    case VALUE_REAL:
        if (rk == VALUE_PTR)
            RValue_OperatorTypeError("/=", v, r);
        else
            v->val /= NumberOf(r); // floating: a zero divisor gives an infinity or NaN
        return;
    case VALUE_STRING: {
        double l = RValue_ToReal(v);
        double d = NumberOf(r);
        SetRealOverString(v, l / d);
        return;
    }
    case VALUE_INT32:
        if (rk == VALUE_INT32) {
            if (r->v32 == 0) return RaiseDivideByZero();
            RValue_InitInt32(v, Div32(v->v32, r->v32));
        } else if (rk == VALUE_INT64) {
            if (r->v64 == 0) return RaiseDivideByZero();
            RValue_InitInt64(v, Div64(v->v32, r->v64));
        } else {
            RValue_InitReal(v, v->v32 / NumberOf(r));
        }
        return;
    case VALUE_INT64:
        if (rk == VALUE_PTR) {
            RValue_OperatorTypeError("/=", v, r);
        } else if (rk == VALUE_INT32 || rk == VALUE_INT64) {
            int64_t k = rk == VALUE_INT32 ? r->v32 : r->v64;
            if (k == 0) return RaiseDivideByZero();
            v->v64 = Div64(v->v64, k);
        } else {
            RValue_InitReal(v, static_cast<double>(v->v64) / NumberOf(r));
        }
        return;
    default:
        RValue_OperatorTypeError("/=", v, r);
    }
}

void RValue_OpModAssign(RValue* v, const RValue* r) {
    uint32_t rk = KindOf(r);
    uint32_t lk = KindOf(v);
    if (lk == VALUE_BOOL) {
        v->kind = VALUE_REAL;
        lk = VALUE_REAL;
    }
    bool numeric = lk == VALUE_REAL || lk == VALUE_INT32 || lk == VALUE_INT64;
    if (!numeric && lk != VALUE_STRING) return RValue_OperatorTypeError("%=", v, r);
    if (numeric && rk == VALUE_PTR) return RValue_OperatorTypeError("%=", v, r);

    bool intRight = rk == VALUE_INT32 || rk == VALUE_INT64;
    if (lk == VALUE_INT32 && intRight) {
        if (rk == VALUE_INT32) {
            if (r->v32 == 0) return RaiseDivideByZero();
            RValue_InitInt32(v, Rem32(v->v32, r->v32));
        } else {
            if (r->v64 == 0) return RaiseDivideByZero();
            RValue_InitInt64(v, Rem64(v->v32, r->v64));
        }
        return;
    }
    if (lk == VALUE_INT64 && intRight) {
        int64_t k = rk == VALUE_INT32 ? r->v32 : r->v64;
        if (k == 0) return RaiseDivideByZero();
        v->v64 = Rem64(v->v64, k);
        return;
    }

    double d = NumberOf(r);
    if (d == 0.0 || d != d) {
        ReportRuntimeError("unable to mod by 0");
        return;
    }
    double l;
    switch (lk) {
    case VALUE_REAL:
        l = v->val;
        break;
    case VALUE_INT32:
        l = v->v32;
        break;
    case VALUE_INT64:
        l = static_cast<double>(v->v64);
        break;
    default:
        l = RValue_ToReal(v);
        break;
    }
    SetRealOverString(v, std::fmod(l, d));
}

void RValue_OpOrAssign(RValue* v, const RValue* r) {
    switch (KindOf(v)) {
    case VALUE_INT32:
        v->v32 |= RValue_ToInt32(r);
        return;
    case VALUE_INT64:
        v->v64 |= RValue_ToInt64(r);
        return;
    case VALUE_REAL:
    case VALUE_BOOL: {
        int64_t k = RValue_ToInt64(r);
        RValue_InitInt64(v, Real_TruncToInt64(v->val) | k);
        return;
    }
    default:
        RValue_OperatorTypeError("|=", v, r);
    }
}

namespace {

void Step(RValue* v, int32_t delta, const char* op) {
    switch (KindOf(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        RValue_InitReal(v, v->val + delta);
        return;
    case VALUE_STRING:
        SetRealOverString(v, RValue_ToReal(v) + delta);
        return;
    case VALUE_INT32:
        v->v32 = Add32(v->v32, delta);
        return;
    case VALUE_INT64:
        v->v64 = Add64(v->v64, delta);
        return;
    default:
        RValue_OperatorTypeError(op, v, v);
    }
}

} // namespace

void RValue_OpIncrement(RValue* v) {
    Step(v, 1, "++");
}
void RValue_OpDecrement(RValue* v) {
    Step(v, -1, "--");
}

void RValue_OpAddAssignInt(RValue* v, int32_t k) {
    switch (KindOf(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        RValue_InitReal(v, v->val + k);
        return;
    case VALUE_STRING:
        return RaiseStringAdd();
    case VALUE_INT32:
        v->v32 = Add32(v->v32, k);
        return;
    case VALUE_INT64:
        v->v64 = Add64(v->v64, k);
        return;
    default: {
        RValue constant = RealValue(k);
        RValue_OperatorTypeError("+=", v, &constant);
    }
    }
}

void RValue_OpAddAssignReal(RValue* v, double k) {
    switch (KindOf(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        RValue_InitReal(v, v->val + k);
        return;
    case VALUE_STRING:
        return RaiseStringAdd();
    case VALUE_INT32:
        RValue_InitReal(v, v->v32 + k);
        return;
    case VALUE_INT64:
        RValue_InitReal(v, static_cast<double>(v->v64) + k);
        return;
    default: {
        RValue constant = RealValue(k);
        RValue_OperatorTypeError("+=", v, &constant);
    }
    }
}

// [SECTION] binary operators

void RValue_OpAddSlow(RValue* result, const RValue* a, const RValue* b) {
    FromCopy(result, a, [b](RValue* v) { RValue_OpAddAssignSlow(v, b); });
}
void RValue_OpSubSlow(RValue* result, const RValue* a, const RValue* b) {
    FromCopy(result, a, [b](RValue* v) { RValue_OpSubAssignSlow(v, b); });
}
void RValue_OpMulSlow(RValue* result, const RValue* a, const RValue* b) {
    FromCopy(result, a, [b](RValue* v) { RValue_OpMulAssignSlow(v, b); });
}
void RValue_OpDivSlow(RValue* result, const RValue* a, const RValue* b) {
    FromCopy(result, a, [b](RValue* v) { RValue_OpDivAssignSlow(v, b); });
}
void RValue_OpMod(RValue* result, const RValue* a, const RValue* b) {
    FromCopy(result, a, [b](RValue* v) { RValue_OpModAssign(v, b); });
}

void RValue_OpAddInt(RValue* result, const RValue* a, int32_t k) {
    RValue c = Int32Value(k);
    FromCopy(result, a, [&c](RValue* v) { RValue_OpAddAssign(v, &c); });
}
void RValue_OpSubInt(RValue* result, const RValue* a, int32_t k) {
    RValue c = Int32Value(k);
    FromCopy(result, a, [&c](RValue* v) { RValue_OpSubAssign(v, &c); });
}
void RValue_OpMulInt(RValue* result, const RValue* a, int32_t k) {
    RValue c = Int32Value(k);
    FromCopy(result, a, [&c](RValue* v) { RValue_OpMulAssign(v, &c); });
}
void RValue_OpModInt(RValue* result, const RValue* a, int32_t k) {
    RValue c = Int32Value(k);
    FromCopy(result, a, [&c](RValue* v) { RValue_OpModAssign(v, &c); });
}

void RValue_OpAddReal(RValue* result, const RValue* a, double k) {
    RValue c = RealValue(k);
    FromCopy(result, a, [&c](RValue* v) { RValue_OpAddAssign(v, &c); });
}
void RValue_OpSubReal(RValue* result, const RValue* a, double k) {
    RValue c = RealValue(k);
    FromCopy(result, a, [&c](RValue* v) { RValue_OpSubAssign(v, &c); });
}
void RValue_OpMulReal(RValue* result, const RValue* a, double k) {
    RValue c = RealValue(k);
    FromCopy(result, a, [&c](RValue* v) { RValue_OpMulAssign(v, &c); });
}
void RValue_OpDivReal(RValue* result, const RValue* a, double k) {
    RValue c = RealValue(k);
    FromCopy(result, a, [&c](RValue* v) { RValue_OpDivAssign(v, &c); });
}

void RValue_OpAddIntLeft(RValue* result, int32_t k, const RValue* b) {
    RValue start = RealValue(k);
    FromCopy(result, &start, [b](RValue* v) { RValue_OpAddAssign(v, b); });
}
void RValue_OpSubIntLeft(RValue* result, int32_t k, const RValue* b) {
    RValue start = RealValue(k);
    FromCopy(result, &start, [b](RValue* v) { RValue_OpSubAssign(v, b); });
}
void RValue_OpIntTimesValue(RValue* result, int32_t k, const RValue* b) {
    RValue start = RealValue(k);
    FromCopy(result, &start, [b](RValue* v) { RValue_OpMulAssign(v, b); });
}
void RValue_OpAddRealLeft(RValue* result, double k, const RValue* b) {
    RValue start = RealValue(k);
    FromCopy(result, &start, [b](RValue* v) { RValue_OpAddAssign(v, b); });
}
void RValue_OpSubRealLeft(RValue* result, double k, const RValue* b) {
    RValue start = RealValue(k);
    FromCopy(result, &start, [b](RValue* v) { RValue_OpSubAssign(v, b); });
}
void RValue_OpRealTimesValue(RValue* result, double k, const RValue* b) {
    RValue start = RealValue(k);
    FromCopy(result, &start, [b](RValue* v) { RValue_OpMulAssign(v, b); });
}
void RValue_OpRealDivValue(RValue* result, double k, const RValue* b) {
    RValue start = RealValue(k);
    FromCopy(result, &start, [b](RValue* v) { RValue_OpDivAssign(v, b); });
}
void RValue_OpSubInt32Left(RValue* result, const RValue* b) {
    RValue start = Int32Value(255);
    FromCopy(result, &start, [b](RValue* v) { RValue_OpSubAssign(v, b); });
}

void RValue_OpPostIncrement(RValue* result, RValue* v) {
    ResultBuilder built(result);
    RValue_CopyInit(&built, v);
    RValue_OpIncrement(v);
    built.Commit();
}

void RValue_OpIntDivInt(RValue* result, const RValue* a, int64_t k) {
    ResultBuilder built(result);
    if (k == 0) {
        RaiseDivideByZero();
        RValue_InitReal(&built, 0.0);
    } else {
        switch (KindOf(a)) {
        case VALUE_INT32: // an int32 dividend cannot overflow a 64-bit quotient
            RValue_InitInt32(&built, static_cast<int32_t>(static_cast<uint32_t>(a->v32 / k)));
            break;
        case VALUE_INT64:
            RValue_InitInt64(&built, Div64(a->v64, k));
            break;
        default:
            RValue_InitReal(&built, static_cast<double>(Div64(Real_TruncToInt64(NumberOf(a)), k)));
            break;
        }
    }
    built.flags = 0;
    built.Commit();
}

void RValue_OpIntDiv(RValue* result, const RValue* a, const RValue* b) {
    RValue_OpIntDivInt(result, a, RValue_ToInt64(b));
}

// [SECTION] comparison

namespace {

// Operand classes of the comparison table.
enum CompareClass : uint8_t { CN, CB, CI, CR, CL, CS, CA, CU, CO, CP, CX, COTHER };

constexpr CompareClass kClassOfKind[16] = {
    CN,     // 0 number
    CS,     // 1 string
    CA,     // 2 array
    CP,     // 3 ptr
    COTHER, // 4 vec3
    CU,     // 5 undefined
    CO,     // 6 struct or method
    CI,     // 7 int32
    COTHER, // 8 vec4
    COTHER, // 9 vec44
    CL,     // 10 int64
    COTHER, // 11 accessor
    COTHER, // 12 null
    CB,     // 13 bool
    COTHER, // 14 iterator
    CR,     // 15 ref
};

inline CompareClass ClassOf(uint32_t kind) {
    if (kind < 16) return kClassOfKind[kind];
    return kind == VALUE_UNSET ? CX : COTHER;
}

// The int32 view of I and R operands: a ref's low 32 bits.
inline int32_t Low32(const RValue* v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v->v64));
}

inline bool IsIntLike(CompareClass c) {
    return c == CI || c == CR;
}
inline bool IsScalarOrStruct(CompareClass c) { // N, B, I, L, R or O
    return c == CN || c == CB || c == CI || c == CL || c == CR || c == CO;
}
inline bool UnsetPartner(CompareClass c) { // N, B, A, O, I, L, R or X
    return IsScalarOrStruct(c) || c == CA || c == CX;
}

// A string against a number, bool, int32, ref or int64: the string is parsed as the other side's
// kind. A failed parse is unequal (1) whichever side the string is on.
int32_t CompareWithString(const RValue* str, const RValue* other, CompareClass oc, bool stringLeft,
                          double epsilon, bool report) {
    bool failed = false;
    switch (oc) {
    case CN: {
        double parsed = ParseRealChecked(str, report, &failed);
        if (failed) return COMPARE_GREATER;
        return stringLeft ? EpsilonRuleInf(parsed, other->val, epsilon)
                          : EpsilonRuleInf(other->val, parsed, epsilon);
    }
    case CI:
    case CR:
    case CL: {
        int64_t parsed = ParseInt64Checked(str, report, &failed);
        if (failed) return COMPARE_GREATER;
        int64_t o = oc == CL ? other->v64 : Low32(other);
        return stringLeft ? Sign(parsed, o) : Sign(o, parsed);
    }
    default: { // CB
        int32_t parsed = ParseBoolChecked(str, report, &failed);
        if (failed) return COMPARE_GREATER;
        int32_t o = Real_TruncToInt32(other->val);
        return stringLeft ? Sign(parsed, o) : Sign(o, parsed);
    }
    }
}

} // namespace

// Integer pairs compare the integers themselves, never the sign of a difference, which wraps for
// far-apart values (2147483647 against -1).
int32_t RValue_Compare(const RValue* left, const RValue* right, double epsilon, int32_t mode) {
    CompareClass lc = ClassOf(left->kind & KIND_MASK);
    CompareClass rc = ClassOf(right->kind & KIND_MASK);
    bool order = mode == COMPARE_MODE_ORDER;

    if ((lc == CX && UnsetPartner(rc)) || (rc == CX && UnsetPartner(lc))) {
        ReportRuntimeError("Cannot compare unset variables");
        return COMPARE_EQUAL;
    }

    switch (lc) {
    case CN:
    case CB:
        switch (rc) {
        case CN:
        case CB:
            return Compare_Reals(left->val, right->val, epsilon);
        case CS:
            return CompareWithString(right, left, lc, false, epsilon, order);
        case CI:
        case CR:
            if (lc == CN) {
                float d = static_cast<float>(left->val) - static_cast<float>(Low32(right));
                return EpsilonRule(d, epsilon);
            }
            return Sign(Real_TruncToInt32(left->val), Low32(right));
        case CL:
            if (lc == CN) return EpsilonRule(left->val - static_cast<double>(right->v64), epsilon);
            return Sign(Real_TruncToInt64(left->val), right->v64);
        default:
            break;
        }
        break;
    case CS:
        switch (rc) {
        case CS:
            return CompareStrings(left, right);
        case CN:
        case CB:
        case CI:
        case CR:
        case CL:
            return CompareWithString(left, right, rc, true, epsilon, order);
        default:
            break;
        }
        break;
    case CI:
    case CR:
        switch (rc) {
        case CN: {
            float d = static_cast<float>(Low32(left)) - static_cast<float>(right->val);
            return EpsilonRule(d, epsilon);
        }
        case CS:
            return CompareWithString(right, left, lc, false, epsilon, order);
        case CI:
        case CR:
            if (lc == CR && rc == CR) return Sign(left->v64, right->v64);
            return Sign(Low32(left), Low32(right));
        case CL:
            return Sign<int64_t>(Low32(left), right->v64);
        case CB:
            return Sign(Low32(left), Real_TruncToInt32(right->val));
        default:
            break;
        }
        break;
    case CL:
        switch (rc) {
        case CN:
            return EpsilonRule(static_cast<double>(left->v64) - right->val, epsilon);
        case CS:
            return CompareWithString(right, left, CL, false, epsilon, order);
        case CI:
        case CR:
            return Sign<int64_t>(left->v64, Low32(right));
        case CL:
            return Sign(left->v64, right->v64);
        case CB:
            return Sign(left->v64, Real_TruncToInt64(right->val));
        default:
            break;
        }
        break;
    default:
        break;
    }

    // Arrays, undefined, structs and pointers.
    if (lc == CA || rc == CA) {
        if (lc == CA && rc == CA) {
            return (left->pArray && left->pArray == right->pArray) ? COMPARE_EQUAL : COMPARE_GREATER;
        }
        const RValue* array = lc == CA ? left : right;
        CompareClass other = lc == CA ? rc : lc;
        if (other == CU) return array->pArray ? COMPARE_GREATER : COMPARE_EQUAL;
        if (IsScalarOrStruct(other)) {
            if (order) ReportRuntimeError("Illegal array use");
            return COMPARE_GREATER;
        }
    } else if ((lc == CP && rc == CP) || (lc == CO && rc == CO)) {
        // The lower address compares greater; only equality is meaningful across runs.
        if (left->ptr == right->ptr) return COMPARE_EQUAL;
        return reinterpret_cast<uintptr_t>(left->ptr) < reinterpret_cast<uintptr_t>(right->ptr)
                   ? COMPARE_GREATER
                   : COMPARE_LESS;
    } else if (lc == CU || rc == CU) {
        if (lc == CU && rc == CU) return COMPARE_EQUAL;
        if (IsScalarOrStruct(lc == CU ? rc : lc)) return COMPARE_INCOMPARABLE;
    }
    return lc == CN ? COMPARE_LESS : COMPARE_GREATER;
}

// [SECTION] comparison with constants

namespace {

inline int32_t CompareTo(const RValue* a, const RValue& k, int32_t mode) {
    return RValue_CompareFast(a, &k, mode);
}
inline int32_t CompareFrom(const RValue& k, const RValue* b, int32_t mode) {
    return RValue_CompareFast(&k, b, mode);
}
inline bool IsLess(int32_t c) {
    return c < 0 && c != COMPARE_INCOMPARABLE;
}
inline bool IsLessEqual(int32_t c) {
    return c <= 0 && c != COMPARE_INCOMPARABLE;
}

} // namespace

bool RValue_OpLessInt(const RValue* a, int32_t k) {
    return IsLess(CompareTo(a, RealValue(k), COMPARE_MODE_ORDER));
}
bool RValue_OpLessEqualInt(const RValue* a, int32_t k) {
    return IsLessEqual(CompareTo(a, RealValue(k), COMPARE_MODE_ORDER));
}
bool RValue_OpGreaterInt(const RValue* a, int32_t k) {
    return CompareTo(a, RealValue(k), COMPARE_MODE_ORDER) > 0;
}
bool RValue_OpGreaterEqualInt(const RValue* a, int32_t k) {
    return CompareTo(a, RealValue(k), COMPARE_MODE_ORDER) >= 0;
}
bool RValue_OpEqualInt(const RValue* a, int32_t k) {
    return CompareTo(a, RealValue(k), COMPARE_MODE_EQUALITY) == 0;
}
bool RValue_OpNotEqualInt(const RValue* a, int32_t k) {
    return CompareTo(a, RealValue(k), COMPARE_MODE_EQUALITY) != 0;
}

bool RValue_OpEqualInt32(const RValue* a, int32_t k) {
    return CompareTo(a, Int32Value(k), COMPARE_MODE_EQUALITY) == 0;
}
bool RValue_OpLessEqualInt32(const RValue* a, int32_t k) {
    return IsLessEqual(CompareTo(a, Int32Value(k), COMPARE_MODE_ORDER));
}
bool RValue_OpGreaterEqualEight(const RValue* a) {
    return CompareTo(a, Int32Value(8), COMPARE_MODE_ORDER) >= 0;
}

bool RValue_OpEqualInt64(const RValue* a, int64_t k) {
    return CompareTo(a, Int64Value(k), COMPARE_MODE_EQUALITY) == 0;
}
bool RValue_OpNotEqualInt64(const RValue* a, int64_t k) {
    return CompareTo(a, Int64Value(k), COMPARE_MODE_EQUALITY) != 0;
}

bool RValue_OpLessReal(const RValue* a, double k) {
    return IsLess(CompareTo(a, RealValue(k), COMPARE_MODE_ORDER));
}
bool RValue_OpLessEqualReal(const RValue* a, double k) {
    return IsLessEqual(CompareTo(a, RealValue(k), COMPARE_MODE_ORDER));
}
bool RValue_OpGreaterReal(const RValue* a, double k) {
    return CompareTo(a, RealValue(k), COMPARE_MODE_ORDER) > 0;
}
bool RValue_OpGreaterEqualReal(const RValue* a, double k) {
    return CompareTo(a, RealValue(k), COMPARE_MODE_ORDER) >= 0;
}
bool RValue_OpEqualReal(const RValue* a, double k) {
    return CompareTo(a, RealValue(k), COMPARE_MODE_EQUALITY) == 0;
}

bool RValue_OpEqualObject(const RValue* a, BRObjectBase* k) {
    RValue object;
    RValue_InitObject(&object, k);
    object.flags = 0;
    return CompareTo(a, object, COMPARE_MODE_EQUALITY) == 0;
}

bool RValue_OpNotEqualIntLeft(int32_t k, const RValue* b) {
    return CompareFrom(RealValue(k), b, COMPARE_MODE_EQUALITY) != 0;
}
bool RValue_OpGreaterRealLeft(double k, const RValue* b) {
    return CompareFrom(RealValue(k), b, COMPARE_MODE_ORDER) > 0;
}
bool RValue_OpLessEqualRealLeft(double k, const RValue* b) {
    return IsLessEqual(CompareFrom(RealValue(k), b, COMPARE_MODE_ORDER));
}
bool RValue_OpGreaterEqualRealLeft(double k, const RValue* b) {
    return CompareFrom(RealValue(k), b, COMPARE_MODE_ORDER) >= 0;
}
