#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "instance_stub.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/js_object.h"
#include "runtime/method.h"
#include "runtime/nursery.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/script_ref.h"
#include "runtime/string_record.h"
#include "script_table_fixture.h"
#include "value_builders.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

RValue Object(BRObjectBase* object) {
    RValue v{};
    RValue_InitObject(&v, object);
    return v;
}

// String values live as long as the holder; the returned copies take no count.
struct Strings {
    std::deque<ScopedRValue> held;
    RValue operator()(const char* text) {
        ScopedRValue& v = held.emplace_back();
        RValue_SetString(&v, text);
        return v;
    }
};

// Arrays belong to the collector, which does not run here: they stay reachable from this list for
// the life of the process.
RValue ArrayOf(std::initializer_list<double> items) {
    static auto* held = new std::vector<RValueArray*>;
    RValueArray* array = Array_Create();
    held->push_back(array);
    Array_SetLength(array, static_cast<int32_t>(items.size()));
    int i = 0;
    for (double item : items) RValue_InitReal(&array->items[i++], item);
    return Kind(VALUE_ARRAY, reinterpret_cast<intptr_t>(array));
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const RuntimeErrorException& e) {
        return e.what();
    }
    return "<no error>";
}

struct SuppressErrors {
    SuppressErrors() {
        g_ErrorsSuppressed = true;
        g_ErrorOccurred = false;
    }
    ~SuppressErrors() {
        g_ErrorsSuppressed = false;
        g_ErrorOccurred = false;
    }
};

struct MethodObject : CScriptRef {};

const BuiltinFunctionRecord kDrawSprite = {"draw_sprite", nullptr, 4};

} // namespace

TEST(Conversions, KindNames) {
    BRObjectBase plain(0, VALUE_UNSET);
    MethodObject method;
    InstanceStubScope stubs;
    StubInstance instance(100001);
    struct Case {
        RValue value;
        const char* name;
    };
    const Case cases[] = {
        {Real(1), "number"},
        {Kind(VALUE_STRING), "string"},
        {Kind(VALUE_ARRAY), "array"},
        {Kind(VALUE_PTR), "ptr"},
        {Kind(VALUE_VEC3), "vec3"},
        {Kind(VALUE_UNDEFINED), "undefined"},
        {Object(&plain), "struct"},
        {Object(&method), "method"},
        {Object(&instance), "struct"},
        {Object(nullptr), "struct"},
        {Int32(1), "int32"},
        {Kind(VALUE_VEC4), "vec4"},
        {Kind(VALUE_VEC44), "vec44"},
        {Kind(VALUE_INT64), "int64"},
        {Kind(VALUE_ACCESSOR), "accessor"},
        {Kind(VALUE_NULL), "null"},
        {Bool(true), "bool"},
        {Kind(VALUE_ITERATOR), "iterator"},
        {Ref(REFTYPE_SPRITE, 1), "ref"},
        {Kind(VALUE_UNSET), "unknown"},
        {Kind(16), "unknown"},
    };
    for (const Case& c : cases) EXPECT_STREQ(RValue_KindName(&c.value), c.name) << c.name;
}

