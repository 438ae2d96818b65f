#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/operators.h"
#include "runtime/string_record.h"
#include "value_builders.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

RValue Raw(uint32_t kind, const void* p) {
    RValue v{};
    v.ptr = const_cast<void*>(p);
    v.kind = kind;
    return v;
}
// String values made for a test; released when the test ends.
class Strings {
public:
    ~Strings() {
        for (RValue& v : values_) RValue_Release(&v);
    }
    RValue operator()(const char* text) {
        RValue v{};
        v.kind = VALUE_UNDEFINED;
        if (text)
            RValue_SetString(&v, text);
        else
            v.kind = VALUE_STRING; // a string value without a record
        values_.push_back(v);
        return v;
    }

private:
    std::vector<RValue> values_;
};

// "kind payload", so results of every kind compare as one text.
std::string Show(const RValue& v) {
    char text[64];
    switch (v.kind) {
    case VALUE_REAL:
        snprintf(text, sizeof text, "number %.17g", v.val);
        return text;
    case VALUE_INT32:
        snprintf(text, sizeof text, "int32 %d", v.v32);
        return text;
    case VALUE_INT64:
        snprintf(text, sizeof text, "int64 %" PRId64, v.v64);
        return text;
    case VALUE_BOOL:
        snprintf(text, sizeof text, "bool %g", v.val);
        return text;
    case VALUE_UNDEFINED:
        return "undefined";
    case VALUE_STRING:
        return std::string("string ") + (v.pString && v.pString->text ? v.pString->text : "<null>");
    default:
        snprintf(text, sizeof text, "kind %u", v.kind);
        return text;
    }
}

// The message a call raises, or "" when it raises nothing.
template <typename F>
std::string Raised(F f) {
    try {
        f();
    } catch (const RuntimeErrorException& e) {
        return e.message();
    }
    return "";
}

struct EpsilonGuard {
    double saved = g_MathEpsilon;
    ~EpsilonGuard() { g_MathEpsilon = saved; }
};

} // namespace

