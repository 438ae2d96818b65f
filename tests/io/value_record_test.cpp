#include "io/value_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/buffer.h"
#include "runtime/array.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/string_record.h"

namespace {

// Record bytes made with the buffer's own writer.
struct RecordBytes {
    Buffer_Standard buffer{0, BUFFER_GROW, 1};
    RecordBytes& Int(int type, int64_t i) {
        RValue v;
        RValue_InitInt64(&v, i);
        buffer.Write(type, &v);
        return *this;
    }
    RecordBytes& Kind(uint32_t kind) { return Int(BUFFER_U32, kind); }
    RecordBytes& Length(int32_t length) { return Int(BUFFER_S32, length); }
    RecordBytes& Raw(const char* text) {
        buffer.WriteRaw(BUFFER_U8, text, static_cast<int>(strlen(text)));
        return *this;
    }
    std::vector<uint8_t> Bytes() const {
        return std::vector<uint8_t>(buffer.data, buffer.data + buffer.usedSize);
    }
};

// A fixed buffer holding exactly `bytes`, positioned at its start.
struct Loaded : Buffer_Standard {
    explicit Loaded(const std::vector<uint8_t>& bytes, size_t count)
        : Buffer_Standard(static_cast<int>(count), BUFFER_FIXED, 1) {
        WriteBytes(bytes.data(), 1, static_cast<int>(count));
        Seek(0, 0);
    }
    explicit Loaded(const std::vector<uint8_t>& bytes) : Loaded(bytes, bytes.size()) {}
};

RValueArray* NewArray(RValue* v, int32_t length) {
    RValueArray* array = Array_Create();
    Array_SetLength(array, length);
    v->pArray = array;
    v->kind = VALUE_ARRAY;
    v->flags = 0;
    return array;
}

void ExpectSame(const RValue& expected, const RValue& actual, const std::string& where) {
    ASSERT_EQ(actual.kind, expected.kind) << where;
    EXPECT_EQ(actual.flags, 0u) << where;
    switch (expected.kind) {
    case VALUE_STRING:
        EXPECT_STREQ(RValue_GetCString(&actual), RValue_GetCString(&expected)) << where;
        break;
    case VALUE_ARRAY: {
        const RValueArray* e = expected.pArray;
        const RValueArray* a = actual.pArray;
        ASSERT_NE(a, nullptr) << where;
        ASSERT_NE(a, e) << where; // a new array
        ASSERT_EQ(a->length, e->length) << where;
        EXPECT_EQ(a->capacity, e->length) << where;
        for (int32_t i = 0; i < e->length; ++i)
            ExpectSame(e->items[i], a->items[i], where + "[" + std::to_string(i) + "]");
        break;
    }
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_PTR:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
        EXPECT_EQ(actual.v64, expected.v64) << where;
        break;
    default:
        EXPECT_EQ(actual.v64, 0) << where;
        break; // nothing is stored after these kinds
    }
}

// Serialises, reads back from the start, and checks the whole buffer was consumed.
void RoundTrip(const RValue& value, RValue* back) {
    Buffer_Standard buffer(0, BUFFER_GROW, 1);
    ASSERT_TRUE(RValue_Serialise(&value, &buffer));
    uint32_t end = buffer.position;
    buffer.Seek(0, 0);
    ASSERT_TRUE(RValue_Deserialise(back, &buffer)) << ValueRecord_LastError();
    EXPECT_EQ(buffer.position, end);
}

class BRObjectStandIn : public BRObjectBase {
public:
    BRObjectStandIn() : BRObjectBase(0, VALUE_UNSET) {}
};

} // namespace

