#include <json-c/json.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calls_fixture.h"
#include "instance_stub.h"
#include "runtime/array.h"
#include "runtime/internal_functions.h"
#include "runtime/js_conversions.h"
#include "runtime/json_value.h"
#include "runtime/method.h"
#include "runtime/object_table.h"
#include "runtime/ref_type.h"
#include "runtime/static_struct.h"

namespace {

using InternalFunctionsTest = CallsTest;

RValue Str(const char* text) {
    RValue v;
    RValue_InitUndefined(&v);
    v.flags = 0;
    RValue_SetString(&v, text);
    return v;
}
RValue OfKind(uint32_t kind, int64_t payload = 0) {
    RValue v;
    v.v64 = payload;
    v.flags = 0;
    v.kind = kind;
    return v;
}

// Calls a registered built-in by name with the values.
std::string CallText(const char* name, std::vector<RValue> args) {
    std::vector<RValue*> pointers;
    for (RValue& a : args) pointers.push_back(&a);
    ScopedRValue result;
    Builtin_CallByIndex(nullptr, nullptr, result, static_cast<int32_t>(args.size()), Function_Find(name),
                        pointers.data());
    if (result.kind == VALUE_UNDEFINED) return "<undefined>";
    return CallsTest::Text(result);
}

// --- instanceof ---------------------------------------------------------------------------------------

TEST_F(InternalFunctionsTest, InternalInstanceofWalksThePrototypeChain) {
    CScriptRef* constructor = JS_CreateFunctionObject(nullptr, 0, true);
    BRObjectBase* prototypeObject = JS_NewObject();
    constructor->AddObject(0, prototypeObject, 0);
    BRObjectBase* child = JS_NewObject();
    child->m_prototype = prototypeObject;
    BRObjectBase* grandchild = JS_NewObject();
    grandchild->m_prototype = child;
    RValue c = ObjectValue(constructor);
    auto answer = [&](RValue value) {
        RValue args[2] = {c, value};
        ScopedRValue result;
        F_InstanceOf(result, nullptr, nullptr, 2, args);
        return result.kind == VALUE_BOOL ? static_cast<int>(result.val) : -1;
    };
    EXPECT_EQ(answer(ObjectValue(grandchild)), 1);
    EXPECT_EQ(answer(ObjectValue(JS_NewObject())), 0);
    EXPECT_EQ(answer(Number(1)), 0);

    CScriptRef* noPrototype = JS_CreateFunctionObject(nullptr, 0, true);
    auto error = [&](RValue constructorValue, RValue value) {
        return ErrorOf([&] {
            RValue args[2] = {constructorValue, value};
            ScopedRValue result;
            F_InstanceOf(result, nullptr, nullptr, 2, args);
        });
    };
    RValue unset;
    RValue_InitUnset(&unset);
    CScriptRef* noHook = JS_CreateFunctionObject(nullptr, 0, true);
    noHook->m_hasInstance = nullptr;
    EXPECT_EQ(error(ObjectValue(noPrototype), ObjectValue(child)),
              "Left-hand side of instanceof is not an object");
    EXPECT_EQ(error(Number(1), ObjectValue(child)),
              "Trying to look for instances of something which isn't an object");
    EXPECT_EQ(error(ObjectValue(JS_NewObject()), ObjectValue(child)),
              "Trying to find instances of something which isn't a function (2)");
    EXPECT_EQ(error(ObjectValue(noHook), ObjectValue(child)),
              "Trying to find instances of something which isn't a function (1)");
    EXPECT_EQ(error(unset, ObjectValue(child)), "rhs of instanceof does not exist");
    EXPECT_EQ(error(ObjectValue(nullptr), ObjectValue(child)), "<no error>");
}

TEST_F(InternalFunctionsTest, NewThroughTheConstructHook) {
    RValue constructible = ObjectValue(JS_CreateFunctionObject(nullptr, 0, true));
    ScopedRValue result;
    F_New(result, nullptr, nullptr, 1, &constructible);
    ASSERT_EQ(result.kind, VALUE_OBJECT);
    EXPECT_STREQ(result.pObj->m_className, "struct");
    RValue plainFunction = ObjectValue(JS_CreateFunctionObject(nullptr, 0, false));
    RValue unset;
    RValue_InitUnset(&unset);
    struct Case {
        RValue value;
        const char* message;
    } cases[] = {
        {plainFunction, "Trying to construct something that does not have a constructor"},
        {ObjectValue(JS_NewObject()), "Trying to construct something that isn't a function"},
        {Number(2), "Trying to construct something which isn't an object"},
        {unset, "Trying to find a constructor which does not exist"},
    };
    for (Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { F_New(result, nullptr, nullptr, 1, &c.value); }), c.message);
}

