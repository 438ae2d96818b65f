// JSON text parsed into values: objects become plain structs, arrays script arrays, recursively.
#include <gtest/gtest.h>

#include <string>

#include "runtime/array.h"
#include "runtime/collector_fixture.h"
#include "runtime/json_value.h"
#include "runtime/string_record.h"

namespace {

class JsonParseTest : public CollectorTest {};

const RValue* Member(const RValue& value, const char* name) {
    if (value.kind != VALUE_OBJECT || !value.pObj) return nullptr;
    return BRObjectBase_FindVarByName(value.pObj, name);
}

TEST_F(JsonParseTest, ObjectsAndArraysNest) {
    RValue value;
    RValue_InitUndefined(&value);
    ASSERT_TRUE(JsonParseToRValue(
        &value,
        R"({"type": "config", "value": {"audio": {"volume": 0.5, "muted": false}, "names": ["a", 2, null, []]}})"));
    ASSERT_EQ(value.kind, VALUE_OBJECT);
    const RValue* type = Member(value, "type");
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->pString->text, "config");
    const RValue* inner = Member(value, "value");
    ASSERT_NE(inner, nullptr);
    const RValue* audio = Member(*inner, "audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(Member(*audio, "volume")->val, 0.5);
    EXPECT_EQ(Member(*audio, "muted")->kind, VALUE_BOOL);
    const RValue* names = Member(*inner, "names");
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->kind, VALUE_ARRAY);
    ASSERT_EQ(names->pArray->length, 4);
    EXPECT_STREQ(names->pArray->items[0].pString->text, "a");
    EXPECT_EQ(names->pArray->items[1].val, 2);
    EXPECT_EQ(names->pArray->items[2].kind, VALUE_UNDEFINED);
    EXPECT_EQ(names->pArray->items[3].kind, VALUE_ARRAY);
    EXPECT_EQ(names->pArray->items[3].pArray->length, 0);

    // The parsed objects are ordinary collected objects: kept while referenced, the heap sound.
    GlobalObjectContainer_Add(value.pObj);
    GC_FullCollect();
    EXPECT_EQ(Member(*Member(*Member(value, "value"), "audio"), "volume")->val, 0.5);
    GlobalObjectContainer_Remove(value.pObj);
    RValue_Release(&value);
}

TEST_F(JsonParseTest, ErrorsLeaveUndefined) {
    RValue value;
    RValue_InitUndefined(&value);
    for (const char* text : {"{", "[1, 2", "{\"a\": }", "", "nul"}) {
        EXPECT_FALSE(JsonParseToRValue(&value, text)) << text;
        EXPECT_EQ(value.kind, VALUE_UNDEFINED) << text;
    }
    EXPECT_FALSE(JsonParseToRValue(&value, nullptr));
}

} // namespace
