// Operators of the script runtime: the in-place forms (`+=` style) that change their left operand,
// the binary forms built on them, the forms with a constant operand, integer division, and every
// comparison, which goes through RValue_Compare with the global epsilon.
//
// Binary forms treat `result` as uninitialised storage: it becomes a copy of the left operand (or
// of the constant) and the in-place form is applied to it; when that raises, the copy is released
// and `result` is left undefined. `result` may be the same slot as an operand only when that
// operand holds no reference (the slot's old payload is not released).
//
// Errors go through ReportRuntimeError. When the reporter returns (errors suppressed) an operator
// leaves its operand unchanged unless a rule below says otherwise.
//
// Number with number is the common case of every operator; it is inline here and everything else
// takes one call into operators.cpp.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;

// --- comparison --------------------------------------------------------------------------------------

// The comparison epsilon, 0.00001 at start. Change it only through Compare_SetEpsilon.
extern double g_MathEpsilon;
// The setter rule of math_set_epsilon: ignored unless 0 <= e < 1; 0 is stored as 1e-11.
void Compare_SetEpsilon(double epsilon);
inline double Compare_GetEpsilon() {
    return g_MathEpsilon;
}

// Results of RValue_Compare.
constexpr int32_t COMPARE_EQUAL = 0;
constexpr int32_t COMPARE_LESS = -1;
constexpr int32_t COMPARE_GREATER = 1; // also "unequal" where no order exists
constexpr int32_t COMPARE_INCOMPARABLE = -2;

// Modes: equality comparisons never raise for unparseable strings or arrays; ordering ones do.
constexpr int32_t COMPARE_MODE_EQUALITY = 0;
constexpr int32_t COMPARE_MODE_ORDER = 1;

int32_t RValue_Compare(const RValue* left, const RValue* right, double epsilon, int32_t mode);

// The epsilon rule on two doubles: |l - r| <= epsilon is equal; a NaN difference of two equal
// infinities is equal; any other NaN (a NaN operand) is incomparable.
[[gnu::always_inline]] inline int32_t Compare_Reals(double l, double r, double epsilon) {
    double d = l - r;
    if (d <= epsilon && d >= -epsilon) return COMPARE_EQUAL;
    if (d < 0) return COMPARE_LESS;
    if (d == d) return COMPARE_GREATER;
    return l == r ? COMPARE_EQUAL : COMPARE_INCOMPARABLE;
}

[[gnu::always_inline]] inline bool RValue_BothReal(const RValue* a, const RValue* b) {
    return (a->kind | b->kind) == VALUE_REAL; // upper kind bits are always zero
}

[[gnu::always_inline]] inline int32_t RValue_CompareFast(const RValue* a, const RValue* b, int32_t mode) {
    if (RValue_BothReal(a, b)) return Compare_Reals(a->val, b->val, g_MathEpsilon);
    return RValue_Compare(a, b, g_MathEpsilon, mode);
}

// Two numbers decide each comparison with one test of the difference d = l - r against the
// epsilon (Compare_Reals' results read off directly: a NaN difference is equal only for two
// equal infinities, and is neither less nor greater).
[[gnu::always_inline]] inline bool RValue_OpEqual(const RValue* a, const RValue* b) {
    if (RValue_BothReal(a, b)) {
        const double d = a->val - b->val;
        return (d <= g_MathEpsilon && d >= -g_MathEpsilon) || (d != d && a->val == b->val);
    }
    return RValue_Compare(a, b, g_MathEpsilon, COMPARE_MODE_EQUALITY) == 0;
}
[[gnu::always_inline]] inline bool RValue_OpNotEqual(const RValue* a, const RValue* b) {
    return !RValue_OpEqual(a, b);
}
[[gnu::always_inline]] inline bool RValue_OpLess(const RValue* a, const RValue* b) {
    if (RValue_BothReal(a, b)) return a->val - b->val < -g_MathEpsilon;
    int32_t c = RValue_Compare(a, b, g_MathEpsilon, COMPARE_MODE_ORDER);
    return c < 0 && c != COMPARE_INCOMPARABLE;
}
[[gnu::always_inline]] inline bool RValue_OpLessEqual(const RValue* a, const RValue* b) {
    if (RValue_BothReal(a, b)) {
        const double d = a->val - b->val;
        return d <= g_MathEpsilon || (d != d && a->val == b->val);
    }
    int32_t c = RValue_Compare(a, b, g_MathEpsilon, COMPARE_MODE_ORDER);
    return c <= 0 && c != COMPARE_INCOMPARABLE;
}
[[gnu::always_inline]] inline bool RValue_OpGreater(const RValue* a, const RValue* b) {
    if (RValue_BothReal(a, b)) return a->val - b->val > g_MathEpsilon;
    return RValue_Compare(a, b, g_MathEpsilon, COMPARE_MODE_ORDER) > 0;
}
[[gnu::always_inline]] inline bool RValue_OpGreaterEqual(const RValue* a, const RValue* b) {
    if (RValue_BothReal(a, b)) {
        const double d = a->val - b->val;
        return d >= -g_MathEpsilon || (d != d && a->val == b->val);
    }
    return RValue_Compare(a, b, g_MathEpsilon, COMPARE_MODE_ORDER) >= 0;
}