// Integer, real and pointer conversions of values and arguments, including the out-of-range rules.
TEST(Conversions, NumericTable) {
    Strings str;
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::function<int64_t()> convert;
        int64_t expected;
    };
    const Case cases[] = {
        {"ToInt32 3e9",
         [] {
             RValue v = Real(3e9);
             return RValue_ToInt32(&v);
         },
         INT32_MIN},
        {"ToInt32 -2.9",
         [] {
             RValue v = Real(-2.9);
             return RValue_ToInt32(&v);
         },
         -2},
        {"ToInt32 NaN",
         [&] {
             RValue v = Real(nan);
             return RValue_ToInt32(&v);
         },
         INT32_MIN},
        {"ToInt32 true",
         [] {
             RValue v = Bool(true);
             return RValue_ToInt32(&v);
         },
         1},
        {"ToInt32 digits",
         [&] {
             RValue v = str("1_000");
             return RValue_ToInt32(&v);
         },
         1000},
        {"ToInt32 int64",
         [] {
             RValue v = Kind(VALUE_INT64, 0x100000005);
             return RValue_ToInt32(&v);
         },
         5},
        {"ToInt32 ref",
         [] {
             RValue v = Ref(REFTYPE_SPRITE, 7);
             return RValue_ToInt32(&v);
         },
         7},
        {"ToInt32 null text",
         [] {
             RValue v = Kind(VALUE_STRING);
             return RValue_ToInt32(&v);
         },
         0},
        {"ToInt64 +inf",
         [] {
             RValue v = Real(kInf);
             return RValue_ToInt64(&v);
         },
         INT64_MAX},
        {"ToInt64 -inf",
         [] {
             RValue v = Real(-kInf);
             return RValue_ToInt64(&v);
         },
         INT64_MIN},
        {"ToInt64 NaN",
         [&] {
             RValue v = Real(nan);
             return RValue_ToInt64(&v);
         },
         0},
        {"ToInt64 -7.5",
         [] {
             RValue v = Real(-7.5);
             return RValue_ToInt64(&v);
         },
         -7},
        {"ToInt64 int32",
         [] {
             RValue v = Int32(-5);
             return RValue_ToInt64(&v);
         },
         -5},
        {"ToInt64 ref",
         [] {
             RValue v = Ref(REFTYPE_BUFFER, -2);
             return RValue_ToInt64(&v);
         },
         -2},
        {"ToInt64 digits",
         [&] {
             RValue v = str("9007199254740993");
             return RValue_ToInt64(&v);
         },
         9007199254740993},
        {"ToReal int64",
         [] {
             RValue v = Kind(VALUE_INT64, int64_t{1} << 40);
             return static_cast<int64_t>(RValue_ToReal(&v));
         },
         int64_t{1} << 40},
        {"ToReal ref",
         [] {
             RValue v = Ref(REFTYPE_ROOM, 3);
             return static_cast<int64_t>(RValue_ToReal(&v));
         },
         3},
        {"ToReal hex",
         [&] {
             RValue v = str("0x10");
             return static_cast<int64_t>(RValue_ToReal(&v));
         },
         16},
        {"ToPtr hex",
         [&] {
             RValue v = str("0x1F");
             return static_cast<int64_t>(RValue_ToPtr(&v));
         },
         31},
        {"ToPtr bare hex",
         [&] {
             RValue v = str("ff");
             return static_cast<int64_t>(RValue_ToPtr(&v));
         },
         255},
        {"ToPtr number",
         [] {
             RValue v = Real(-1.5);
             return static_cast<int64_t>(RValue_ToPtr(&v));
         },
         -1},
        {"ToPtr int32",
         [] {
             RValue v = Int32(-3);
             return static_cast<int64_t>(RValue_ToPtr(&v));
         },
         -3},
        {"Arg Int32 3e9",
         [] {
             RValue v = Real(3e9);
             return int64_t{Arg_GetInt32(&v, 0)};
         },
         -1294967296},
        {"Arg Int32 digits",
         [&] {
             RValue v = str("12.9");
             return int64_t{Arg_GetInt32(&v, 0)};
         },
         12},
        {"Arg Int32 int64",
         [] {
             RValue v = Kind(VALUE_INT64, 0x1FFFFFFFF);
             return int64_t{Arg_GetInt32(&v, 0)};
         },
         -1},
        {"Arg Int32 bool",
         [] {
             RValue v = Bool(true);
             return int64_t{Arg_GetInt32(&v, 0)};
         },
         1},
        {"Arg Int32 NaN",
         [&] {
             RValue v = Real(nan);
             return int64_t{Arg_GetInt32(&v, 0)};
         },
         0},
        {"Arg UInt32 -1.5",
         [] {
             RValue v = Real(-1.5);
             return int64_t{Arg_GetUInt32(&v, 0)};
         },
         4294967295},
        {"Arg UInt32 4294967295",
         [] {
             RValue v = Real(4294967295.0);
             return int64_t{Arg_GetUInt32(&v, 0)};
         },
         4294967295},
        {"Arg UInt32 -3e9",
         [] {
             RValue v = Real(-3e9);
             return int64_t{Arg_GetUInt32(&v, 0)};
         },
         0x80000000},
        {"Arg Int64 digits",
         [&] {
             RValue v = str("9007199254740993");
             return Arg_GetInt64(&v, 0);
         },
         9007199254740993},
        {"Arg Int64 ref",
         [] {
             RValue v = Ref(REFTYPE_BUFFER, -2);
             return Arg_GetInt64(&v, 0);
         },
         -2},
        {"Arg Int64 1e19",
         [] {
             RValue v = Real(1e19);
             return Arg_GetInt64(&v, 0);
         },
         INT64_MIN},
        {"Arg PtrOrNumber",
         [] {
             RValue v = Real(-2.5);
             return static_cast<int64_t>(Arg_GetPtrOrNumber(&v, 0));
         },
         -2},
        {"Arg PtrOrNumber ref",
         [] {
             RValue v = Ref(REFTYPE_SURFACE, 9);
             return static_cast<int64_t>(Arg_GetPtrOrNumber(&v, 0));
         },
         9},
    };
    for (const Case& c : cases) EXPECT_EQ(c.convert(), c.expected) << c.what;

    RValue minusThree = str("-3");
    EXPECT_EQ(Arg_GetFloat(&minusThree, 0), -3.0f);
    RValue digits = str("2.5");
    EXPECT_EQ(Arg_GetReal(&digits, 0), 2.5);
    EXPECT_EQ(Arg_GetFloat(&digits, 0), 2.5f);
    RValue notNumber = str("7 dwarves"); // begins with a digit but is no number
    EXPECT_TRUE(std::isnan(Arg_GetReal(&notNumber, 0)));
    RValue bigInt64 = Kind(VALUE_INT64, int64_t{1} << 40);
    EXPECT_EQ(Arg_GetReal(&bigInt64, 0), 1099511627776.0);
    EXPECT_EQ(RValue_AsReal(&bigInt64), 1099511627776.0);
    RValue half = Real(0.5);
    EXPECT_EQ(RValue_AsReal(&half), 0.5);
}