TEST(Compare, KindPairTable) {
    Strings str;
    RValueArray arrays[2]{};
    int objects[2]{}; // only the addresses matter: compared, never used
    RValue arrayA = Raw(VALUE_ARRAY, &arrays[0]), arrayB = Raw(VALUE_ARRAY, &arrays[1]);
    RValue nullArray = Raw(VALUE_ARRAY, nullptr);
    RValue low = Raw(VALUE_OBJECT, &objects[0]), high = Raw(VALUE_OBJECT, &objects[1]);
    RValue lowPtr = Raw(VALUE_PTR, &objects[0]), highPtr = Raw(VALUE_PTR, &objects[1]);

    struct Case {
        const char* what;
        RValue l, r;
        int32_t mode, expected;
    };
    const int32_t E = COMPARE_MODE_EQUALITY, O = COMPARE_MODE_ORDER;
    const Case cases[] = {
        {"0.1+0.2 vs 0.3", Real(0.1 + 0.2), Real(0.3), E, 0},
        {"1 vs 1.00002", Real(1), Real(1.00002), E, -1},
        {"NaN vs NaN", Real(kNaN), Real(kNaN), E, -2},
        {"NaN vs 1", Real(kNaN), Real(1), O, -2},
        {"inf vs inf", Real(kInf), Real(kInf), E, 0},
        {"-inf vs inf", Real(-kInf), Real(kInf), O, -1},
        {"NaN vs int32", Real(kNaN), Int32(1), O, 1},
        {"NaN vs int64", Real(kNaN), Int64(1), O, 1},
        {"bool vs number", Bool(true), Real(1), E, 0},
        {"undefined vs 0", Undef(), Real(0), E, -2},
        {"0 vs undefined", Real(0), Undef(), O, -2},
        {"undefined vs undefined", Undef(), Undef(), E, 0},
        {"struct vs undefined", low, Undef(), E, -2},
        {"\"10\" vs 10", str("10"), Real(10), E, 0},
        {"10 vs \"9\"", Real(10), str("9"), O, 1},
        {"\"9\" vs 10", str("9"), Real(10), O, -1},
        {"\"abc\" vs 10", str("abc"), Real(10), E, 1},
        {"10 vs \"abc\"", Real(10), str("abc"), E, 1},
        {"inf vs \"inf\"", Real(kInf), str("inf"), E, 0},
        {"16777217 vs int32 16777216 (single precision)", Real(16777217), Int32(16777216), E, 0},
        {"int32 16777216 vs 16777217", Int32(16777216), Real(16777217), E, 0},
        {"number vs int64", Real(2), Int64(3), O, -1},
        {"int64 vs number", Int64(3), Real(2), O, 1},
        {"int32 max vs -1", Int32(INT32_MAX), Int32(-1), O, 1},
        {"int32 min vs 1", Int32(INT32_MIN), Int32(1), O, -1},
        {"int32 vs ref low half", Int32(7), Ref(0x1000001, 7), E, 0},
        {"refs far apart", Ref(0x7FFFFFFF, 0), Ref(-1, 0), O, 1},
        {"int32 vs int64", Int32(5), Int64(7), O, -1},
        {"int64 vs int32", Int64(INT64_MIN), Int32(1), O, -1},
        {"int64 max vs -1", Int64(INT64_MAX), Int64(-1), O, 1},
        {"int64 min vs 1", Int64(INT64_MIN), Int64(1), O, -1},
        {"int32 vs bool", Int32(1), Bool(true), E, 0},
        {"bool vs int32 min", Bool(false), Int32(INT32_MIN), O, 1},
        {"int64 vs bool", Int64(0), Bool(true), O, -1},
        {"strings", str("abc"), str("abd"), O, -1},
        {"strings, first byte decides", str("b"), str("abc"), O, 1},
        {"string prefix", str("ab"), str("abc"), O, -1},
        {"strings, bytes unsigned", str("\xC3\xA9"), str("z"), O, 1},
        {"equal strings", str("same"), str("same"), E, 0},
        {"missing vs empty", str(nullptr), str(""), E, 0},
        {"missing vs text", str(nullptr), str("a"), E, 1},
        {"text vs missing", str("a"), str(nullptr), E, 1},
        {"\"12\" vs int32 7", str("12"), Int32(7), O, 1},
        {"\"-1\" vs int32 max", str("-1"), Int32(INT32_MAX), O, -1},
        {"int32 max vs \"-1\"", Int32(INT32_MAX), str("-1"), O, 1},
        {"\"5\" vs int64 5", str("5"), Int64(5), E, 0},
        {"int64 min vs \"1\"", Int64(INT64_MIN), str("1"), O, -1},
        {"\"x\" vs int32", str("x"), Int32(1), E, 1},
        {"\"true\" vs bool true", str("true"), Bool(true), E, 0},
        {"bool false vs \"TRUE\"", Bool(false), str("TRUE"), O, -1},
        {"\"maybe\" vs bool", str("maybe"), Bool(true), E, 1},
        {"same array", arrayA, arrayA, E, 0},
        {"two arrays", arrayA, arrayB, E, 1},
        {"two null arrays", nullArray, nullArray, E, 1},
        {"array vs undefined", arrayA, Undef(), E, 1},
        {"undefined vs null array", Undef(), nullArray, E, 0},
        {"array vs 1", arrayA, Real(1), E, 1},
        {"struct vs array", low, arrayA, E, 1},
        {"same struct", low, low, E, 0},
        {"lower struct compares greater", low, high, O, 1},
        {"higher struct compares less", high, low, O, -1},
        {"lower ptr compares greater", lowPtr, highPtr, O, 1},
        {"number vs ptr", Real(1), lowPtr, E, -1},
        {"ptr vs number", lowPtr, Real(1), E, 1},
        {"number vs struct", Real(1), low, O, -1},
        {"struct vs ptr", low, lowPtr, E, 1},
        {"string vs undefined", str("a"), Undef(), E, 1},
        {"string vs array", str("a"), arrayA, O, 1},
        {"unset vs string", Unset(), str("a"), E, 1},
        {"unset vs undefined", Unset(), Undef(), O, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RValue_Compare(&c.l, &c.r, 0.00001, c.mode), c.expected) << c.what;
    }
}