// --- numbers and texts
// -----------------------------------------------------------------------------------------

TEST_F(InternalFunctionsTest, ShortestTextOfNumbers) {
    struct Case {
        double value;
        int32_t digits;
        const char* text;
    } cases[] = {
        {1e21, 0, "1e+21"},
        {1e20, 0, "100000000000000000000"},
        {1.5e-7, 0, "1.5e-7"},
        {0.000001, 0, "0.000001"},
        {0.1, 0, "0.1"},
        {-0.0, 0, "-0"},
        {0.0, 0, "0"},
        {123.456, 0, "123.456"},
        {-2.5, 0, "-2.5"},
        {1.0 / 3.0, 0, "0.3333333333333333"},
        {1.5e21, 0, "1500000000000000000000"},
        {1.23e-5, 0, "0.0000123"},
        {2.0 / 3.0, 3, "0.667"},
        {1234.0, 2, "1200"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "NaN"},
        {-std::numeric_limits<double>::infinity(), 0, "-Infinity"},
        {5e-324, 0, "5e-324"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        ASSERT_TRUE(Number_ToShortestText(buffer, c.value, c.digits, sizeof buffer)) << c.text;
        EXPECT_STREQ(buffer, c.text);
    }
    char tiny[12];
    EXPECT_FALSE(Number_ToShortestText(tiny, 1.0, 5, sizeof tiny)) << "size below digits + 10";
    EXPECT_FALSE(Number_ToShortestText(tiny, 1.0 / 3.0, 0, sizeof tiny)) << "the text does not fit";
}

TEST_F(InternalFunctionsTest, ToNumberOfTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {" 12 ", 12},
        {"12px", nan},
        {"", 0},
        {"   ", 0},
        {"0x1f", 31},
        {"0X1F", 31},
        {"0x", nan},
        {"-Infinity", -inf},
        {"+Infinity", inf},
        {"Infinity", inf},
        {"Infinityx", nan},
        {"1e3", 1000},
        {"5X1", nan},
        {".5", 0.5},
        {"-.5e1", -5},
        {"+3", 3},
        {"1e", nan},
        {"abc", nan},
        {"\t\n12\xc2\xa0", 12},
        {"\xe2\x80\x83"
         "7",
         7},
        {"1_000", nan},
        {"1e400", inf},
    };
    for (const Case& c : cases) {
        RValue text = Str(c.text);
        RValue result;
        RValue_InitUnset(&result);
        EXPECT_EQ(F_JS_ToNumber(&result, &text, false), 0);
        ASSERT_EQ(result.kind, VALUE_REAL) << c.text;
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(result.val)) << c.text;
        else
            EXPECT_EQ(result.val, c.value) << c.text;
        RValue_Release(&text);
    }
    RValue big = Str("0x80000000");
    RValue result;
    F_JS_ToNumber(&result, &big, false);
    EXPECT_EQ(result.kind, VALUE_INT64) << "above int32";
    EXPECT_EQ(result.v64, 0x80000000ll);
    RValue_Release(&big);
    RValue small = Str("0x10");
    F_JS_ToNumber(&result, &small, true);
    EXPECT_EQ(result.kind, VALUE_INT64) << "int64 allowed";
    RValue_Release(&small);
    RValue digits = Str("9007199254740993");
    F_JS_ToNumber(&result, &digits, true);
    EXPECT_EQ(result.kind, VALUE_INT64);
    EXPECT_EQ(result.v64, 9007199254740993ll);
    RValue_Release(&digits);

    InstanceStubScope stubs;
    StubInstance instance(100042);
    RValue others[] = {OfKind(VALUE_NULL), Undefined(), OfKind(VALUE_INT32, 7), ObjectValue(&instance)};
    const double expected[] = {0, 0, 7, 100042};
    for (int i = 0; i < 4; ++i) {
        F_JS_ToNumber(&result, &others[i], false);
        EXPECT_EQ(result.val, expected[i]) << i;
    }
    RValue plain = ObjectValue(JS_NewObject());
    F_JS_ToNumber(&result, &plain, false);
    EXPECT_TRUE(std::isnan(result.val)) << "a struct without valueOf";
}