TEST(Conversions, BoolTable) {
    Strings str;
    int marker = 0;
    BRObjectBase plain(0, VALUE_UNSET);
    struct Case {
        RValue value;
        bool toBool;
        bool argBool;
    };
    const Case cases[] = {
        {Real(2), true, true},
        {Real(0.5), false, false},
        {Real(0.6), true, true},
        {Real(std::nan("")), false, false},
        {Bool(true), true, true},
        {Kind(VALUE_BOOL, 0x7FF8000000000000), false, true}, // NaN bool: not > 0.5, but != 0.0
        {Kind(VALUE_PTR, reinterpret_cast<intptr_t>(&marker)), true, true},
        {Kind(VALUE_PTR), false, false},
        {Object(&plain), true, true},
        {Int32(-1), false, false},
        {Ref(REFTYPE_SPRITE, 1), true, true},
        {Ref(REFTYPE_SPRITE, 0), false, false},
        {Kind(VALUE_INT64, 1), true, true},
        {Kind(VALUE_INT64, -1), false, false},
        {Kind(VALUE_UNDEFINED), false, false},
    };
    for (size_t n = 0; n < std::size(cases); ++n) {
        EXPECT_EQ(RValue_ToBool(&cases[n].value), cases[n].toBool) << n;
        EXPECT_EQ(RValue_AsBool(&cases[n].value), cases[n].toBool) << n;
        EXPECT_EQ(Arg_GetBool(&cases[n].value, 0), cases[n].argBool) << n;
    }

    struct Text {
        const char* text;
        bool result;
    };
    const Text texts[] = {{"TRUE", true}, {"true", true}, {"False", false},
                          {"0.6", true},  {"0.5", false}, {"2", true}};
    for (const Text& t : texts) {
        RValue v = str(t.text);
        EXPECT_EQ(RValue_ToBool(&v), t.result) << t.text;
    }
    RValue nullText = str(nullptr);
    EXPECT_FALSE(RValue_ToBool(&nullText));
    RValue nullRecord = Kind(VALUE_STRING);
    EXPECT_FALSE(RValue_ToBool(&nullRecord));
}