TEST(Compare, OrderingRaisesWhereEqualityDoesNot) {
    Strings str;
    RValueArray array{};
    RValue arrayValue = Raw(VALUE_ARRAY, &array);
    struct Case {
        RValue l, r;
        const char* ordered;
        const char* equality;
    };
    const Case cases[] = {
        {str("abc"), Real(10), "unable to convert string \"abc\" to float", ""},
        {Real(10), str(nullptr), "unable to convert string \"\" to float", ""},
        {str("1.5"), Int32(1), "unable to convert string \"1.5\" to int64", ""},
        {Int64(1), str("x"), "unable to convert string \"x\" to int64", ""},
        {str("maybe"), Bool(true), "unable to convert string \"maybe\" to bool", ""},
        {arrayValue, Real(1), "Illegal array use", ""},
        {Int32(1), arrayValue, "Illegal array use", ""},
        {Unset(), Unset(), "Cannot compare unset variables", "Cannot compare unset variables"},
        {Real(1), Unset(), "Cannot compare unset variables", "Cannot compare unset variables"},
        {arrayValue, Unset(), "Cannot compare unset variables", "Cannot compare unset variables"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Raised([&] { RValue_Compare(&c.l, &c.r, 0.00001, COMPARE_MODE_ORDER); }), c.ordered);
        EXPECT_EQ(Raised([&] { RValue_Compare(&c.l, &c.r, 0.00001, COMPARE_MODE_EQUALITY); }), c.equality);
    }
    // With the reporter returning, the unset comparison counts as equal.
    g_ErrorsSuppressed = true;
    g_ErrorOccurred = false;
    RValue unset = Unset();
    EXPECT_EQ(RValue_Compare(&unset, &unset, 0.00001, COMPARE_MODE_ORDER), 0);
    EXPECT_TRUE(g_ErrorOccurred);
    g_ErrorsSuppressed = false;
}

TEST(Compare, OperatorTruthValues) {
    RValue nan = Real(kNaN), one = Real(1), zero = Real(0), undef = Undef(), i1 = Int32(1);
    EXPECT_FALSE(RValue_OpEqual(&nan, &nan));
    EXPECT_TRUE(RValue_OpNotEqual(&nan, &nan));
    EXPECT_FALSE(RValue_OpLess(&nan, &one));
    EXPECT_FALSE(RValue_OpLessEqual(&nan, &one));
    EXPECT_FALSE(RValue_OpGreater(&nan, &one));
    EXPECT_FALSE(RValue_OpGreaterEqual(&nan, &one));
    EXPECT_TRUE(RValue_OpGreater(&nan, &i1)); // unequal (1) against an int32
    EXPECT_FALSE(RValue_OpEqual(&undef, &zero));
    EXPECT_FALSE(RValue_OpLess(&undef, &zero));
    EXPECT_FALSE(RValue_OpLessEqual(&undef, &zero));
    EXPECT_TRUE(RValue_OpEqual(&undef, &undef));
    EXPECT_TRUE(RValue_OpLess(&zero, &one));
    EXPECT_TRUE(RValue_OpLessEqual(&one, &one));
    EXPECT_TRUE(RValue_OpGreaterEqual(&one, &zero));

    RValue big = Int32(INT32_MAX), minus = Int32(-1);
    EXPECT_TRUE(RValue_OpGreater(&big, &minus));
    EXPECT_TRUE(RValue_OpLess(&minus, &big));

    // Constant forms: the constant's kind decides the rule.
    RValue near = Real(16777217);
    EXPECT_TRUE(RValue_OpEqualInt32(&near, 16777216)); // single precision against an int32
    EXPECT_FALSE(RValue_OpEqualInt(&near, 16777216));  // a number constant
    RValue seven = Int32(7), eight = Int64(8);
    EXPECT_TRUE(RValue_OpLessInt(&seven, 8));
    EXPECT_FALSE(RValue_OpGreaterEqualEight(&seven));
    EXPECT_TRUE(RValue_OpGreaterEqualEight(&eight));
    EXPECT_TRUE(RValue_OpEqualInt64(&eight, 8));
    EXPECT_TRUE(RValue_OpLessEqualInt32(&seven, 7));
    EXPECT_TRUE(RValue_OpGreaterRealLeft(8.5, &eight));
    EXPECT_TRUE(RValue_OpLessEqualRealLeft(7.0, &seven));
    EXPECT_FALSE(RValue_OpLessReal(&undef, 1.0));
    EXPECT_TRUE(RValue_OpNotEqualIntLeft(0, &undef));

    int objects[2]{};
    RValue object = Raw(VALUE_OBJECT, &objects[0]);
    EXPECT_TRUE(RValue_OpEqualObject(&object, reinterpret_cast<BRObjectBase*>(&objects[0])));
    EXPECT_FALSE(RValue_OpEqualObject(&object, reinterpret_cast<BRObjectBase*>(&objects[1])));
}