TEST(ValueRecord, EveryKindRoundTrips) {
    ScopedRValue values[15];
    RValue_InitReal(&values[0], -2.75);
    RValue_InitBool(&values[1], 1);
    RValue_SetString(&values[2], "h\xC3\xA9llo");
    RValue_SetString(&values[3], "");
    RValue_InitInt32(&values[4], -7);
    RValue_InitInt64(&values[5], INT64_MIN + 3);
    RValue_InitRefValue(&values[6], REFTYPE_SPRITE, 12);
    RValue_InitPtr(&values[7], reinterpret_cast<void*>(0x1234));
    RValue_InitUnset(&values[8]);
    RValue_InitUndefined(&values[9]);
    values[10].v64 = 0;
    values[10].kind = VALUE_NULL;
    values[11].v64 = 0x55; // an accessor's pointer is not stored
    values[11].kind = VALUE_ACCESSOR;
    RValueArray* outer = NewArray(&values[12], 4); // [1, "a", [int64 5, []], unset]
    RValue_InitReal(&outer->items[0], 1);
    RValue_SetString(&outer->items[1], "a");
    RValueArray* inner = NewArray(&outer->items[2], 2);
    RValue_InitInt64(&inner->items[0], 5);
    NewArray(&inner->items[1], 0);
    RValue_InitUnset(&outer->items[3]);
    NewArray(&values[13], 0);
    values[14].pString = nullptr; // a string value without a record reads back as the empty text
    values[14].kind = VALUE_STRING;

    for (int i = 0; i < 14; ++i) {
        ScopedRValue back;
        RoundTrip(values[i], &back);
        ExpectSame(values[i], back, "value " + std::to_string(i));
    }
    ScopedRValue back;
    RoundTrip(values[14], &back);
    EXPECT_EQ(back.kind, VALUE_STRING);
    EXPECT_STREQ(RValue_GetCString(&back), "");
}

TEST(ValueRecord, StructComesBackAsKind6WithoutObject) {
    BRObjectStandIn object;
    RValue value;
    RValue_InitObject(&value, &object);
    ScopedRValue back;
    RoundTrip(value, &back);
    EXPECT_EQ(back.kind, VALUE_OBJECT);
    EXPECT_EQ(back.pObj, nullptr);
}

TEST(ValueRecord, ArrayOfTwoNumbersBytes) {
    ScopedRValue value;
    RValueArray* array = NewArray(&value, 2);
    RValue_InitReal(&array->items[0], 1.5);
    RValue_InitReal(&array->items[1], -2.0);
    Buffer_Standard buffer(0, BUFFER_GROW, 1);
    ASSERT_TRUE(RValue_Serialise(&value, &buffer));
    const std::vector<uint8_t> expected = {
        2, 0, 0, 0, 2, 0, 0, 0,                   // kind array, length 2
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, // number 1.5
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0xC0, // number -2
    };
    EXPECT_EQ(std::vector<uint8_t>(buffer.data, buffer.data + buffer.usedSize), expected);

    Loaded loaded(expected);
    ScopedRValue back;
    ASSERT_TRUE(RValue_Deserialise(&back, &loaded));
    ASSERT_EQ(back.kind, VALUE_ARRAY);
    EXPECT_EQ(back.pArray->length, 2);
    EXPECT_EQ(back.pArray->capacity, 2);
    EXPECT_EQ(back.pArray->items[1].val, -2.0);
}

TEST(ValueRecord, SelfContainingAndTooDeepArraysEndInUndefined) {
    // a = [1, a]: the inner reference is written as undefined instead of recursing for ever.
    ScopedRValue cyclic;
    RValueArray* array = NewArray(&cyclic, 2);
    RValue_InitReal(&array->items[0], 1);
    array->items[1] = cyclic;
    ScopedRValue back;
    RoundTrip(cyclic, &back);
    ASSERT_EQ(back.kind, VALUE_ARRAY);
    EXPECT_EQ(back.pArray->items[0].val, 1.0);
    EXPECT_EQ(back.pArray->items[1].kind, VALUE_UNDEFINED);
    array->items[1].kind = VALUE_UNDEFINED; // the array held no count for itself

    // 600 nested arrays: the first VALUE_RECORD_MAX_DEPTH come back, the rest is undefined.
    ScopedRValue deep;
    RValue* at = &deep;
    for (int i = 0; i < 600; ++i) at = &NewArray(at, 1)->items[0];
    ScopedRValue deepBack;
    RoundTrip(deep, &deepBack);
    int depth = 0;
    for (const RValue* v = &deepBack; v->kind == VALUE_ARRAY; v = &v->pArray->items[0]) ++depth;
    EXPECT_EQ(depth, VALUE_RECORD_MAX_DEPTH);
}

TEST(ValueRecord, WriteFailureIsReported) {
    ScopedRValue text;
    RValue_SetString(&text, "does not fit");
    Buffer_Standard small(8, BUFFER_FIXED, 1);
    EXPECT_FALSE(RValue_Serialise(&text, &small));
}

