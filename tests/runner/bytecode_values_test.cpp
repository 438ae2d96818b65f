// The byte-code machine's value operations, case by case as assembled byte code: the binary family,
// neg, not, conv and set, with their result types, widths and error texts.
//
// Each case is a row: a number value pushed first as a sentinel, the operands (plain items, or
// variables of self set before the run), the instruction, the result popped into self.r as its
// expected type, the sentinel popped into self.s. A sentinel that comes back whole shows the result
// had the expected width.
#include <cmath>
#include <limits>
#include <optional>

#include "bytecode_fixture.h"
#include "runtime/array.h"
#include "runtime/operators.h"

namespace bytecode_test {
namespace {

using bc::Asm;
using bc::B;
using bc::D;
using bc::F;
using bc::I;
using bc::L;
using bc::S;
using bc::V;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An operand: a plain item of its type, or (type V) a variable of self.
struct Item {
    enum Held { kNumber, kInt32, kInt64, kBool, kString, kUndefined, kNull, kArray, kStruct, kRef };
    uint32_t type = V;
    double d = 0;
    int64_t i = 0;
    std::string text;
    Held held = kNumber;
};
Item Make(uint32_t type, double d, int64_t i = 0, const char* text = "", Item::Held held = Item::kNumber) {
    Item item;
    item.type = type;
    item.d = d;
    item.i = i;
    item.text = text;
    item.held = held;
    return item;
}
Item Dbl(double d) {
    return Make(D, d);
}
Item Flt(double d) {
    return Make(F, d);
}
Item I32(int32_t v) {
    return Make(I, 0, v);
}
Item I64(int64_t v) {
    return Make(L, 0, v);
}
Item Bln(bool v) {
    return Make(B, 0, v ? 1 : 0);
}
Item Str(const char* text) {
    return Make(S, 0, 0, text);
}
Item VNum(double d) {
    return Make(V, d);
}
Item VInt(int32_t v) {
    return Make(V, 0, v, "", Item::kInt32);
}
Item VLong(int64_t v) {
    return Make(V, 0, v, "", Item::kInt64);
}
Item VBool(bool v) {
    return Make(V, 0, v ? 1 : 0, "", Item::kBool);
}
Item VStr(const char* text) {
    return Make(V, 0, 0, text, Item::kString);
}
Item VUndef() {
    return Make(V, 0, 0, "", Item::kUndefined);
}
Item VNull() {
    return Make(V, 0, 0, "", Item::kNull);
}
Item VArray() {
    return Make(V, 0, 0, "", Item::kArray);
}
Item VStruct() {
    return Make(V, 0, 0, "", Item::kStruct);
}
Item VRef() {
    return Make(V, 0, 3, "", Item::kRef);
}

// What the case leaves: the result (its item type, then its value's kind and payload), or the
// machine's error text (errors suppressed) and the runtime error thrown (errors reported).
struct Expect {
    uint32_t type = V; // the result's item type; F is converted to a number value before the store
    uint32_t kind = VALUE_REAL;
    double number = 0;
    int64_t integer = 0;
    std::string text;
    std::string error;  // VM_LastErrorText with errors suppressed
    std::string thrown; // the runtime error's message, errors reported
};
Expect Value(uint32_t type, uint32_t kind, double number, int64_t integer = 0, const char* text = "") {
    Expect e;
    e.type = type;
    e.kind = kind;
    e.number = number;
    e.integer = integer;
    e.text = text;
    return e;
}
Expect Number(double d, uint32_t type = V) {
    return Value(type, VALUE_REAL, d);
}
Expect Integer32(int32_t v, uint32_t type = V) {
    return Value(type, type == V ? VALUE_INT32 : VALUE_REAL, static_cast<double>(v), v);
}
Expect Integer64(int64_t v, uint32_t type = V) {
    return Value(type, VALUE_INT64, 0, v);
}
Expect Boolean(bool v, uint32_t type = B) {
    return Value(type, VALUE_BOOL, v ? 1.0 : 0.0);
}
Expect Text(const char* text, uint32_t type = V) {
    return Value(type, VALUE_STRING, 0, 0, text);
}
Expect Error(const char* text) {
    Expect e;
    e.error = text;
    return e;
}
Expect Thrown(const char* message) {
    Expect e;
    e.thrown = message;
    return e;
}
Expect Both(const char* suppressed, const char* thrown) {
    Expect e;
    e.error = suppressed;
    e.thrown = thrown;
    return e;
}

struct Case {
    const char* op;
    int32_t low16; // set's comparison kind << 8, shr's bit 15
    std::optional<Item> left;
    Item right;      // the top item; conv's source
    uint32_t target; // conv's target type (the second type)
    Expect expect;
};
Case Bin(const char* op, Item left, Item right, Expect e, int32_t low16 = 0) {
    return {op, low16, left, right, 0, e};
}
Case Un(const char* op, Item operand, Expect e) {
    return {op, 0, std::nullopt, operand, 0, e};
}
Case Conv(Item from, uint32_t to, Expect e) {
    return {"conv", 0, std::nullopt, from, to, e};
}
constexpr int32_t kLt = 1 << 8, kLe = 2 << 8, kEq = 3 << 8, kNe = 4 << 8, kGe = 5 << 8, kGt = 6 << 8;
Case Set(int32_t kind, Item left, Item right, Expect e) {
    return {"set", kind, left, right, 0, e};
}

constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();

const Case kCases[] = {
    // sub: the family's model.
    Bin("sub", VNum(10), VStr("3"), Number(7)),
    Bin("sub", VNum(10), VStr("abc"), Thrown("unable to convert string \"abc\" to float")),
    Bin("sub", VNum(10), VStr("abc"), Error("DoSub :: Execution Engine - Cannot operate on string type")),
    Bin("sub", VNum(2), Dbl(0.5), Number(1.5)),
    Bin("sub", I32(5), I32(7), Integer32(-2, I)),
    Bin("sub", I32(kMin32), I32(1), Integer32(std::numeric_limits<int32_t>::max(), I)),
    Bin("sub", VInt(5), I64(7), Integer64(-2)),
    Bin("sub", I64(5), I32(7), Integer64(-2, L)),
    Bin("sub", Dbl(1), VUndef(), Error("DoSub :1: undefined value")),
    Bin("sub", VArray(), Dbl(1), Error("DoSub :2: illegal array use")),
    Bin("sub", VStruct(), Dbl(1), Error("DoSub :2: Malformed variable")),
    Bin("sub", Bln(true), Bln(true), Error("DoSub:: Execution Error")),
    Bin("sub", Str("5"), Str("3"), Error("DoSub:: Execution Error")),
    // add: strings, and a number with a string on its right.
    Bin("add", VNum(2), VNum(3), Number(5)),
    Bin("add", VNum(1), I32(2), Number(3)),
    Bin("add", VInt(2), I32(3), Integer32(5)),
    Bin("add", VRef(), I32(1), Integer32(4)),
    Bin("add", VStr("ab"), VStr("cd"), Text("abcd")),
    Bin("add", Str("ab"), Str("cd"), Text("abcd", S)),
    Bin("add", Dbl(1.5), Str("2.7"), Number(2.5 + 1, D)),
    Bin("add", I32(std::numeric_limits<int32_t>::max()), Str("1"), Integer32(kMin32, I)),
    Bin("add", I64(1), Str("x"), Thrown("unable to convert string \"x\" to int64")),
    Bin("add", VStr("ab"), Dbl(1), Error("DoAdd :: Execution Error")),
    Bin("add", Str("ab"), Dbl(1), Error("DoAdd :: Execution Error")),
    // mul: a text repeated by a double or int32 on its left.
    Bin("mul", VInt(3), Str("ab"), Text("ababab")),
    Bin("mul", VInt(-1), Str("ab"), Text("")),
    Bin("mul", VNum(kNaN), Str("ab"), Text("")),
    Bin("mul", VInt(std::numeric_limits<int32_t>::max()), Str("ab"),
        Thrown("Memory allocation failed: Attempting to allocate 4294967295 bytes\n")),
    Bin("mul", I32(3), Str("ab"), Error("DoMul :: Execution Error")),
    Bin("mul", VStr("ab"), I32(3), Error("DoMul :: Execution Error")),
    Bin("mul", VArray(), Dbl(1), Error("Variable is malformed")),
    Bin("mul", Dbl(1), VArray(), Error("illegal array use")),
    Bin("mul", I32(70000), I32(70000), Integer32(static_cast<int32_t>(4900000000LL - 4294967296LL), I)),
    // div: integers truncate; doubles follow IEEE arithmetic.
    Bin("div", I32(7), I32(2), Integer32(3, I)),
    Bin("div", Dbl(7), I32(2), Number(3.5, D)),
    Bin("div", Dbl(1), Dbl(0), Number(kInf, D)),
    Bin("div", I32(7), I32(0), Error("DoDiv :: Divide by zero")),
    Bin("div", I32(kMin32), I32(-1), Integer32(kMin32, I)),
    Bin("div", I64(kMin64), I64(-1), Integer64(kMin64, L)),
    Bin("div", I32(7), VStr("x"), Error("DoDiv :1: Execution Engine - Cannot operate on string type")),
    Bin("div", VStr("x"), I32(7), Error("DoDiv :: Execution Engine - Cannot operate on string type")),
    // rem: the truncated integer quotient.
    Bin("rem", Dbl(7.9), Dbl(2.2), Number(3, D)),
    Bin("rem", I32(-7), I32(2), Integer32(-3, I)),
    Bin("rem", Dbl(5), Dbl(0.5), Error("DoRem :: Divide by zero")),
    Bin("rem", I32(kMin32), I32(-1), Integer32(kMin32, I)),
    Bin("rem", I64(kMin64), I32(-1), Integer64(kMin64, L)),
    Bin("rem", Dbl(kNaN), Dbl(1), Number(static_cast<double>(kMin64), D)),
    // mod: the floating remainder has the sign of the left.
    Bin("mod", Dbl(5.5), Dbl(2), Number(1.5, D)),
    Bin("mod", Dbl(-5.5), Dbl(2), Number(-1.5, D)),
    Bin("mod", Dbl(1), Dbl(1e-11), Error("DoMod :: Divide by zero")),
    Bin("mod", I32(7), I32(0), Error("DoMod :: Divide by zero")),
    Bin("mod", I32(-7), I32(3), Integer32(-1, I)),
    Bin("mod", I32(kMin32), I32(-1), Integer32(0, I)),
    Bin("mod", I64(kMin64), I64(-1), Integer64(0, L)),
    // and, or, xor: as int64; bools with bools stay bools.
    Bin("and", Dbl(6.9), I32(3), Number(2, D)),
    Bin("or", I64(4), Dbl(1), Integer64(5, L)),
    Bin("xor", I32(6), I32(3), Integer32(5, I)),
    Bin("and", Bln(true), Bln(false), Boolean(false)),
    Bin("or", Bln(true), Bln(false), Boolean(true)),
    Bin("xor", Bln(true), Bln(true), Boolean(false)),
    Bin("and", Bln(true), VNum(3), Number(1)),
    Bin("xor", Bln(true), VNum(3), Error("DoXor :: Execution Error")),
    Bin("and", Dbl(kNaN), I64(-1), Integer64(kMin64, L)),
    // shl, shr: 32 bits for an int32 left with a double or int32 count, else 64.
    Bin("shr", I32(-8), I32(1), Integer32(-4, I)),
    Bin("shr", I32(-8), I32(1), Integer32(0x7FFFFFFC, I), 0x8000),
    Bin("shl", I32(1), I32(33), Integer32(2, I)),
    Bin("shl", I64(1), I32(33), Integer64(int64_t{1} << 33, L)),
    Bin("shl", VNum(1), VNum(65), Number(2)),
    Bin("shl", VLong(1), I32(40), Integer64(int64_t{1} << 40)),
    Bin("shr", Dbl(-8), I32(1), Number(static_cast<double>(static_cast<uint64_t>(int64_t{-4})), D)),
    Bin("shr", Dbl(-8), I32(1), Number(static_cast<double>(INT64_MAX - 3), D), 0x8000),
    Bin("shl", I32(1), Dbl(kNaN), Number(1, D)),
    Bin("shl", I32(1), VUndef(), Error("DoShl :: undefined value")),
    Bin("shl", I64(1), VNum(1), Error("DoShl :: Execution Error")),

    // neg and not, in place.
    Un("neg", VBool(true), Value(V, VALUE_BOOL, -1)),
    Un("neg", VStr("5"), Number(-5)),
    Un("neg", Str("2.5"), Number(-2.5)),
    Un("neg", I32(kMin32), Integer32(kMin32, I)),
    Un("neg", I64(kMin64), Integer64(kMin64, L)),
    Un("neg", VRef(), Error("DoNeg :1: illegal reference use")),
    Un("neg", VUndef(), Error("DoNeg :1: undefined value")),
    Un("neg", VStr("x"),
       Both("DoNeg :: Execution Engine - Cannot operate on string type",
            "unable to convert string \"x\" to float")),
    Un("not", Bln(true), Boolean(false)),
    Un("not", I32(5), Integer32(-6, I)),
    Un("not", Dbl(5.7), Number(-6, D)),
    Un("not", Dbl(kNaN), Number(static_cast<double>(INT64_MAX), D)),
    Un("not", VStr("5"), Number(-6)),
    Un("not", VArray(), Error("DoNot :: illegal array use")),
    Un("not", VUndef(), Error("DoNot :: Malformed variable")),

    // conv: the source and target table.
    Conv(Dbl(0.5), B, Boolean(false)),
    Conv(Dbl(0.51), B, Boolean(true)),
    Conv(Str("TRUE"), B, Boolean(true)),
    Conv(Str("yes"), B, Thrown("unable to convert string \"yes\" to bool")),
    Conv(Dbl(2.5), S, Text("2.5", S)),
    Conv(Dbl(1e7), S, Text("1e+07", S)),
    Conv(I64(-1), S, Text("-1", S)),
    Conv(I32(-3), S, Text("-3", S)),
    Conv(Bln(true), S, Text("true", S)),
    Conv(Dbl(kNaN), I, Integer32(kMin32, I)),
    Conv(Dbl(1e30), L, Integer64(kMin64, L)),
    Conv(Dbl(-2.7), I, Integer32(-2, I)),
    Conv(I32(-5), L, Integer64(-5, L)),
    Conv(I64((int64_t{1} << 32) + 5), I, Integer32(5, I)),
    Conv(Str("12"), I, Integer32(12, I)),
    Conv(Str("1x"), I, Thrown("unable to convert string \"1x\" to int64")),
    Conv(Str("2.5"), D, Number(2.5, D)),
    Conv(Flt(2.7), D, Number(2, D)),
    Conv(Dbl(2.5), F, Number(2.5, F)),
    Conv(Str("ab"), V, Text("ab")),
    Conv(I64(7), V, Integer64(7)),
    Conv(Bln(true), V, Value(V, VALUE_BOOL, 1)),
    Conv(VBool(true), S, Text("1", S)),
    Conv(VUndef(), B, Boolean(false)),
    Conv(VUndef(), D, Error("DoConv :1: illegal undefined/null use")),
    Conv(VArray(), B, Error("DoConv :1: illegal array use")),
    Conv(VStruct(), B, Boolean(true)),
    Conv(VStruct(), L, Error("DoConv :: Execution Error")),
    Conv(VStr("7"), I, Integer32(7, I)),

    // set: numbers by their difference with the epsilon.
    Set(kEq, Dbl(1.0), Dbl(1.000001), Boolean(true)),
    Set(kLt, Dbl(1.0), Dbl(1.000001), Boolean(false)),
    Set(kLt, VNum(1.0), Dbl(1.1), Boolean(true)),
    Set(kGe, VNum(1.0), VNum(1.000001), Boolean(true)),
    Set(kEq, I32(3), I64(3), Boolean(true)),
    Set(kGt, I64(INT64_MAX), I64(kMin64), Boolean(true)),
    Set(kEq, Bln(true), Dbl(1), Boolean(true)),
    Set(kEq, VNum(kNaN), VNum(kNaN), Boolean(false)),
    Set(kNe, VNum(kNaN), VNum(kNaN), Boolean(true)),
    Set(kEq, Dbl(kInf), Dbl(kInf), Boolean(true)),
    Set(kEq, VNum(kInf), VNum(kInf), Boolean(true)),
    // Strings against numbers, parsed the number's way.
    Set(kEq, Str("10"), Dbl(10), Boolean(true)),
    Set(kEq, Str("abc"), Dbl(10), Boolean(false)),
    Set(kNe, Str("abc"), I32(10), Boolean(true)),
    Set(kLt, Str("abc"), Dbl(10), Thrown("unable to convert string \"abc\" to float")),
    Set(kLt, I32(10), Str("abc"), Thrown("unable to convert string \"abc\" to int64")),
    Set(kEq, Bln(true), Str("TRUE"), Boolean(true)),
    Set(kEq, Flt(1.5), Str("1.5"), Boolean(true)),
    Set(kEq, VLong(3), Str("3"), Boolean(true)),
    Set(kEq, Flt(1), Dbl(1), Boolean(false)),
    // Two strings: the same text in two records, lengths, the byte order.
    Set(kEq, Str("abc"), VStr("abc"), Boolean(true)),
    Set(kEq, Str("abc"), VStr("abcd"), Boolean(false)),
    Set(kLt, Str("abc"), Str("abd"), Boolean(true)),
    Set(kGt, Str("b"), Str("abc"), Boolean(true)),
    Set(kGt, Str("\xC3\xA9"), Str("z"), Boolean(true)),
    // Undefined, pointers and arrays.
    Set(kGt, VUndef(), VNum(1), Boolean(false)),
    Set(kNe, VUndef(), VNum(1), Boolean(true)),
    Set(kEq, VUndef(), VUndef(), Boolean(true)),
    Set(kEq, VArray(), Dbl(1), Boolean(false)),
    Set(kLt, VArray(), Dbl(1), Error("illegal array use")),
    Set(kLt, VArray(), VUndef(), Boolean(false)),
    Set(kEq, VStruct(), VStruct(), Boolean(true)),
    Set(kEq, VNull(), Dbl(1), Error("DoSet :2: Malformed variable")),
    Set(kEq, Dbl(1), VNull(), Error("DoSet :1: Malformed variable")),
};

class BytecodeValuesTest : public BytecodeTest {
protected:
    void Hold(const char* name, const Item& item) {
        RValue v{};
        switch (item.held) {
        case Item::kNumber:
            v = Real(item.d);
            break;
        case Item::kInt32:
            v = Int32(static_cast<int32_t>(item.i));
            break;
        case Item::kInt64:
            v = Int64(item.i);
            break;
        case Item::kBool:
            v = Bool(item.i != 0);
            break;
        case Item::kString:
            Self()->AddStringByName(name, item.text.c_str(), 0);
            return;
        case Item::kUndefined:
            v = Undef();
            break;
        case Item::kNull:
            v = Kind(VALUE_NULL);
            break;
        case Item::kArray:
            v.pArray = Array_Create();
            v.kind = VALUE_ARRAY;
            Self()->AddValueByName(name, &v, 0);
            RValue_Release(&v);
            return;
        case Item::kStruct:
            if (!struct_) struct_ = JS_NewObject();
            v = Kind(VALUE_OBJECT);
            v.pObj = struct_;
            break;
        case Item::kRef:
            v = Ref(0x1000005, static_cast<int32_t>(item.i));
            break;
        }
        Self()->AddValueByName(name, &v, 0);
    }

