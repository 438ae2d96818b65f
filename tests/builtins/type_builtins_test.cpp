// typeof and instanceof, next to the runtime's "@@typeof@@".
#include <string>
#include <vector>

#include "builtins/type_builtins.h"
#include "runtime/array.h"
#include "runtime/calls_fixture.h"
#include "runtime/method.h"
#include "runtime/object_table.h"
#include "runtime/ref_type.h"
#include "world/instance.h"

namespace {

class TypeBuiltinsTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        Function_Add("typeof", F_Typeof, 1, true);
        Function_Add("instanceof", F_Instanceof, 1, true);
    }
};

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

TEST_F(TypeBuiltinsTest, TypeofNamesEveryKind) {
    RValue array = OfKind(VALUE_ARRAY);
    array.pArray = Array_Create();
    RValue method = ObjectValue(JS_CreateFunctionObject(nullptr, 0, false));
    RValue plain = ObjectValue(JS_NewObject());
    struct Case {
        RValue value;
        const char* internal; // @@typeof@@
        const char* script;   // typeof
    } cases[] = {
        {Number(1.5), "number", "number"},
        {OfKind(VALUE_INT32, 4), "number", "int32"},
        {OfKind(VALUE_INT64, 4), "number", "int64"},
        {OfKind(VALUE_REF, MakeRefPayload(REFTYPE_SPRITE, 1)), "number", "ref"},
        {Str("s"), "string", "string"},
        {Undefined(), "undefined", "undefined"},
        {method, "function", "method"},
        {plain, "object", "struct"},
        {ObjectValue(nullptr), "object", "struct"},
        {OfKind(VALUE_NULL), "object", "null"},
        {OfKind(VALUE_BOOL), "boolean", "bool"},
        {array, "[[unknown]]", "array"},
        {OfKind(VALUE_PTR), "[[unknown]]", "ptr"},
    };
    for (Case& c : cases) {
        EXPECT_EQ(CallText("@@typeof@@", {c.value}), c.internal) << c.script;
        EXPECT_EQ(CallText("typeof", {c.value}), c.script);
    }
    RValue unset;
    RValue_InitUnset(&unset);
    EXPECT_EQ(CallText("@@typeof@@", {unset}), "undefined");
    EXPECT_EQ(ErrorOf([&] { CallText("typeof", {unset}); }), "typeof : argument is unset");
    for (Case& c : cases) RValue_Release(&c.value);
}

RValue& FooConstructor(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    return result;
}

TEST_F(TypeBuiltinsTest, InstanceofNamesTheClassAStructWasMadeBy) {
    const int32_t foo = Scripts().Add("Foo", FooConstructor, true);
    ScopedRValue made;
    RValue fooNumber = Number(foo);
    F_NewTXLObject(made, nullptr, nullptr, 1, &fooNumber);
    CInstance instance(0, 0, 100001, -1, false);
    CWeakRef* weak = WeakRef_Create(nullptr);
    BRObjectBase* literal = JS_NewObject();
    BRObjectBase* named = JS_NewObject();
    BRObjectBase* prototype = JS_NewObject();
    prototype->m_className = "___struct___17";
    named->m_prototype = prototype;
    struct Case {
        RValue value;
        const char* name;
    } cases[] = {
        {made, "Foo"},
        {ObjectValue(literal), "struct"},
        {ObjectValue(named), "struct"},
        {ObjectValue(&instance), "instance"},
        {ObjectValue(Method_ForFunctionIndex(foo)), "function"},
        {ObjectValue(weak), "weakref"},
        {Number(3), "<undefined>"},
        {ObjectValue(nullptr), "<undefined>"},
    };
    for (const Case& c : cases) EXPECT_EQ(CallText("instanceof", {c.value}), c.name);
    EXPECT_EQ(ErrorOf([&] { CallText("instanceof", {}); }), "too many arguments to instanceof");
}

} // namespace