// Two numbers are compared in one test of their difference; every operator must still give what
// the general rule (RValue_Compare) gives, at the epsilon's edges, for infinities and for NaN.
TEST(Compare, TwoNumbersAgreeWithTheGeneralRule) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {0,       1,   -1,   0.00001, -0.00001, 0.000011, 1.00001,
                             0.99999, inf, -inf, nan,     1e300,    -0.0};
    for (double l : values) {
        for (double r : values) {
            const RValue a = Real(l), b = Real(r);
            const int32_t c = RValue_Compare(&a, &b, Compare_GetEpsilon(), COMPARE_MODE_ORDER);
            SCOPED_TRACE(std::to_string(l) + " vs " + std::to_string(r));
            EXPECT_EQ(RValue_OpEqual(&a, &b), c == COMPARE_EQUAL);
            EXPECT_EQ(RValue_OpNotEqual(&a, &b), c != COMPARE_EQUAL);
            EXPECT_EQ(RValue_OpLess(&a, &b), c < 0 && c != COMPARE_INCOMPARABLE);
            EXPECT_EQ(RValue_OpLessEqual(&a, &b), c <= 0 && c != COMPARE_INCOMPARABLE);
            EXPECT_EQ(RValue_OpGreater(&a, &b), c > 0);
            EXPECT_EQ(RValue_OpGreaterEqual(&a, &b), c >= 0);
        }
    }
}

TEST(Compare, EpsilonSetting) {
    EpsilonGuard guard;
    RValue one = Real(1), near = Real(1.00002);
    EXPECT_DOUBLE_EQ(Compare_GetEpsilon(), 0.00001);
    EXPECT_FALSE(RValue_OpEqual(&one, &near));
    Compare_SetEpsilon(0.001);
    EXPECT_TRUE(RValue_OpEqual(&one, &near));
    for (double refused : {-0.5, 1.0, 2.0, kNaN}) {
        Compare_SetEpsilon(refused);
        EXPECT_EQ(Compare_GetEpsilon(), 0.001) << refused;
    }
    Compare_SetEpsilon(0);
    EXPECT_EQ(Compare_GetEpsilon(), 1e-11);
}