// Constant on the right: an int as a number.
bool RValue_OpLessInt(const RValue* a, int32_t k);
bool RValue_OpLessEqualInt(const RValue* a, int32_t k);
bool RValue_OpGreaterInt(const RValue* a, int32_t k);
bool RValue_OpGreaterEqualInt(const RValue* a, int32_t k);
bool RValue_OpEqualInt(const RValue* a, int32_t k);
bool RValue_OpNotEqualInt(const RValue* a, int32_t k);
// A 32-bit constant as an int32.
bool RValue_OpEqualInt32(const RValue* a, int32_t k);
bool RValue_OpLessEqualInt32(const RValue* a, int32_t k);
bool RValue_OpGreaterEqualEight(const RValue* a);
// A 64-bit constant as an int64.
bool RValue_OpEqualInt64(const RValue* a, int64_t k);
bool RValue_OpNotEqualInt64(const RValue* a, int64_t k);
// A double as a number.
bool RValue_OpLessReal(const RValue* a, double k);
bool RValue_OpLessEqualReal(const RValue* a, double k);
bool RValue_OpGreaterReal(const RValue* a, double k);
bool RValue_OpGreaterEqualReal(const RValue* a, double k);
bool RValue_OpEqualReal(const RValue* a, double k);
// An object pointer as a struct value.
bool RValue_OpEqualObject(const RValue* a, BRObjectBase* k);
// Constant on the left, as a number.
bool RValue_OpNotEqualIntLeft(int32_t k, const RValue* b);
bool RValue_OpGreaterRealLeft(double k, const RValue* b);
bool RValue_OpLessEqualRealLeft(double k, const RValue* b);
bool RValue_OpGreaterEqualRealLeft(double k, const RValue* b);

// Raises "invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)" with both operands' text forms.
void RValue_OperatorTypeError(const char* op, const RValue* left, const RValue* right);

// --- in-place operators --------------------------------------------------------------------------------

void RValue_OpAddAssignSlow(RValue* v, const RValue* r);
void RValue_OpSubAssignSlow(RValue* v, const RValue* r);
void RValue_OpMulAssignSlow(RValue* v, const RValue* r);
void RValue_OpDivAssignSlow(RValue* v, const RValue* r);

[[gnu::always_inline]] inline void RValue_OpAddAssign(RValue* v, const RValue* r) {
    if (RValue_BothReal(v, r))
        v->val += r->val;
    else
        RValue_OpAddAssignSlow(v, r);
}
[[gnu::always_inline]] inline void RValue_OpSubAssign(RValue* v, const RValue* r) {
    if (RValue_BothReal(v, r))
        v->val -= r->val;
    else
        RValue_OpSubAssignSlow(v, r);
}
[[gnu::always_inline]] inline void RValue_OpMulAssign(RValue* v, const RValue* r) {
    if (RValue_BothReal(v, r))
        v->val *= r->val;
    else
        RValue_OpMulAssignSlow(v, r);
}
[[gnu::always_inline]] inline void RValue_OpDivAssign(RValue* v, const RValue* r) {
    if (RValue_BothReal(v, r))
        v->val /= r->val;
    else
        RValue_OpDivAssignSlow(v, r);
}
void RValue_OpModAssign(RValue* v, const RValue* r);
void RValue_OpOrAssign(RValue* v, const RValue* r);
void RValue_OpIncrement(RValue* v);
void RValue_OpDecrement(RValue* v);
void RValue_OpAddAssignInt(RValue* v, int32_t k);
void RValue_OpAddAssignReal(RValue* v, double k);