TEST(Conversions, Hashes) {
    Strings str;
    RValue digits = str("123456789");
    EXPECT_EQ(RValue_ToHash(&digits), 0x340BC6D9u); // the CRC-32 check value without the final inversion
    EXPECT_EQ(RValue_ToHash32(&digits), 0x340BC6D9u);
    RValue nullText = str(nullptr);
    EXPECT_EQ(RValue_ToHash(&nullText), 0xFFFFFFFFu);
    RValue nullRecord = Kind(VALUE_STRING);
    EXPECT_EQ(RValue_ToHash(&nullRecord), 0u);
    EXPECT_EQ(RValue_ToHash32(&nullRecord), 0u);

    RValue undefined = Kind(VALUE_UNDEFINED);
    EXPECT_EQ(RValue_ToHash(&undefined), 1u);
    EXPECT_EQ(RValue_ToHash32(&undefined), 1u);
    RValue minusOne = Int32(-1);
    EXPECT_EQ(RValue_ToHash(&minusOne), UINT64_MAX);
    RValue one = Real(1.0);
    EXPECT_EQ(RValue_ToHash(&one), 0x3FF0000000000000u);
    RValue big = Real(3e9);
    EXPECT_EQ(RValue_ToHash32(&big), 0x80000000u);
    RValue ref = Ref(REFTYPE_DS_MAP, 4);
    EXPECT_EQ(RValue_ToHash(&ref), static_cast<uint64_t>(MakeRefPayload(REFTYPE_DS_MAP, 4)));
    RValue array = ArrayOf({1, 2});
    EXPECT_EQ(RValue_ToHash32(&array),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(array.pArray->items)));
}

