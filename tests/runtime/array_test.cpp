#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/array_element.h"
#include "runtime/array_values.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/property_object.h"
#include "runtime/string_record.h"
#include "runtime/text_form.h"
#include "value_builders.h"

namespace {

void ResetArrayState() {
    g_ArrayCopyOnWrite = true;
    g_CurrentArrayOwner = 0;
    g_ErrorsSuppressed = false;
    g_ErrorOccurred = false;
    g_PendingElementContainer = nullptr;
    g_CurrentVariableOwner = nullptr;
    ArrayIndexFailure_Clear();
}

class ArrayTest : public ::testing::Test {
protected:
    void SetUp() override { ResetArrayState(); }
    void TearDown() override { ResetArrayState(); }
};

// Makes v (holding nothing) an array value of the given numbers with the given owner stamp.
void MakeNumbers(RValue* v, std::initializer_list<double> numbers, int64_t owner = 0) {
    v->pArray = Array_Create();
    v->kind = VALUE_ARRAY;
    Array_SetLength(v->pArray, static_cast<int32_t>(numbers.size()));
    int i = 0;
    for (double n : numbers) RValue_InitReal(&v->pArray->items[i++], n);
    v->pArray->ownerStamp = owner;
}

std::vector<double> Numbers(const RValueArray* array) {
    std::vector<double> numbers;
    for (int32_t i = 0; i < array->length; ++i) numbers.push_back(array->items[i].val);
    return numbers;
}

// The message of the runtime error `f` raises, or "" when it raises none.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeErrorException& e) {
        return e.message();
    }
    return "";
}

std::string TextOf(const RValue& v) {
    char* text = RValue_TextForm(&v);
    std::string result = text;
    MemMgr_Free(text);
    return result;
}

BRObjectBase* NewObject(int32_t kind = OBJECT_KIND_STRUCT) {
    return BRObjectBase_Alloc(0, VALUE_UNSET, kind);
}

enum class WritePath { ElementForWrite, SetElement, SetElementDirect, IndexValueWrite, InPlace };

// Writes the number 99 at index through one of the write paths.
void WriteAt(WritePath path, RValue* target, int32_t index, bool grow = true) {
    RValue value = Real(99);
    switch (path) {
    case WritePath::ElementForWrite: {
        RValue* element = RValue_ArrayElementForWrite(target, index);
        EXPECT_EQ(GCContainerStack_Top(), RValueArray_Wrapper(target->pArray));
        if (element) RValue_AssignReal(element, 99);
        GCContainerStack_Pop();
        return;
    }
    case WritePath::SetElement:
        Array_SetElement(target, &value, nullptr, index);
        return;
    case WritePath::SetElementDirect:
        Array_SetElementDirect(target, &value, nullptr, index);
        return;
    case WritePath::InPlace: // compiled code's store: in place when it can be, else the full one
        if (!Array_TryStoreInPlace(target, &value, index)) Array_SetElement(target, &value, nullptr, index);
        return;
    case WritePath::IndexValueWrite: {
        ScopedRValue reference;
        if (Array_IndexValue(&reference, target, nullptr, index, true, grow)) {
            RValue* element = static_cast<RValue*>(reference.ptr);
            RValue_AssignReal(element, 99);
        }
        return;
    }
    }
}

// --- property objects used by the tests ----------------------------------------------------------

struct AccessorCall {
    int calls = 0;
    BRObjectBase* self = nullptr;
    BRObjectBase* other = nullptr;
    int32_t argumentCount = 0;
    int64_t index = 0;
    double value = 0;
};
AccessorCall g_Get, g_Set;

RValue& Getter42(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t count, RValue** arguments) {
    g_Get = {g_Get.calls + 1, self, other, count, arguments[0]->v64, 0};
    RValue_AssignReal(&result, 42);
    return result;
}

RValue& RecordingSetter(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t count,
                        RValue** arguments) {
    g_Set = {g_Set.calls + 1, self, other, count, arguments[1]->v64, arguments[0]->val};
    return result;
}