TEST(Operators, ResultsByKind) {
    Strings str;
    using Binary = void (*)(RValue*, const RValue*, const RValue*);
    struct Case {
        const char* what;
        Binary op;
        RValue a, b;
        std::string expected;
    };
    const Case cases[] = {
        {"number + number", RValue_OpAdd, Real(1.5), Real(2), "number 3.5"},
        {"bool + number", RValue_OpAdd, Bool(true), Real(1), "number 2"},
        {"\"ab\" + \"cd\"", RValue_OpAdd, str("ab"), str("cd"), "string abcd"},
        {"missing + \"cd\"", RValue_OpAdd, str(nullptr), str("cd"), "string cd"},
        {"int32 max + 1 wraps", RValue_OpAdd, Int32(INT32_MAX), Int32(1), "int32 -2147483648"},
        {"int32 + number", RValue_OpAdd, Int32(5), Real(1.5), "number 6.5"},
        {"int32 + int64", RValue_OpAdd, Int32(5), Int64(1LL << 40), "int64 1099511627781"},
        {"int32 + bool", RValue_OpAdd, Int32(5), Bool(true), "int32 6"},
        {"int32 + \"7\"", RValue_OpAdd, Int32(5), str("7"), "int32 12"},
        {"int64 + int32", RValue_OpAdd, Int64(INT64_MAX), Int32(1), "int64 -9223372036854775808"},
        {"int64 + number", RValue_OpAdd, Int64(2), Real(0.5), "number 2.5"},
        {"\"5\" - 2", RValue_OpSub, str("5"), Real(2), "number 3"},
        {"int32 min - 1 wraps", RValue_OpSub, Int32(INT32_MIN), Int32(1), "int32 2147483647"},
        {"int64 - int32", RValue_OpSub, Int64(10), Int32(3), "int64 7"},
        {"3 * \"ab\"", RValue_OpMul, Real(3), str("ab"), "string ababab"},
        {"int32 2 * \"ab\"", RValue_OpMul, Int32(2), str("ab"), "string abab"},
        {"int64 0 * \"ab\"", RValue_OpMul, Int64(0), str("ab"), "string "},
        {"int32 * int32 wraps", RValue_OpMul, Int32(INT32_MIN), Int32(-1), "int32 -2147483648"},
        {"int32 * int64", RValue_OpMul, Int32(3), Int64(4), "int64 12"},
        {"int32 * number", RValue_OpMul, Int32(3), Real(0.5), "number 1.5"},
        {"int64 * int32", RValue_OpMul, Int64(1LL << 62), Int32(4), "int64 0"},
        {"int64 * number", RValue_OpMul, Int64(3), Real(0.5), "number 1.5"},
        {"7 / 0 numbers", RValue_OpDiv, Real(7), Real(0), "number inf"},
        {"int32 5 / int32 2", RValue_OpDiv, Int32(5), Int32(2), "int32 2"},
        {"int32 -7 / int32 2", RValue_OpDiv, Int32(-7), Int32(2), "int32 -3"},
        {"int32 min / -1", RValue_OpDiv, Int32(INT32_MIN), Int32(-1), "int32 -2147483648"},
        {"int32 / int64", RValue_OpDiv, Int32(9), Int64(2), "int64 4"},
        {"int32 / number", RValue_OpDiv, Int32(5), Real(2), "number 2.5"},
        {"int64 min / -1", RValue_OpDiv, Int64(INT64_MIN), Int64(-1), "int64 -9223372036854775808"},
        {"int64 min / int32 -1", RValue_OpDiv, Int64(INT64_MIN), Int32(-1), "int64 -9223372036854775808"},
        {"\"9\" / 2", RValue_OpDiv, str("9"), Real(2), "number 4.5"},
        {"int32 7 % 3", RValue_OpMod, Int32(7), Int32(3), "int32 1"},
        {"int32 -7 % 3 keeps the dividend's sign", RValue_OpMod, Int32(-7), Int32(3), "int32 -1"},
        {"int32 min % -1", RValue_OpMod, Int32(INT32_MIN), Int32(-1), "int32 0"},
        {"int64 min % -1", RValue_OpMod, Int64(INT64_MIN), Int64(-1), "int64 0"},
        {"int32 % int64", RValue_OpMod, Int32(7), Int64(4), "int64 3"},
        {"7.5 % 2", RValue_OpMod, Real(7.5), Real(2), "number 1.5"},
        {"int32 7 % 2.5", RValue_OpMod, Int32(7), Real(2.5), "number 2"},
        {"\"7\" % 2", RValue_OpMod, str("7"), Real(2), "number 1"},
    };
    for (const Case& c : cases) {
        ScopedRValue result;
        c.op(&result, &c.a, &c.b);
        EXPECT_EQ(Show(result), c.expected) << c.what;
    }
}

TEST(Operators, ErrorTexts) {
    Strings str;
    struct Case {
        const char* what;
        void (*op)(RValue*, const RValue*);
        RValue v, r;
        std::string text;
    };
    const Case cases[] = {
        {"\"5\" + 2", RValue_OpAddAssign, str("5"), Real(2), "unable to add a number to string"},
        {"\"ab\" * 3", RValue_OpMulAssign, str("ab"), Real(3),
         "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)"},
        {"undefined + 1", RValue_OpAddAssign, Undef(), Real(1),
         "invalid type for += lhs=undefined (type=5), rhs=1 (type=0)"},
        {"undefined - 2.5", RValue_OpSubAssign, Undef(), Real(2.5),
         "invalid type for -= lhs=undefined (type=5), rhs=2.50 (type=0)"},
        {"undefined | 1", RValue_OpOrAssign, Undef(), Int32(1),
         "invalid type for |= lhs=undefined (type=5), rhs=1 (type=7)"},
        {"int32 7 % 0", RValue_OpModAssign, Int32(7), Int32(0), "divide by zero"},
        {"int64 7 % int32 0", RValue_OpModAssign, Int64(7), Int32(0), "divide by zero"},
        {"7.5 % 0", RValue_OpModAssign, Real(7.5), Real(0), "unable to mod by 0"},
        {"int32 7 % 0.0", RValue_OpModAssign, Int32(7), Real(0), "unable to mod by 0"},
        {"7 % NaN", RValue_OpModAssign, Real(7), Real(kNaN), "unable to mod by 0"},
        {"int32 7 / 0", RValue_OpDivAssign, Int32(7), Int32(0), "divide by zero"},
        {"int64 7 / int64 0", RValue_OpDivAssign, Int64(7), Int64(0), "divide by zero"},
        {"int32 7 / int64 0", RValue_OpDivAssign, Int32(7), Int64(0), "divide by zero"},
        {"undefined / 1", RValue_OpDivAssign, Undef(), Real(1),
         "invalid type for /= lhs=undefined (type=5), rhs=1 (type=0)"},
    };
    for (const Case& c : cases) {
        RValue v{};
        RValue_CopyInit(&v, &c.v);
        std::string before = Show(v);
        EXPECT_EQ(Raised([&] { c.op(&v, &c.r); }), c.text) << c.what;
        EXPECT_EQ(Show(v), before) << c.what << ": the operand is left unchanged";
        RValue_Release(&v);
    }

    // A binary form releases its copy and leaves the result undefined.
    RValue five = str("5"), two = Real(2);
    RValue result = Real(99);
    EXPECT_EQ(Raised([&] { RValue_OpAdd(&result, &five, &two); }), "unable to add a number to string");
    EXPECT_EQ(Show(result), "undefined");
    EXPECT_EQ(five.pString->count, 1); // the copy was released
}