// Every conversion and reader error, with its exact text.
TEST(Conversions, ErrorTexts) {
    Strings str;
    BRObjectBase plain(0, VALUE_UNSET);
    InstanceStubScope stubs;
    StubInstance instance(100002);
    RValue immutable = ArrayOf({1});
    immutable.pArray->flags |= ARRAY_FLAG_IMMUTABLE;
    struct Case {
        std::function<void()> action;
        std::string text;
    };
    auto arg = [](RValue v, auto reader) { return [v, reader] { reader(&v); }; };
    const Case cases[] = {
        {arg(str("maybe"), RValue_ToBool), "unable to convert string \"maybe\" to bool"},
        {arg(ArrayOf({}), RValue_ToBool), "bool argument is array"},
        {arg(Kind(VALUE_UNSET), RValue_ToBool), "bool argument is unset"},
        {arg(Kind(VALUE_VEC3), RValue_ToBool), "bool argument incorrect type 4"},
        {arg(str("12x"), RValue_ToInt32), "unable to convert string \"12x\" to integer"},
        {arg(ArrayOf({}), RValue_ToInt32), "I32 argument is array"},
        {arg(Kind(VALUE_UNDEFINED), RValue_ToInt32), "I32 argument is undefined"},
        {arg(Object(&plain), RValue_ToInt32), "I32 argument incorrect type 6"},
        {arg(Kind(VALUE_UNSET), RValue_ToInt32), "I32 argument is unset"},
        {arg(Kind(VALUE_NULL), RValue_ToInt32), "I32 argument incorrect type 12"},
        {arg(str("x"), RValue_ToInt64), "unable to convert string \"x\" to int64"},
        {arg(ArrayOf({}), RValue_ToInt64), "INT64 argument is array"},
        {arg(Kind(VALUE_UNDEFINED), RValue_ToInt64), "I64 argument is undefined"},
        {arg(Object(&plain), RValue_ToInt64), "I64 argument incorrect type 6"},
        {arg(Kind(VALUE_UNSET), RValue_ToInt64), "I64 argument is unset"},
        {arg(str("1.5.2"), RValue_ToReal), "unable to convert string \"1.5.2\" to number"},
        {arg(Kind(VALUE_UNSET), RValue_ToReal), "REAL argument is unset"},
        {arg(Kind(VALUE_UNDEFINED), RValue_ToReal), "REAL argument incorrect type undefined"},
        {arg(Object(&plain), RValue_ToReal), "REAL argument incorrect type struct"},
        {arg(Kind(VALUE_UNDEFINED), RValue_ToPtr), "PTR argument is undefined"},
        {arg(Kind(VALUE_UNSET), RValue_ToPtr), "PTR argument is unset"},
        {arg(Kind(VALUE_NULL), RValue_ToPtr), "PTR argument incorrect type 12"},
        {arg(Kind(VALUE_UNSET), RValue_ToHash), "HASH argument is unset"},
        {arg(Kind(VALUE_UNSET), RValue_ToHash32), "HASH argument is unset"},
        {[&] {
             RValue v[2] = {Real(1), str("1")};
             Arg_GetBool(v, 1);
         },
         "Unknown Function argument 2 incorrect type (string) expecting a Boolean (BRGB)"},
        {[&] {
             RValue v = str("-x");
             Arg_GetFloat(&v, 0);
         },
         "Unknown Function argument 1 incorrect type (string) expecting a Number (BRGF)"},
        {[&] {
             RValue v = str("-3");
             Arg_GetReal(&v, 0);
         },
         "Unknown Function argument 1 incorrect type (string) expecting a Number (BRGR)"},
        {[&] {
             RValue v = Object(&instance);
             Arg_GetReal(&v, 0);
         },
         "Unknown Function argument 1 incorrect type (struct) expecting a Number (BRGR)"},
        {[&] {
             RValue v = Object(&plain);
             Arg_GetInt32(&v, 0);
         },
         "Unknown Function argument 1 incorrect type (struct) expecting a Number (BRGI32)"},
        {[&] {
             RValue v = str("-1");
             Arg_GetUInt32(&v, 0);
         },
         "Unknown Function argument 1 incorrect type (string) expecting a Number (BRGU32)"},
        {[&] {
             RValue v = Kind(VALUE_UNDEFINED);
             Arg_GetInt64(&v, 0);
         },
         "Unknown Function argument 1 incorrect type (undefined) expecting a Number"},
        {[&] {
             RValue v = Real(1);
             Arg_GetPtr(&v, 0);
         },
         "Unknown Function argument 1 incorrect type (number) expecting a Pointer"},
        {[&] {
             RValue v = Bool(true);
             Arg_GetPtrOrNumber(&v, 0);
         },
         "Unknown Function argument 1 incorrect type (bool) expecting a Number or Pointer"},
        {[&] {
             RValue v = Kind(VALUE_UNSET);
             Arg_GetString(&v, 0);
         },
         "Unknown Function argument 1 incorrect type (unknown) expecting a String (BRGS)"},
        {[&] {
             RValue v[3] = {Real(0), Real(0), Real(1)};
             Arg_GetArray(v, 2);
         },
         "Unknown Function :: argument 2 is not an array"},
        {[&] { Arg_GetArray(&immutable, 0, true); },
         "Unknown Function :: argument 0 cannot be an immutable array"},
        {[&] {
             RValue v = Object(&instance);
             Arg_GetStruct(&v, 0);
         },
         "Unknown Function argument 1 cannot be an instance"},
        {[&] {
             RValue v = Real(3);
             Arg_GetStruct(&v, 0);
         },
         "Unknown Function argument 1 incorrect type (number) needs to be a struct"},
        {[&] {
             RValue v = str("f");
             Arg_GetMethod(&v, 0, nullptr, nullptr);
         },
         "Unknown Function :: argument 0 is neither a method or a function"},
        {[&] {
             RValue v = Ref(REFTYPE_SPRITE, 1);
             Arg_GetMethod(&v, 0, nullptr, nullptr);
         },
         "Unknown Function :: argument 0 is neither a method or a function"},
        {[&] { RequireInstanceContext(&plain); }, "Unknown Function() must be called in an instance context"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.action), c.text);

    // The running built-in names the errors and is restored when its error propagates.
    EXPECT_STREQ(BuiltinFunction_GetName(), "Unknown Function");
    EXPECT_EQ(ErrorOf([&] {
                  CurrentBuiltinScope scope(&kDrawSprite);
                  RValue v[3] = {Real(0), Real(0), str("s")};
                  Arg_GetBool(v, 2);
              }),
              "draw_sprite argument 3 incorrect type (string) expecting a Boolean (BRGB)");
    EXPECT_EQ(CurrentBuiltin, nullptr);
    EXPECT_EQ(ErrorOf([&] {
                  CurrentBuiltinScope scope(&kDrawSprite);
                  RequireInstanceContext(nullptr);
              }),
              "draw_sprite() must be called in an instance context");
}