TEST_F(InternalFunctionsTest, ToStringOfValues) {
    RValue array = OfKind(VALUE_ARRAY);
    array.pArray = Array_Create();
    BRObjectBase* s = JS_NewObject();
    s->AddRealByName("n", 2, 0);
    struct Case {
        RValue value;
        const char* text;
    } cases[] = {
        {Number(0.1), "0.1"},
        {Number(-0.0), "0"},
        {Number(std::numeric_limits<double>::infinity()), "Infinity"},
        {Number(std::nan("")), "NaN"},
        {OfKind(VALUE_INT32, 12), "12"},
        {Undefined(), "undefined"},
        {OfKind(VALUE_NULL), "null"},
        {OfKind(VALUE_BOOL), "false"},
        {Str("same"), "same"},
        {ObjectValue(s), "{ n : 2 }"},
        {array, "[[unknown]]"},
    };
    for (Case& c : cases) {
        RValue result;
        EXPECT_EQ(F_JS_ToString(&result, &c.value), 0) << c.text;
        EXPECT_EQ(Text(result), c.text);
        RValue_Release(&result);
        RValue_Release(&c.value);
    }
    RValue bad = OfKind(VALUE_ITERATOR);
    RValue result;
    EXPECT_EQ(ErrorOf([&] { F_JS_ToPrimitive(&result, &bad, 0); }),
              "unhandled type for F_JS_ToPrimitive (14)");
    EXPECT_EQ(ErrorOf([&] { JS_IsCallable(&bad); }), "unhandled type for JS_IsCallable 14");
}

// --- the property protocol
// ---------------------------------------------------------------------------------------

TEST_F(InternalFunctionsTest, DefinePutAndDeleteFollowThePropertyFlags) {
    BRObjectBase* o = JS_NewObject();
    RValue one = Number(1);
    one.flags = 0; // not configurable, not writable
    EXPECT_EQ(JS_DefineOwnProperty(o, "fixed", &one, false), 1);
    RValue two = Number(2);
    two.flags = 0;
    EXPECT_EQ(JS_DefineOwnProperty(o, "fixed", &two, false), 0) << "a different value over a fixed one";
    EXPECT_EQ(JS_DefineOwnProperty(o, "fixed", &two, true), 2);
    EXPECT_EQ(JS_DefineOwnProperty(o, "fixed", &one, false), 1) << "the same value changes nothing";
    EXPECT_EQ(NumberVar(o, "fixed"), 1);
    RValue configurable = Number(3);
    configurable.flags = VALUE_FLAG_CONFIGURABLE;
    EXPECT_EQ(JS_DefineOwnProperty(o, "fixed", &configurable, false), 0);

    EXPECT_FALSE(JS_CanPut(o, "fixed"));
    EXPECT_EQ(ErrorOf([&] { JS_Put(o, &two, "fixed", true); }), "NoMessage");
    JS_Put(o, &two, "fixed", false);
    EXPECT_EQ(NumberVar(o, "fixed"), 1);
    EXPECT_TRUE(JS_CanPut(o, "fresh"));
    JS_Put(o, &two, "fresh", false);
    EXPECT_EQ(BRObjectBase_FindVarByName(o, "fresh")->flags, PROPERTY_FLAGS_ALL);
    EXPECT_TRUE(JS_HasProperty(o, "fresh"));
    EXPECT_TRUE(JS_HasProperty(o, "toString")) << "from the struct prototype";
    EXPECT_FALSE(JS_HasProperty(o, "missing"));

    ScopedRValue deleted;
    JS_DeleteProperty(o, &deleted, "fresh", false);
    EXPECT_EQ(deleted.val, 1);
    EXPECT_FALSE(JS_HasProperty(o, "fresh"));
    JS_DeleteProperty(o, &deleted, "fixed", false);
    EXPECT_EQ(deleted.val, 0);
    EXPECT_EQ(ErrorOf([&] { JS_DeleteProperty(o, &deleted, "fixed", true); }),
              "Trying to delete a non-configurable variable in a strict mode script.");
    JS_DeleteProperty(o, &deleted, "never", true);
    EXPECT_EQ(deleted.val, 1);

    o->m_flags &= ~OBJFLAG_EXTENSIBLE;
    EXPECT_EQ(JS_DefineOwnProperty(o, "other", &two, false), 0) << "not extensible";
    EXPECT_FALSE(JS_CanPut(o, "other"));
}