TEST(Operators, StepsAndConstantForms) {
    Strings str;
    struct StepCase {
        RValue v;
        bool increment;
        std::string expected;
    };
    const StepCase steps[] = {
        {str("5"), true, "number 6"},
        {Int32(INT32_MAX), true, "int32 -2147483648"},
        {Int64(INT64_MIN), false, "int64 9223372036854775807"},
        {Bool(true), false, "number 0"},
        {Real(0.5), true, "number 1.5"},
    };
    for (const StepCase& c : steps) {
        RValue v{};
        RValue_CopyInit(&v, &c.v);
        if (c.increment)
            RValue_OpIncrement(&v);
        else
            RValue_OpDecrement(&v);
        EXPECT_EQ(Show(v), c.expected);
        RValue_Release(&v);
    }
    RValue undef = Undef();
    EXPECT_EQ(Raised([&] { RValue_OpIncrement(&undef); }),
              "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)");
    EXPECT_EQ(Raised([&] { RValue_OpDecrement(&undef); }),
              "invalid type for -- lhs=undefined (type=5), rhs=undefined (type=5)");

    RValue v = Int32(INT32_MAX);
    RValue_OpAddAssignInt(&v, 1);
    EXPECT_EQ(Show(v), "int32 -2147483648");
    v = Int64(5);
    RValue_OpAddAssignInt(&v, -6);
    EXPECT_EQ(Show(v), "int64 -1");
    v = Int32(2);
    RValue_OpAddAssignReal(&v, 0.5);
    EXPECT_EQ(Show(v), "number 2.5");
    RValue s = str("a");
    EXPECT_EQ(Raised([&] { RValue_OpAddAssignInt(&s, 1); }), "unable to add a number to string");
    EXPECT_EQ(Raised([&] { RValue_OpAddAssignReal(&s, 1); }), "unable to add a number to string");
    EXPECT_EQ(Raised([&] { RValue_OpAddAssignInt(&undef, 3); }),
              "invalid type for += lhs=undefined (type=5), rhs=3 (type=0)");

    RValue ten32 = Int32(10), ten = Real(10), ab = str("ab"), four = Real(4);
    struct Made {
        const char* what;
        std::string shown;
    };
    auto made = [](auto op) {
        ScopedRValue r;
        op(&r);
        return Show(r);
    };
    const Made results[] = {
        {"255 - int32 10", made([&](RValue* r) { RValue_OpSubInt32Left(r, &ten32); })},
        {"255 - number 10", made([&](RValue* r) { RValue_OpSubInt32Left(r, &ten); })},
        {"int32 10 + int 5", made([&](RValue* r) { RValue_OpAddInt(r, &ten32, 5); })},
        {"number 10 * int 3", made([&](RValue* r) { RValue_OpMulInt(r, &ten, 3); })},
        {"int32 10 % int 4", made([&](RValue* r) { RValue_OpModInt(r, &ten32, 4); })},
        {"int32 10 - 0.5", made([&](RValue* r) { RValue_OpSubReal(r, &ten32, 0.5); })},
        {"3 * \"ab\"", made([&](RValue* r) { RValue_OpIntTimesValue(r, 3, &ab); })},
        {"1 / 4", made([&](RValue* r) { RValue_OpRealDivValue(r, 1, &four); })},
        {"1 - int32 10", made([&](RValue* r) { RValue_OpSubIntLeft(r, 1, &ten32); })},
    };
    const char* expected[] = {"int32 245",  "number 245",    "int32 15",    "number 30", "int32 2",
                              "number 9.5", "string ababab", "number 0.25", "number -9"};
    for (size_t i = 0; i < std::size(results); ++i)
        EXPECT_EQ(results[i].shown, expected[i]) << results[i].what;

    RValue counter = Int32(4);
    ScopedRValue before;
    RValue_OpPostIncrement(&before, &counter);
    EXPECT_EQ(Show(before), "int32 4");
    EXPECT_EQ(Show(counter), "int32 5");
}

