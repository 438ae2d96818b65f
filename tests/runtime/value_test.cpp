#include <gtest/gtest.h>

#include "runtime/array.h"
#include "runtime/ref_type.h"
#include "runtime/string_record.h"
#include "runtime/value.h"

TEST(RefType, NamesAndCodes) {
    struct Case {
        const char* name;
        int32_t code;
    };
    const Case cases[] = {{"instance", 0x4000001},      {"ds_priority", 0x2000020}, {"room", 0x1000003},
                          {"particle_type", 0x4000010}, {"flexpanel", 0x8000007},   {"tileset", 0x100000D}};
    for (const Case& c : cases) {
        EXPECT_EQ(RefType_FromName(c.name), c.code) << c.name;
        EXPECT_STREQ(RefType_Name(c.code), c.name);
    }
    EXPECT_EQ(RefType_FromName("Room"), -1);
    EXPECT_STREQ(RefType_Name(0x1000010), "unknown");
}

TEST(Value, LayoutAndKindMasks) {
    static_assert(sizeof(RValue) == 16);
    static_assert(offsetof(RValue, flags) == 8 && offsetof(RValue, kind) == 12);
    EXPECT_TRUE(Kind_IsReference(VALUE_STRING));
    EXPECT_TRUE(Kind_IsReference(VALUE_ARRAY));
    EXPECT_TRUE(Kind_IsReference(VALUE_OBJECT));
    EXPECT_FALSE(Kind_IsReference(VALUE_ACCESSOR));
    EXPECT_FALSE(Kind_IsReference(VALUE_UNSET));
    EXPECT_TRUE(Kind_IsDropped(VALUE_ACCESSOR));
    EXPECT_FALSE(Kind_IsDropped(VALUE_STRING));
    EXPECT_FALSE(Kind_IsDropped(VALUE_UNSET));
}

TEST(Value, InitRefMapsAssetTaggedIds) {
    struct Case {
        int32_t id;
        int32_t refType;
        int32_t index;
    };
    const Case cases[] = {
        {(14 << 24) | 5, REFTYPE_INSTANCE, 5},
        {(3 << 24) | 2, REFTYPE_ROOM, 2},
        {(15 << 24) | 7, REFTYPE_PARTICLE_SYSTEM_INSTANCE, 7},
        {(0 << 24) | 0xFFFFFF, REFTYPE_OBJECT, 0xFFFFFF},
        {(13 << 24) | 1, REFTYPE_TILESET, 1},
    };
    for (const Case& c : cases) {
        RValue v;
        RValue_InitRef(&v, c.id);
        EXPECT_EQ(v.kind, VALUE_REF);
        EXPECT_EQ(RValue_RefType(v), c.refType);
        EXPECT_EQ(RValue_RefIndex(v), c.index);
    }
}

TEST(Value, BoolInitialisersAndSetters) {
    RValue v;
    RValue_InitBool(&v, 1);
    EXPECT_EQ(v.kind, VALUE_BOOL);
    EXPECT_EQ(v.val, 1.0);
    RValue_AssignBool(&v, 2);
    EXPECT_EQ(v.val, 1.0);
    RValue_AssignBool(&v, 0);
    EXPECT_EQ(v.val, 0.0);
}

TEST(Value, InitialisersKeepFlagsAndSettersReleaseFirst) {
    RValue v;
    v.flags = VALUE_FLAG_WRITABLE;
    RValue_InitReal(&v, 2.5);
    EXPECT_EQ(v.flags, VALUE_FLAG_WRITABLE);
    RValue_SetString(&v, "abc");
    EXPECT_EQ(v.flags, 0u);
    RefCountedString* record = v.pString;
    RValue copy;
    RValue_CopyInit(&copy, &v);
    EXPECT_EQ(record->count, 2);
    RValue_AssignReal(&copy, 1.0); // releases the string first
    EXPECT_EQ(record->count, 1);
    EXPECT_EQ(copy.kind, VALUE_REAL);
    RValue_Release(&v);
}

TEST(Value, AssignToItselfKeepsTheCount) {
    RValue v;
    RValue_SetString(&v, "self");
    RefCountedString* record = v.pString;
    RValue_Assign(&v, &v);
    EXPECT_EQ(v.pString, record);
    EXPECT_EQ(record->count, 1);
    EXPECT_STREQ(RValue_GetCString(&v), "self");
    RValue_CopyOver(&v, &v);
    EXPECT_EQ(record->count, 1);
    RValue_Release(&v);
}

TEST(Value, AssignReplacesAndSharesStrings) {
    RValue a, b;
    RValue_SetString(&a, "first");
    RValue_SetString(&b, "second");
    RefCountedString* second = b.pString;
    RValue_Assign(&a, &b);
    EXPECT_EQ(a.pString, second);
    EXPECT_EQ(second->count, 2);
    RValue_Release(&a);
    EXPECT_EQ(second->count, 1);
    RValue_Release(&b);
}

TEST(Value, NullReferencePayloadsCopyAndReleaseAsNothing) {
    for (uint32_t kind : {VALUE_STRING, VALUE_ARRAY, VALUE_OBJECT}) {
        RValue v, copy;
        v.v64 = 0;
        v.flags = 0;
        v.kind = kind;
        RValue_CopyInit(&copy, &v);
        EXPECT_EQ(copy.ptr, nullptr);
        RValue_Release(&copy);
        RValue_Release(&v);
    }
}

TEST(Value, ArrayCopiesCountReferencesWhileCopyOnWriteIsOn) {
    RValue a;
    a.flags = 0;
    a.kind = VALUE_ARRAY;
    a.pArray = Array_Create();
    EXPECT_EQ(a.pArray->refCount, 1);
    RValue b;
    RValue_CopyInit(&b, &a);
    EXPECT_EQ(a.pArray->refCount, 2);
    RValue_Release(&b);
    EXPECT_EQ(a.pArray->refCount, 1);
    EXPECT_EQ(b.pArray, a.pArray); // the payload is kept: the collector owns the record
    RValue_Release(&a);
}

namespace {
struct CountedNative : NativeObject {
    static inline int alive = 0;
    CountedNative() { ++alive; }
    ~CountedNative() override { --alive; }
};
} // namespace

TEST(Value, FreePayloadDestroysAnOwnedPointer) {
    RValue owned, borrowed;
    CountedNative native; // borrowed: never destroyed through the value
    RValue_InitPtr(&owned, new CountedNative);
    owned.flags = VALUE_FLAG_OWNS_PTR;
    RValue_InitPtr(&borrowed, &native);
    borrowed.flags = 0;
    EXPECT_EQ(CountedNative::alive, 2);
    RValue_FreePayload(&borrowed);
    RValue_FreePayload(&owned);
    EXPECT_EQ(CountedNative::alive, 1);
}