TEST_F(InternalFunctionsTest, LiteralsAndTheSmallInternals) {
    std::vector<RValue> pairs = {Str("a"), Number(1), Str("b"), Str("two"), Number(9), Number(3)};
    ScopedRValue literal;
    F_NewObject(literal, nullptr, nullptr, static_cast<int32_t>(pairs.size()), pairs.data());
    ASSERT_EQ(literal.kind, VALUE_OBJECT);
    EXPECT_EQ(NumberVar(literal.pObj, "a"), 1);
    EXPECT_EQ(BRObjectBase_FindVarByName(literal.pObj, "a")->flags, PROPERTY_FLAGS_ALL);
    EXPECT_EQ(Text(*BRObjectBase_FindVarByName(literal.pObj, "b")), "two");
    for (RValue& v : pairs) RValue_Release(&v);

    RValue elements[3] = {Number(1), Str("x"), Number(3)};
    ScopedRValue array;
    F_NewTXLArray(array, nullptr, nullptr, 3, elements);
    ASSERT_EQ(array.kind, VALUE_ARRAY);
    EXPECT_EQ(array.pArray->length, 3);
    EXPECT_EQ(Text(array.pArray->items[1]), "x");
    RValue compiled;
    RValue_NewArrayLiteral(&compiled, nullptr, 3, &elements[0], &elements[1], &elements[2]);
    EXPECT_EQ(compiled.pArray->length, 3);
    EXPECT_EQ(compiled.pArray->items[2].val, 3);
    EXPECT_EQ(compiled.pArray->refCount, g_ArrayCopyOnWrite ? 1 : compiled.pArray->refCount);
    RValue_Release(&compiled);
    RValue_Release(&elements[1]);

    BRObjectBase* self = JS_NewObject();
    BRObjectBase* other = JS_NewObject();
    struct Case {
        const char* name;
        uint32_t kind;
        BRObjectBase* object;
    } cases[] = {
        {"@@This@@", VALUE_OBJECT, self},          {"@@Other@@", VALUE_OBJECT, other},
        {"@@Global@@", VALUE_OBJECT, g_pGlobal},   {"@@GlobalScope@@", VALUE_OBJECT, g_pGlobal},
        {"@@NullObject@@", VALUE_OBJECT, nullptr}, {"@@Null@@", VALUE_NULL, nullptr},
    };
    for (const Case& c : cases) {
        ScopedRValue result;
        Builtin_CallByIndex(self, other, result, 0, Function_Find(c.name), nullptr);
        EXPECT_EQ(result.kind, c.kind) << c.name;
        if (c.kind == VALUE_OBJECT) {
            EXPECT_EQ(result.pObj, c.object) << c.name;
        }
    }
    RValue doomed = Str("gone");
    ScopedRValue deleted;
    Builtin_CallByIndex(nullptr, nullptr, deleted, 1, Function_Find("@@delete@@"),
                        std::vector<RValue*>{&doomed}.data());
    EXPECT_EQ(deleted.kind, VALUE_UNDEFINED);
    EXPECT_EQ(ErrorOf([] { CallText("$FAIL", {Number(5)}); }), "5");
    RValue printed = Str("printed as is");
    CallText("$PRINT", {printed});
    RValue_Release(&printed);
    EXPECT_NE(Console().find("printed as is"), std::string::npos);
    EXPECT_EQ(Function_Find("@@NewTXLArray@@"), Function_Find("@@NewTXLObject@@") + 1)
        << "one table, in order";
    EXPECT_EQ(Function_Find("@@SetStatic@@"), Function_Find("@@NewTXLObject@@") + 27);
}

TEST_F(InternalFunctionsTest, StructsAsJson) {
    BRObjectBase* s = JS_NewObject();
    s->AddRealByName("whole", 3, 0);
    s->AddRealByName("half", 0.5, 0);
    RValue text = Str("a\"b");
    s->AddValueByName("text", &text, 0);
    RValue_Release(&text);
    RValue array = OfKind(VALUE_ARRAY);
    array.pArray = Array_Create();
    RValue element = Number(1);
    Array_SetElementDirect(&array, &element, nullptr, 0);
    s->AddValueByName("list", &array, 0);
    RValue_Release(&array);
    s->AddObjectByName("self", s, 0); // deep nesting ends in null
    RValue value = ObjectValue(s);
    char* json = Json_Stringify(&value, false);
    json_tokener* tokener = json_tokener_new_ex(128); // deeper than the converter's 64 levels
    json_object* parsed = json_tokener_parse_ex(tokener, json, -1);
    json_tokener_free(tokener);
    MemoryManager_Free(json);
    ASSERT_NE(parsed, nullptr);
    json_object* field = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(parsed, "whole", &field));
    EXPECT_TRUE(json_object_is_type(field, json_type_int)) << "an integral number";
    EXPECT_EQ(json_object_get_int(field), 3);
    ASSERT_TRUE(json_object_object_get_ex(parsed, "half", &field));
    EXPECT_EQ(json_object_get_double(field), 0.5);
    ASSERT_TRUE(json_object_object_get_ex(parsed, "text", &field));
    EXPECT_STREQ(json_object_get_string(field), "a\"b");
    ASSERT_TRUE(json_object_object_get_ex(parsed, "list", &field));
    EXPECT_EQ(json_object_array_length(field), 1u);
    // The struct holds itself: the nesting ends in null instead of recursing without end.
    int depth = 0;
    for (json_object* at = parsed; at && json_object_object_get_ex(at, "self", &field); at = field) ++depth;
    EXPECT_GT(depth, 10);
    EXPECT_EQ(field, nullptr);
    json_object_put(parsed);
}

} // namespace