// --- binary operators ------------------------------------------------------------------------------------

void RValue_OpAddSlow(RValue* result, const RValue* a, const RValue* b);
void RValue_OpSubSlow(RValue* result, const RValue* a, const RValue* b);
void RValue_OpMulSlow(RValue* result, const RValue* a, const RValue* b);
void RValue_OpDivSlow(RValue* result, const RValue* a, const RValue* b);

[[gnu::always_inline]] inline void RValue_SetRealResult(RValue* result, const RValue* a, double d) {
    result->flags = a->flags; // the result is a copy of the left operand
    result->val = d;
    result->kind = VALUE_REAL;
}
[[gnu::always_inline]] inline void RValue_OpAdd(RValue* result, const RValue* a, const RValue* b) {
    if (RValue_BothReal(a, b))
        RValue_SetRealResult(result, a, a->val + b->val);
    else
        RValue_OpAddSlow(result, a, b);
}
[[gnu::always_inline]] inline void RValue_OpSub(RValue* result, const RValue* a, const RValue* b) {
    if (RValue_BothReal(a, b))
        RValue_SetRealResult(result, a, a->val - b->val);
    else
        RValue_OpSubSlow(result, a, b);
}
[[gnu::always_inline]] inline void RValue_OpMul(RValue* result, const RValue* a, const RValue* b) {
    if (RValue_BothReal(a, b))
        RValue_SetRealResult(result, a, a->val * b->val);
    else
        RValue_OpMulSlow(result, a, b);
}
[[gnu::always_inline]] inline void RValue_OpDiv(RValue* result, const RValue* a, const RValue* b) {
    if (RValue_BothReal(a, b))
        RValue_SetRealResult(result, a, a->val / b->val);
    else
        RValue_OpDivSlow(result, a, b);
}
void RValue_OpMod(RValue* result, const RValue* a, const RValue* b);

// a op k, with k as an int32 value.
void RValue_OpAddInt(RValue* result, const RValue* a, int32_t k);
void RValue_OpSubInt(RValue* result, const RValue* a, int32_t k);
void RValue_OpMulInt(RValue* result, const RValue* a, int32_t k);
void RValue_OpModInt(RValue* result, const RValue* a, int32_t k);
// a op k, with k as a number.
void RValue_OpAddReal(RValue* result, const RValue* a, double k);
void RValue_OpSubReal(RValue* result, const RValue* a, double k);
void RValue_OpMulReal(RValue* result, const RValue* a, double k);
void RValue_OpDivReal(RValue* result, const RValue* a, double k);
// k op b, the result starting as the number k.
void RValue_OpAddIntLeft(RValue* result, int32_t k, const RValue* b);
void RValue_OpSubIntLeft(RValue* result, int32_t k, const RValue* b);
void RValue_OpIntTimesValue(RValue* result, int32_t k, const RValue* b);
void RValue_OpAddRealLeft(RValue* result, double k, const RValue* b);
void RValue_OpSubRealLeft(RValue* result, double k, const RValue* b);
void RValue_OpRealTimesValue(RValue* result, double k, const RValue* b);
void RValue_OpRealDivValue(RValue* result, double k, const RValue* b);
// 255 - b, the result starting as the int32 255.
void RValue_OpSubInt32Left(RValue* result, const RValue* b);
// result = copy of v, then v is incremented.
void RValue_OpPostIncrement(RValue* result, RValue* v);

// `div`: the divisor is RValue_ToInt64(b) (or k). int32 a gives an int32, int64 a an int64, any
// other a a number (a truncated to 64 bits, divided). A zero divisor raises "divide by zero"; when
// the reporter returns, the result is the number 0. The smallest integer divided by -1 wraps.
void RValue_OpIntDiv(RValue* result, const RValue* a, const RValue* b);
void RValue_OpIntDivInt(RValue* result, const RValue* a, int64_t k);