TEST(ValueRecord, RecordThatWrapsRoundTheRingReadsBack) {
    Buffer_Standard ring(16, BUFFER_WRAP, 1);
    ring.Seek(0, 12);
    RValue value;
    RValue_InitInt32(&value, 5);
    ASSERT_TRUE(RValue_Serialise(&value, &ring));
    ring.Seek(0, 12);
    ScopedRValue back;
    ASSERT_TRUE(RValue_Deserialise(&back, &ring));
    EXPECT_EQ(back.kind, VALUE_INT32);
    EXPECT_EQ(back.v32, 5);
}

TEST(ValueRecord, DamagedRecordsGiveAnErrorAndUndefined) {
    auto expectRefused = [](IBuffer* buffer, const std::string& name) {
        ScopedRValue v;
        EXPECT_FALSE(RValue_Deserialise(&v, buffer)) << name;
        EXPECT_STRNE(ValueRecord_LastError(), "") << name;
        EXPECT_EQ(v.kind, VALUE_UNDEFINED) << name;
    };

    // Every strict prefix of a valid record: [ "abc", int64 7, [ 1.0 ], true ].
    std::vector<uint8_t> whole = RecordBytes()
                                     .Kind(VALUE_ARRAY)
                                     .Length(4)
                                     .Kind(VALUE_STRING)
                                     .Raw("abc")
                                     .Int(BUFFER_U8, 0)
                                     .Kind(VALUE_INT64)
                                     .Int(BUFFER_U64, 7)
                                     .Kind(VALUE_ARRAY)
                                     .Length(1)
                                     .Kind(VALUE_REAL)
                                     .Int(BUFFER_F64, 1)
                                     .Kind(VALUE_BOOL)
                                     .Int(BUFFER_F64, 1)
                                     .Bytes();
    {
        Loaded full(whole);
        ScopedRValue v;
        ASSERT_TRUE(RValue_Deserialise(&v, &full)) << ValueRecord_LastError();
        EXPECT_STREQ(ValueRecord_LastError(), "");
    }
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Loaded truncated(whole, cut);
        expectRefused(&truncated, "truncated at " + std::to_string(cut));
    }

    std::vector<uint8_t> nested;
    {
        RecordBytes deep;
        for (int i = 0; i < 100000; ++i) deep.Kind(VALUE_ARRAY).Length(1);
        nested = deep.Kind(VALUE_UNDEFINED).Bytes();
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"negative length", RecordBytes().Kind(VALUE_ARRAY).Length(-1).Bytes()},
        {"huge length", RecordBytes().Kind(VALUE_ARRAY).Length(0x7FFFFFFF).Bytes()},
        {"length past the bytes left",
         RecordBytes().Kind(VALUE_ARRAY).Length(3).Kind(VALUE_UNDEFINED).Kind(VALUE_UNDEFINED).Bytes()},
        {"kind 16", RecordBytes().Kind(16).Bytes()},
        {"kind -1", RecordBytes().Kind(0xFFFFFFFF).Bytes()},
        {"kind with high bits", RecordBytes().Kind(0x01000000).Bytes()},
        {"kind just below unset", RecordBytes().Kind(0xFFFFFE).Bytes()},
        {"string without terminator", RecordBytes().Kind(VALUE_STRING).Raw("abc").Bytes()},
        {"string without terminator inside an array", RecordBytes()
                                                          .Kind(VALUE_ARRAY)
                                                          .Length(2)
                                                          .Kind(VALUE_STRING)
                                                          .Raw("ok")
                                                          .Int(BUFFER_U8, 0)
                                                          .Kind(VALUE_STRING)
                                                          .Raw("abcdefgh")
                                                          .Bytes()},
        {"bad kind deep inside", RecordBytes()
                                     .Kind(VALUE_ARRAY)
                                     .Length(2)
                                     .Kind(VALUE_STRING)
                                     .Raw("ok")
                                     .Int(BUFFER_U8, 0)
                                     .Kind(99)
                                     .Bytes()},
        {"nesting 100000 deep", nested},
    };
    for (const Case& c : cases) {
        Loaded loaded(c.bytes);
        expectRefused(&loaded, c.name);
    }

    // A wrap buffer never ends a read, so only its size bounds a record: an array inside itself
    // for ever is refused once it declares more values than the ring could hold.
    Buffer_Standard ring(8, BUFFER_WRAP, 1);
    std::vector<uint8_t> loop = RecordBytes().Kind(VALUE_ARRAY).Length(1).Bytes();
    ring.WriteBytes(loop.data(), 1, static_cast<int>(loop.size()));
    expectRefused(&ring, "endless array in a ring");
}