// When the reporter returns, each conversion gives its documented fallback.
TEST(Conversions, FallbacksWhenErrorsAreSuppressed) {
    Strings str;
    SuppressErrors suppress;
    RValue partial = str("12x");
    EXPECT_EQ(RValue_ToInt32(&partial), 12); // the value parsed so far
    EXPECT_EQ(RValue_ToInt64(&partial), 12);
    EXPECT_EQ(RValue_ToReal(&partial), 12.0);
    EXPECT_TRUE(g_ErrorOccurred);
    RValue unset = Kind(VALUE_UNSET, 77);
    EXPECT_EQ(RValue_ToHash(&unset), 77u);
    RValue text = str("abc");
    EXPECT_EQ(Arg_GetPtrOrNumber(&text, 0), -1);
    EXPECT_STREQ(Arg_GetString(&unset, 0), "");
    EXPECT_EQ(Arg_GetInt32(&text, 0), 0);
}

TEST(Arguments, StringsFromOtherKinds) {
    Nursery_Reset();
    Strings str;
    InstanceStubScope stubs;
    StubInstance instance(100003);
    struct Case {
        RValue value;
        const char* text;
    };
    const Case cases[] = {
        {Real(2.5), "2.50"},
        {ArrayOf({1, 2}), "[ 1,2 ]"},
        {ArrayOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         "[ 1,2,3,4,5,6,7,8,9,10,11,12 ]"}, // outgrows 16 bytes
        {Kind(VALUE_UNDEFINED), "undefined"},
        {Kind(VALUE_PTR), "null"},
        {Int32(-4), "-4"},
        {Kind(VALUE_INT64, 1099511627776), "1099511627776"},
        {Bool(true), "1"},
        {Ref(REFTYPE_BUFFER, 4), "ref buffer 4"},
        {Object(&instance), ""}, // no toString yet
        {str("as is"), "as is"},
        {str(nullptr), ""},
        {Kind(VALUE_STRING), ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(Arg_GetString(&c.value, 0), c.text) << c.text;
    Nursery_Reset();
}

TEST(Arguments, InstancesReadAsTheirId) {
    InstanceStubScope stubs;
    StubInstance instance(100007);
    RValue v = Object(&instance);
    EXPECT_EQ(Arg_GetInt32(&v, 0), 100007);
    EXPECT_EQ(Arg_GetUInt32(&v, 0), 100007u);
    EXPECT_EQ(Arg_GetInt64(&v, 0), 100007);
    EXPECT_EQ(Arg_GetFloat(&v, 0), 100007.0f);
    EXPECT_EQ(RValue_ToInt32(&v), 100007);
    EXPECT_EQ(RValue_ToReal(&v), 100007.0);
    EXPECT_TRUE(Arg_GetBool(&v, 0));
    EXPECT_EQ(ErrorOf([&] { Arg_GetReal(&v, 0); }),
              "Unknown Function argument 1 incorrect type (struct) expecting a Number (BRGR)");
    EXPECT_EQ(RequireInstanceContext(&instance), &instance);
}

RValue& NoScript(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    return result;
}

TEST(Arguments, ArraysStructsAndMethods) {
    Nursery_Reset();
    RValue array = ArrayOf({1});
    EXPECT_EQ(Arg_GetArray(&array, 0, true), array.pArray);
    array.pArray->flags |= ARRAY_FLAG_IMMUTABLE;
    EXPECT_EQ(Arg_GetArray(&array, 0), array.pArray); // immutable arrays pass unless refused

    BRObjectBase plain(0, VALUE_UNSET);
    RValue structValue = Object(&plain);
    EXPECT_EQ(Arg_GetStruct(&structValue, 0), &plain);

    MethodObject method;
    RValue methodValue = Object(&method);
    EXPECT_EQ(Arg_GetMethod(&methodValue, 0, nullptr, nullptr), &methodValue); // as is

    ScriptTableScope scripts;
    for (const char* name : {"a", "b", "c", "d"}) scripts.Add(name, NoScript);
    RValue numbers[] = {Real(100003), Int32(100003), Kind(VALUE_INT64, 100003), Ref(REFTYPE_SCRIPT, 100003)};
    const RValue* first = nullptr;
    for (const RValue& n : numbers) {
        const RValue* made = Arg_GetMethod(&n, 0, nullptr, nullptr);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->kind, VALUE_OBJECT);
        EXPECT_EQ(made->pObj->m_objectKind, OBJECT_KIND_SCRIPTREF);
        EXPECT_EQ(Method_GetFunctionIndex(made->pObj), 100003);
        EXPECT_STREQ(RValue_KindName(made), "method");
        if (first) {
            EXPECT_EQ(made->pObj, first->pObj); // one unbound method per function number
        }
        first = made;
    }
    Nursery_Reset();
}

TEST(Arguments, ReferenceArguments) {
    CurrentBuiltinScope scope(&kDrawSprite);
    RValue sprite = Ref(REFTYPE_SPRITE, 2);
    EXPECT_EQ(RefArg_Check(&sprite, 0, REFTYPE_SPRITE), MakeRefPayload(REFTYPE_SPRITE, 2));
    EXPECT_EQ(ErrorOf([&] { RefArg_Check(&sprite, 0, REFTYPE_ROOM); }),
              "draw_sprite argument 1 incorrect type (sprite) expecting a room");
    EXPECT_EQ(RefArg_Check(&sprite, 0, REFTYPE_ROOM, true), -1);
    RValue undefined = Kind(VALUE_UNDEFINED);
    EXPECT_EQ(ErrorOf([&] { RefArg_Check(&undefined, 0, REFTYPE_ROOM); }),
              "draw_sprite argument 1 incorrect type (undefined) expecting a room");
    EXPECT_EQ(RefArg_Check(&undefined, 0, REFTYPE_ROOM, true), -1);
    RValue four = Real(4);
    EXPECT_EQ(RefArg_Check(&four, 0, REFTYPE_ROOM), 4);

    int a = 0, c = 0;
    int* table[] = {&a, nullptr, &c};
    EXPECT_EQ(Arg_GetRefIndex(&sprite, 0, REFTYPE_SPRITE, 3, table), 2);
    struct Case {
        RValue value;
        std::string text;
    };
    const Case cases[] = {
        {Real(5), "draw_sprite argument 1 invalid reference to (sprite) - requested 5 max is 3"},
        {Real(-1), "draw_sprite argument 1 invalid reference to (sprite) - requested -1 max is 3"},
        {Ref(REFTYPE_SPRITE, 1),
         "draw_sprite argument 1 invalid reference to (sprite) - requested 1 max is 3"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ErrorOf([&] { Arg_GetRefIndex(&k.value, 0, REFTYPE_SPRITE, 3, table); }), k.text);
    RValue five = Real(5);
    EXPECT_EQ(Arg_GetRefIndex(&five, 0, REFTYPE_SPRITE, 3, table, true), 5); // quiet: the caller checks
    RValue room = Ref(REFTYPE_ROOM, 1);
    EXPECT_EQ(Arg_GetRefIndex(&room, 0, REFTYPE_SPRITE, 3, table, true, true), -1);

    auto even = [](int32_t index) { return index % 2 == 0; };
    EXPECT_EQ(Arg_GetRefChecked(&sprite, 0, REFTYPE_SPRITE, even), 2);
    RValue three = Real(3);
    EXPECT_EQ(ErrorOf([&] { Arg_GetRefChecked(&three, 0, REFTYPE_SPRITE, even); }),
              "draw_sprite argument 1 invalid reference to (sprite) - requested 3");
    EXPECT_EQ(Arg_GetRefChecked(&three, 0, REFTYPE_SPRITE, nullptr), 3);
}