    static void Emit(Asm& a, datafile::DataFileWriter& w, const Item& item, const char* name) {
        switch (item.type) {
        case D:
            a.PushD(item.d);
            break;
        case F:
            a.PushF(static_cast<float>(item.d));
            break;
        case I:
            a.PushInt32(static_cast<int32_t>(item.i));
            break;
        case L:
            a.PushL(item.i);
            break;
        case B:
            a.PushB(item.i != 0);
            break;
        case S:
            a.PushS(static_cast<uint32_t>(w.StringIndex(item.text)));
            break;
        default:
            a.PushVar(bc::kSelf, name);
            break;
        }
    }

    BRObjectBase* struct_ = nullptr;
};

std::string Describe(const Case& c) {
    return std::string(c.op) + " case " + std::to_string(&c - kCases);
}

TEST_F(BytecodeValuesTest, EachOperationAsByteCode) {
    datafile::DataFileWriter w;
    std::vector<int32_t> rows;
    for (const Case& c : kCases) {
        Asm a;
        a.PushNumber(99); // the sentinel
        if (c.left) Emit(a, w, *c.left, "a");
        Emit(a, w, c.right, "b");
        const uint32_t second = c.left ? c.left->type : c.target;
        a.Op(c.op, c.right.type, second, c.low16);
        uint32_t type = c.expect.type;
        if (type == F) {
            a.Conv(F, V);
            type = V;
        }
        a.PopVar(bc::kSelf, "r", type).PopVar(bc::kSelf, "s");
        rows.push_back(a.AddTo(w, "gml_case_" + std::to_string(rows.size())));
    }
    Load(w);

    for (size_t n = 0; n < std::size(kCases); ++n) {
        const Case& c = kCases[n];
        SCOPED_TRACE(Describe(c));
        if (c.left) Hold("a", *c.left);
        Hold("b", c.right);
        RValue undefined = Undef();
        Self()->AddValueByName("r", &undefined, 0);
        Self()->AddValueByName("s", &undefined, 0);
        const Expect& e = c.expect;
        if (!e.thrown.empty()) {
            try {
                Run(rows[n]);
                ADD_FAILURE() << "expected the runtime error " << e.thrown;
            } catch (const BRTXLException& exception) {
                EXPECT_EQ(exception.message(), e.thrown);
            }
        }
        if (!e.error.empty()) {
            EXPECT_EQ(ErrorOf(rows[n]), e.error);
        }
        if (!e.thrown.empty() || !e.error.empty()) continue;

        Run(rows[n]);
        EXPECT_EQ(Var("s").val, 99) << "the result's width";
        const RValue r = Var("r");
        ASSERT_EQ(r.kind & KIND_MASK, e.kind);
        switch (e.kind) {
        case VALUE_STRING:
            EXPECT_STREQ(RValue_GetCString(&r), e.text.c_str());
            break;
        case VALUE_INT32:
            EXPECT_EQ(r.v32, e.integer);
            break;
        case VALUE_INT64:
            EXPECT_EQ(r.v64, e.integer);
            break;
        default:
            if (std::isnan(e.number))
                EXPECT_TRUE(std::isnan(r.val));
            else
                EXPECT_EQ(r.val, e.number);
        }
    }
}

// The epsilon is the comparison's own: a wider one makes set equal where the default does not.
TEST_F(BytecodeValuesTest, SetUsesTheComparisonEpsilon) {
    datafile::DataFileWriter w;
    Asm a;
    a.PushD(1.0).PushD(1.0005).Op("set", D, D, kEq).PopVar(bc::kSelf, "r", B);
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);
    Run(row);
    EXPECT_EQ(Var("r").val, 0);
    const double saved = Compare_GetEpsilon();
    Compare_SetEpsilon(0.001);
    Run(row);
    Compare_SetEpsilon(saved);
    EXPECT_EQ(Var("r").val, 1);
}

} // namespace
} // namespace bytecode_test