TEST(Operators, BitwiseOr) {
    RValue v = Int32(6), three = Int32(3), one = Real(1);
    RValue_OpOrAssign(&v, &three);
    EXPECT_EQ(Show(v), "int32 7");
    v = Real(4.7);
    RValue_OpOrAssign(&v, &one);
    EXPECT_EQ(Show(v), "int64 5");
    v = Int64(1LL << 40);
    RValue_OpOrAssign(&v, &one);
    EXPECT_EQ(Show(v), "int64 1099511627777");
}

TEST(Operators, StringConcatenation) {
    Strings str;
    RValue ab = str("ab");
    RValue v{};
    RValue_CopyInit(&v, &ab);
    RefCountedString* shared = v.pString;
    RValue_OpAddAssign(&v, &v); // reads its own text before the record is replaced
    EXPECT_EQ(Show(v), "string abab");
    EXPECT_EQ(shared->count, 1); // only the holder keeps the old record
    EXPECT_EQ(v.pString->count, 1);
    EXPECT_EQ(RefString_Length(v.pString), 4u);
    RValue empty = str("");
    RValue_OpAddAssign(&v, &empty);
    EXPECT_EQ(Show(v), "string abab");
    RValue_Release(&v);
}

TEST(Operators, IntegerDivision) {
    Strings str;
    struct Case {
        const char* what;
        RValue a, b;
        std::string expected;
    };
    const Case cases[] = {
        {"int32 7 div 2", Int32(7), Real(2), "int32 3"},
        {"int32 -7 div 2", Int32(-7), Int32(2), "int32 -3"},
        {"number 5 div 2", Real(5), Real(2), "number 2"},
        {"number -7.9 div 2", Real(-7.9), Real(2), "number -3"},
        {"int64 min div -1", Int64(INT64_MIN), Int32(-1), "int64 -9223372036854775808"},
        {"int32 min div -1", Int32(INT32_MIN), Int64(-1), "int32 -2147483648"},
        {"number beyond int64 div -1", Real(-1e19), Real(-1), "number -9.2233720368547758e+18"},
        {"\"10\" div 3", str("10"), Real(3), "number 3"},
        {"int64 div \"4\"", Int64(17), str("4"), "int64 4"},
    };
    for (const Case& c : cases) {
        ScopedRValue result;
        RValue a = c.a;
        a.flags = VALUE_FLAG_WRITABLE;
        RValue_OpIntDiv(&result, &a, &c.b);
        EXPECT_EQ(Show(result), c.expected) << c.what;
        EXPECT_EQ(result.flags, 0u) << c.what;
    }
    RValue seven = Int32(7), zero = Real(0.5); // truncates to a zero divisor
    ScopedRValue result;
    EXPECT_EQ(Raised([&] { RValue_OpIntDiv(&result, &seven, &zero); }), "divide by zero");
    EXPECT_EQ(Raised([&] { RValue_OpIntDivInt(&result, &seven, 0); }), "divide by zero");

    // When the reporter returns, div gives the number 0 and in-place division leaves its operand.
    g_ErrorsSuppressed = true;
    g_ErrorOccurred = false;
    RValue_OpIntDivInt(&result, &seven, 0);
    EXPECT_EQ(Show(result), "number 0");
    RValue v = Int32(7), izero = Int32(0);
    RValue_OpDivAssign(&v, &izero);
    EXPECT_EQ(Show(v), "int32 7");
    EXPECT_TRUE(g_ErrorOccurred);
    g_ErrorsSuppressed = false;
}