TEST_F(ArrayTest, GrowthByPathAndFlag) {
    struct Case {
        const char* name;
        WritePath path;
        int32_t initialLength; // elements 1, 2, 3 ...; capacity equal to it
        bool growByHalf;
        int32_t index;
        int32_t length, capacity;
        int32_t reserved = 0; // storage made ready beyond the capacity (0: none)
    };
    const Case cases[] = {
        {"empty array, write 5", WritePath::ElementForWrite, 0, false, 5, 6, 6},
        {"capacity 8, by half", WritePath::ElementForWrite, 8, true, 10, 11, 12},
        {"capacity 8, exact", WritePath::ElementForWrite, 8, false, 10, 11, 11},
        {"half is not enough", WritePath::ElementForWrite, 8, true, 20, 21, 21},
        {"inside the length", WritePath::ElementForWrite, 8, true, 3, 8, 8},
        {"set, empty array, write 5", WritePath::SetElement, 0, false, 5, 6, 6},
        {"set, by half", WritePath::SetElement, 8, true, 10, 11, 12},
        {"set, exact", WritePath::SetElement, 8, false, 10, 11, 11},
        {"direct, by half", WritePath::SetElementDirect, 8, true, 10, 11, 12},
        {"runtime index grows exactly", WritePath::IndexValueWrite, 8, true, 10, 11, 11},
        {"in place, empty array, write 5", WritePath::InPlace, 0, false, 5, 6, 6},
        {"in place, by half", WritePath::InPlace, 8, true, 10, 11, 12},
        {"in place, exact", WritePath::InPlace, 8, false, 10, 11, 11},
        {"in place, inside the length", WritePath::InPlace, 8, false, 3, 8, 8},
        // Appends within storage already reserved: the append shortcut must leave the grow-by-half
        // rule (and the zeroed slots it takes in) to the general path.
        {"in place, append into the reservation", WritePath::InPlace, 8, false, 8, 9, 9, 16},
        {"in place, append by half into the reservation", WritePath::InPlace, 8, true, 8, 9, 12, 16},
        {"in place, gap into the reservation", WritePath::InPlace, 8, false, 10, 11, 11, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRValue v;
        MakeNumbers(&v, {});
        Array_SetLength(v.pArray, std::max(c.initialLength, c.reserved));
        v.pArray->length = v.pArray->capacity = c.initialLength;
        for (int32_t i = 0; i < c.reserved; ++i)
            RValue_InitReal(&v.pArray->items[i], -1); // stale: growth zeroes it
        for (int32_t i = 0; i < c.initialLength; ++i) RValue_InitReal(&v.pArray->items[i], i + 1);
        if (c.growByHalf) v.pArray->flags |= ARRAY_FLAG_GROW_BY_HALF;

        WriteAt(c.path, &v, c.index);

        RValueArray* array = v.pArray;
        EXPECT_EQ(array->length, c.length);
        EXPECT_EQ(array->capacity, c.capacity);
        for (int32_t i = 0; i < array->length; ++i) {
            const RValue& element = array->items[i];
            double expected = i == c.index ? 99 : i < c.initialLength ? i + 1 : 0;
            EXPECT_EQ(element.kind, VALUE_REAL) << "element " << i;
            EXPECT_EQ(element.val, expected) << "element " << i;
        }
        // Slots past the length are zero too, so later growth inside the capacity reads 0.
        for (int32_t i = array->length; i < array->capacity; ++i) EXPECT_EQ(array->items[i].v64, 0);
        EXPECT_GE(array->reserved, array->capacity);
    }
}

// Writes past the end, one after another, keep the capacity scripts see (the new length) while the
// storage behind it grows geometrically: the elements move a logarithmic number of times, and a second write
// past the end further on still finds the gap it opens as zeros.
TEST_F(ArrayTest, WritesPastTheEndReserveStorageGeometrically) {
    for (WritePath path : {WritePath::SetElement, WritePath::InPlace, WritePath::ElementForWrite}) {
        ScopedRValue v;
        MakeNumbers(&v, {});
        int moves = 0;
        const RValue* storage = nullptr;
        for (int32_t i = 0; i < 100000; ++i) {
            WriteAt(path, &v, i);
            if (v.pArray->items != storage) ++moves;
            storage = v.pArray->items;
            ASSERT_EQ(v.pArray->length, i + 1);
            ASSERT_EQ(v.pArray->capacity, i + 1);
        }
        EXPECT_LE(moves, 20);
        EXPECT_GE(v.pArray->reserved, 100000);
        WriteAt(path, &v, 100005);
        ASSERT_EQ(v.pArray->length, 100006);
        for (int32_t i = 100000; i < 100005; ++i) {
            EXPECT_EQ(v.pArray->items[i].kind, VALUE_REAL);
            EXPECT_EQ(v.pArray->items[i].val, 0.0) << i;
        }
        EXPECT_EQ(v.pArray->items[100005].val, 99.0);
    }
}

// Compiled code's element shortcuts decline every case the full operation treats specially.
TEST_F(ArrayTest, InPlaceElementAccessDeclinesTheSpecialCases) {
    ScopedRValue plain, shared, copy, immutable, withProperty, notArray;
    MakeNumbers(&plain, {1, 2, 3});
    MakeNumbers(&shared, {1, 2, 3}, 1);
    RValue_CopyInit(&copy, &shared);
    g_CurrentArrayOwner = 2; // a foreign owner: writing the shared array must copy it
    MakeNumbers(&immutable, {1, 2, 3});
    immutable.pArray->flags |= ARRAY_FLAG_IMMUTABLE;
    MakeNumbers(&withProperty, {1, 2, 3});
    RValue_InitObject(&withProperty.pArray->items[1], PropertyObject_Create(nullptr, nullptr, nullptr));
    RValue_InitReal(&notArray, 7);
    const RValue number = Real(5);
    ScopedRValue nested;
    MakeNumbers(&nested, {9});
    // Appends into a reservation: shared with a foreign owner, immutable, and an owner stamp that
    // differs from the current one take the full path.
    ScopedRValue sharedRoomy, sharedRoomyCopy, immutableRoomy;
    for (RValue* roomy : {&sharedRoomy, &immutableRoomy}) {
        MakeNumbers(roomy, {1, 2, 3, 0, 0, 0, 0, 0}, roomy == &sharedRoomy ? 1 : 2);
        roomy->pArray->length = roomy->pArray->capacity = 3;
    }
    RValue_CopyInit(&sharedRoomyCopy, &sharedRoomy);
    immutableRoomy.pArray->flags |= ARRAY_FLAG_IMMUTABLE;

    struct Case {
        const char* name;
        RValue* target;
        int32_t index;
        const RValue* value;
        bool stores, reads;
    };
    const Case cases[] = {
        {"plain element", &plain, 1, &number, true, true},
        {"past the length", &plain, 3, &number, false, false}, // fresh array: no reservation yet
        {"negative index", &plain, -1, &number, false, false},
        {"shared with a foreign owner", &shared, 0, &number, false, true},
        {"immutable", &immutable, 0, &number, false, true},
        {"property object", &withProperty, 1, &number, false, false},
        {"not an array", &notArray, 0, &number, false, false},
        {"an array stored", &plain, 0, &nested, false, true},
        {"append, shared with a foreign owner", &sharedRoomy, 3, &number, false, false},
        {"append, immutable", &immutableRoomy, 3, &number, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Array_ReadableElement(c.target, c.index) != nullptr, c.reads);
        EXPECT_EQ(Array_TryStoreInPlace(c.target, c.value, c.index), c.stores);
    }
    EXPECT_EQ(Numbers(plain.pArray), (std::vector<double>{1, 5, 3}));
    EXPECT_EQ(Numbers(copy.pArray), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Numbers(sharedRoomyCopy.pArray), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Numbers(immutableRoomy.pArray), (std::vector<double>{1, 2, 3}));
}

// In-place stores that hold or drop a string: an element stored over itself keeps its string when
// the element is its only holder, a number over a string releases it, a string over a number takes
// a reference.
TEST_F(ArrayTest, InPlaceStoresKeepStringCountsRight) {
    ScopedRValue array;
    MakeNumbers(&array, {1, 2, 3});
    RValue* items = array.pArray->items;
    RValue_SetString(&items[0], "only held by the element");
    RefCountedString* own = items[0].pString;
    EXPECT_TRUE(Array_TryStoreInPlace(&array, &items[0], 0));
    ASSERT_EQ(items[0].kind, static_cast<uint32_t>(VALUE_STRING));
    EXPECT_EQ(items[0].pString, own);
    EXPECT_EQ(own->count, 1);

    ScopedRValue text;
    RValue_SetString(&text, "stored twice");
    RefCountedString* stored = text.pString;
    EXPECT_TRUE(Array_TryStoreInPlace(&array, &text, 1));
    EXPECT_EQ(stored->count, 2);
    RefString_AddRef(stored);
    const RValue number = Real(4);
    EXPECT_TRUE(Array_TryStoreInPlace(&array, &number, 1));
    EXPECT_EQ(stored->count, 2); // the test's own reference and text's
    RefString_Release(stored);
    EXPECT_EQ(items[1].kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(items[1].val, 4.0);
}

TEST_F(ArrayTest, CopyOnWriteByOwner) {
    struct Case {
        const char* name;
        WritePath path;
        int64_t arrayOwner, currentOwner;
        int holders;
        bool copyOnWrite;
        bool copies;
    };
    const Case cases[] = {
        {"foreign owner, shared", WritePath::ElementForWrite, 1, 2, 2, true, true},
        {"the owner itself", WritePath::ElementForWrite, 1, 1, 2, true, false},
        {"foreign owner, sole holder", WritePath::ElementForWrite, 1, 2, 1, true, false},
        {"copy-on-write off", WritePath::ElementForWrite, 1, 2, 2, false, false},
        {"set, foreign owner, shared", WritePath::SetElement, 1, 2, 2, true, true},
        {"set, the owner itself", WritePath::SetElement, 1, 1, 2, true, false},
        {"set, copy-on-write off", WritePath::SetElement, 1, 2, 2, false, false},
        {"direct never copies", WritePath::SetElementDirect, 1, 2, 2, true, false},
        {"runtime index, foreign owner", WritePath::IndexValueWrite, 1, 2, 2, true, true},
        {"runtime index, the owner itself", WritePath::IndexValueWrite, 1, 1, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetArrayState();
        g_ArrayCopyOnWrite = c.copyOnWrite;
        ScopedRValue first, second;
        MakeNumbers(&first, {1, 2, 3}, c.arrayOwner);
        RValueArray* original = first.pArray;
        RValue* written = &first;
        if (c.holders == 2) {
            RValue_CopyInit(&second, &first);
            written = &second;
        }
        EXPECT_EQ(original->refCount, c.copyOnWrite ? c.holders : 0); // not counted while off

        g_CurrentArrayOwner = c.currentOwner;
        WriteAt(c.path, written, 1, false);

        if (c.copies) {
            ASSERT_NE(written->pArray, original);
            EXPECT_EQ(Numbers(original), (std::vector<double>{1, 2, 3}));
            EXPECT_EQ(Numbers(written->pArray), (std::vector<double>{1, 99, 3}));
            EXPECT_EQ(written->pArray->ownerStamp, c.currentOwner);
            EXPECT_EQ(written->pArray->refCount, 1);
            EXPECT_EQ(original->refCount, c.holders - 1);
        } else {
            EXPECT_EQ(written->pArray, original);
            EXPECT_EQ(Numbers(original), (std::vector<double>{1, 99, 3}));
        }
    }
}

// Growing a shared array through a foreign owner must not lengthen the array the other holder sees.
TEST_F(ArrayTest, RuntimeIndexCopiesASharedArrayBeforeGrowingIt) {
    ScopedRValue first, second;
    MakeNumbers(&first, {1, 2, 3}, 1);
    RValue_CopyInit(&second, &first);
    RValueArray* original = first.pArray;
    g_CurrentArrayOwner = 2;

    ScopedRValue reference;
    ASSERT_TRUE(Array_IndexValue(&reference, &second, nullptr, 5, true, true));

    EXPECT_EQ(original->length, 3);
    EXPECT_EQ(original->capacity, 3);
    EXPECT_EQ(Numbers(original), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(original->refCount, 1);
    ASSERT_NE(second.pArray, original);
    EXPECT_EQ(second.pArray->length, 6);
    EXPECT_EQ(reference.ptr, &second.pArray->items[5]);
}

TEST_F(ArrayTest, ElementReferenceForWriting) {
    ScopedRValue v, reference;
    MakeNumbers(&v, {1, 2});
    ASSERT_TRUE(Array_IndexValue(&reference, &v, nullptr, 0, true, false));
    EXPECT_EQ(reference.kind, VALUE_PTR);
    EXPECT_EQ(reference.flags, 0xCAFEBABEu);
    EXPECT_EQ(reference.ptr, &v.pArray->items[0]);
    EXPECT_EQ(v.pArray->items[0].kind, VALUE_ARRAY); // ready to be indexed again
    EXPECT_EQ(g_PendingElementContainer, RValueArray_Wrapper(v.pArray));

    ScopedRValue read;
    ASSERT_TRUE(Array_IndexValue(&read, &v, nullptr, 1, false, false));
    EXPECT_EQ(read.val, 2);
    EXPECT_EQ(g_PendingElementContainer, nullptr);
}

TEST_F(ArrayTest, IndexOutsideTheArrayRecordsTheFailure) {
    struct Case {
        const char* name;
        int32_t index;
        bool write, grow;
    };
    const Case cases[] = {
        {"read -1", -1, false, false},
        {"read the length", 3, false, false},
        {"write -1", -1, true, true},
        {"write past the end without growth", 7, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrayIndexFailure_Clear();
        ScopedRValue v, out;
        MakeNumbers(&v, {1, 2, 3});
        RValue_SetString(&out, "old"); // released, not leaked
        EXPECT_FALSE(Array_IndexValue(&out, &v, nullptr, c.index, c.write, c.grow));
        EXPECT_EQ(out.kind, VALUE_REAL);
        EXPECT_EQ(out.val, 0);
        EXPECT_TRUE(g_ArrayIndexFailure.failed);
        EXPECT_EQ(g_ArrayIndexFailure.index, c.index);
        EXPECT_EQ(g_ArrayIndexFailure.index2, 0);
        EXPECT_EQ(g_ArrayIndexFailure.length, 3);
        EXPECT_EQ(g_ArrayIndexFailure.length2, -1);
        EXPECT_EQ(v.pArray->length, 3);
    }

    ScopedRValue v;
    MakeNumbers(&v, {1, 2, 3});
    RValue value = Real(5);
    ArrayIndexFailure_Clear();
    Array_SetElement(&v, &value, nullptr, -1);
    EXPECT_TRUE(g_ArrayIndexFailure.failed);
    EXPECT_EQ(Numbers(v.pArray), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Array_ElementForWrite(&v, -1), nullptr); // the compiled write is dropped

    EXPECT_EQ(ErrorOf([] { ArrayIndexFailure_Report(); }), "Variable Index [-1] out of range [3]");
    EXPECT_FALSE(g_ArrayIndexFailure.failed);
    EXPECT_EQ(ErrorOf([] { ArrayIndexFailure_Report(); }), "");

    ScopedRValue noRecord, out;
    noRecord.kind = VALUE_ARRAY;
    EXPECT_FALSE(Array_IndexValue(&out, &noRecord, nullptr, 0, false, false));
    EXPECT_EQ(g_ArrayIndexFailure.length, 0);
}

TEST_F(ArrayTest, ErrorTexts) {
    ScopedRValue numbers, scalar, unset, immutable;
    MakeNumbers(&numbers, {1, 2, 3});
    RValue_InitReal(&scalar, 4);
    RValue_InitUnset(&unset);
    MakeNumbers(&immutable, {1, 2, 3});
    immutable.pArray->flags |= ARRAY_FLAG_IMMUTABLE;
    RValue value = Real(9);

    struct Case {
        const char* name;
        std::function<void()> run;
        std::string text;
    };
    const Case cases[] = {
        {"compiled read past the end", [&] { RValue_ArrayElement(&numbers, 5); },
         "index out of bounds request 5 maximum size is 3"},
        {"compiled read of a non-array", [&] { RValue_ArrayElement(&scalar, 0); },
         "trying to index variable that is not an array"},
        {"runtime read of a non-array",
         [&] {
             ScopedRValue out;
             Array_IndexValue(&out, &scalar, nullptr, 0, false, false);
         },
         "trying to index a variable which is not an array"},
        {"unset argument", [&] { Array_ElementIfPresent(&unset, 0); }, "ARRAY argument is unset"},
        {"immutable, compiled write", [&] { Array_ElementForWrite(&immutable, 1); },
         "Unable to write to immutable array"},
        {"immutable, set", [&] { Array_SetElement(&immutable, &value, nullptr, 5); },
         "Unable to write to immutable array"},
        {"immutable, direct", [&] { Array_SetElementDirect(&immutable, &value, nullptr, 1); },
         "Unable to write to immutable array"},
        {"immutable, runtime write",
         [&] {
             ScopedRValue out;
             Array_IndexValue(&out, &immutable, nullptr, 1, true, true);
         },
         "Unable to write to immutable array"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.run), c.text) << c.name;
    EXPECT_EQ(Numbers(immutable.pArray), (std::vector<double>{1, 2, 3}));

    // With errors suppressed the reads give what compiled code expects and nothing is written.
    g_ErrorsSuppressed = true;
    EXPECT_EQ(RValue_ArrayElement(&scalar, 0), &scalar);
    EXPECT_EQ(RValue_ArrayElement(&numbers, 3), nullptr);
    EXPECT_EQ(Array_ElementIfPresent(&scalar, 0), nullptr);
    EXPECT_EQ(Array_ElementIfPresent(&numbers, 3), nullptr);
    EXPECT_EQ(Array_ElementForWrite(&immutable, 1), nullptr);
    EXPECT_TRUE(g_ErrorOccurred);
}

// The stored value is an element of the array whose storage the store moves.
TEST_F(ArrayTest, StoringAnElementOfTheSameArrayWhileItGrows) {
    for (auto store : {Array_SetElement, Array_SetElementDirect}) {
        ScopedRValue v;
        MakeNumbers(&v, {0, 0, 0, 0});
        RValue_SetString(&v.pArray->items[3], "three");
        RefCountedString* record = v.pArray->items[3].pString;
        store(&v, &v.pArray->items[3], nullptr, 10);
        EXPECT_EQ(v.pArray->length, 11);
        EXPECT_STREQ(RValue_GetCString(&v.pArray->items[10]), "three");
        EXPECT_EQ(record->count, 2);
    }

    // A scalar target stored into itself keeps its old value as the element.
    ScopedRValue scalar;
    RValue_SetString(&scalar, "x");
    Array_SetElement(&scalar, &scalar, nullptr, 2);
    ASSERT_EQ(scalar.kind, VALUE_ARRAY);
    EXPECT_EQ(scalar.pArray->length, 3);
    EXPECT_STREQ(RValue_GetCString(&scalar.pArray->items[2]), "x");
}

TEST_F(ArrayTest, CopyForOwner) {
    ScopedRValue v;
    MakeNumbers(&v, {0, 2, 3, 4});
    RValue_SetString(&v.pArray->items[0], "a");
    RValueArray* source = v.pArray;

    struct Case {
        int32_t start, count;
        std::vector<double> numbers;
    };
    const Case cases[] = {
        {1, 2, {2, 3}},
        {2, ARRAY_COPY_WHOLE, {3, 4}}, // clamped to the source's elements
        {3, 9, {4}},
    };
    for (const Case& c : cases) {
        RValueArray* copy = Array_CopyForOwner(source, 7, c.start, c.count);
        ++source->refCount; // give back the count the copy took over
        EXPECT_EQ(Numbers(copy), c.numbers);
        EXPECT_EQ(copy->capacity, copy->length);
        EXPECT_EQ(copy->ownerStamp, 7);
        EXPECT_EQ(copy->refCount, 1);
    }

    RValueArray* whole = Array_CopyForOwner(source, 7, 0, ARRAY_COPY_WHOLE);
    EXPECT_EQ(source->refCount, 0);
    ++source->refCount;
    EXPECT_EQ(whole->length, 4);
    EXPECT_EQ(whole->items[0].pString, source->items[0].pString);
    EXPECT_EQ(source->items[0].pString->count, 2); // the reference is taken
    RValue_Release(&whole->items[0]);
    EXPECT_EQ(Array_CopyForOwner(nullptr, 7, 0, ARRAY_COPY_WHOLE), nullptr);
}

TEST_F(ArrayTest, PropertyObjectsReadAndWriteThroughTheirAccessors) {
    g_Get = {};
    g_Set = {};
    BRObjectBase* target = NewObject();
    BRObjectBase* property = PropertyObject_Create(target, Getter42, RecordingSetter);
    EXPECT_EQ(property->m_objectKind, OBJECT_KIND_PROPERTY);
    EXPECT_STREQ(property->m_className, "Property");

    ScopedRValue v;
    MakeNumbers(&v, {1, 0});
    RValue_InitObject(&v.pArray->items[1], property);

    EXPECT_EQ(TextOf(v), "[ 1,42 ]");
    EXPECT_EQ(g_Get.calls, 1);
    EXPECT_EQ(g_Get.self, target);
    EXPECT_EQ(g_Get.other, target);
    EXPECT_EQ(g_Get.argumentCount, 1);
    EXPECT_EQ(g_Get.index, 1);

    RValue seven = Real(7);
    Array_SetElement(&v, &seven, nullptr, 1);
    EXPECT_EQ(g_Set.calls, 1);
    EXPECT_EQ(g_Set.self, target);
    EXPECT_EQ(g_Set.argumentCount, 1);
    EXPECT_EQ(g_Set.value, 7);
    EXPECT_EQ(g_Set.index, 1);
    EXPECT_TRUE(RValue_IsPropertyObject(&v.pArray->items[1])); // the element keeps the property

    // A whole-value read of a variable holding the property gives the getter's result.
    ScopedRValue variable, out;
    RValue_InitObject(&variable, property);
    ASSERT_TRUE(Array_IndexValue(&out, &variable, nullptr, ARRAY_INDEX_WHOLE, false, false));
    EXPECT_EQ(out.val, 42);
    EXPECT_EQ(g_Get.index, ARRAY_INDEX_WHOLE);

    // Without a target the access's self is called; a prototype target is never called.
    BRObjectBase* self = NewObject();
    RValue_InitObject(&variable, PropertyObject_Create(nullptr, Getter42, RecordingSetter));
    RValue_ReadAccessor(&out, &variable, self, 3);
    EXPECT_EQ(g_Get.self, self);
    int calls = g_Get.calls;
    RValue_InitObject(&variable,
                      PropertyObject_Create(NewObject(OBJECT_KIND_PROTOTYPE), Getter42, RecordingSetter));
    RValue_ReadAccessor(&out, &variable, self, 3);
    EXPECT_EQ(g_Get.calls, calls);
    EXPECT_EQ(out.kind, VALUE_UNDEFINED);
}

TEST_F(ArrayTest, PropertyObjectErrors) {
    struct Case {
        const char* name;
        bool target, getter, setter, write;
        std::string text;
    };
    const Case cases[] = {
        {"no getter", true, false, true, false, "Unable to get property"},
        {"no setter", true, true, false, true, "Unable to set property"},
        {"read without target or self", false, true, true, false,
         "Dynamically bound property called with NULL self"},
        {"write without target or self", false, true, true, true,
         "Dynamically bound property called with NULL self"},
    };
    for (const Case& c : cases) {
        BRObjectBase* property =
            PropertyObject_Create(c.target ? NewObject() : nullptr, c.getter ? Getter42 : nullptr,
                                  c.setter ? RecordingSetter : nullptr);
        ScopedRValue holder, out;
        RValue_InitObject(&holder, property);
        RValue value = Real(1);
        std::string text = ErrorOf([&] {
            if (c.write)
                RValue_AssignWithAccessor(&holder, &value, nullptr, 0);
            else
                RValue_ReadAccessor(&out, &holder, nullptr, 0);
        });
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST_F(ArrayTest, ResultArraysAndAppendedCopies) {
    ScopedRValue mixed;
    CreateMixedArray(&mixed, 3, 1.0, static_cast<const char*>(nullptr), 0.0, "two", 3.0,
                     static_cast<const char*>(nullptr));
    ASSERT_EQ(Value_ArrayLength(&mixed), 3);
    EXPECT_EQ(mixed.pArray->items[0].val, 1);
    ASSERT_EQ(mixed.pArray->items[1].kind, uint32_t(VALUE_STRING));
    EXPECT_STREQ(mixed.pArray->items[1].pString->text, "two");
    EXPECT_EQ(mixed.pArray->items[2].val, 3);

    // At capacity the storage grows by exactly the one element; a string is shared, not copied.
    ScopedRValue numbers;
    CreateRealArray(&numbers, 2, 5.0, 6.0);
    EXPECT_EQ(numbers.pArray->capacity, 2);
    RefCountedString* text = mixed.pArray->items[1].pString;
    const int32_t count = text->count;
    Array_PushValue(&numbers, &mixed.pArray->items[1]);
    EXPECT_EQ(numbers.pArray->length, 3);
    EXPECT_EQ(numbers.pArray->capacity, 3);
    EXPECT_EQ(numbers.pArray->items[2].pString, text);
    EXPECT_EQ(text->count, count + 1);
    EXPECT_EQ(Numbers(numbers.pArray)[1], 6);

    // Nothing happens for a value that is not an array or a missing value.
    ScopedRValue number;
    RValue_InitReal(&number, 4);
    Array_PushValue(&number, &mixed);
    Array_PushValue(&numbers, nullptr);
    EXPECT_EQ(Value_ArrayLength(&number), -1);
    EXPECT_EQ(Value_ArrayLength(&numbers), 3);
}

} // namespace
