// Arrays made by a literal of numbers are freed and marked without a look at their elements until
// something is stored in them that the collector has to see: every way of storing makes them looked
// at again.
#include <gtest/gtest.h>

#include <functional>

#include "collector_fixture.h"
#include "runtime/array.h"
#include "runtime/array_values.h"
#include "runtime/collector_internal.h"
#include "runtime/global_object.h"
#include "runtime/internal_functions.h"
#include "runtime/string_record.h"
#include "runtime/txl/vars.h"
#include "runtime/variable_names.h"

namespace {

RValue Number(double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = VALUE_REAL;
    return v;
}

struct StoreWay {
    const char* name;
    std::function<void(RValue* array, const RValue* value, int32_t at)> store; // at: 0 or 1, within
};

// A string and a struct stored into a numbers literal by each way: the struct lives while the
// array does, and the string's count goes back once the array is dead and collected.
TEST_F(CollectorTest, ANumbersLiteralSeesWhatEveryWayOfStoringPutsInIt) {
    const StoreWay ways[] = {
        {"compiled store over an element",
         [](RValue* a, const RValue* v, int32_t at) { txl::SetElement(*a, at, *v); }},
        {"compiled append",
         [](RValue* a, const RValue* v, int32_t) { txl::SetElement(*a, a->pArray->length, *v); }},
        {"runtime store",
         [](RValue* a, const RValue* v, int32_t at) { Array_SetElement(a, v, nullptr, at); }},
        {"element pointer",
         [](RValue* a, const RValue* v, int32_t at) {
             RValue* element = RValue_ArrayElementForWrite(a, at);
             RValue_Assign(element, v);
             GCContainerStack_Pop();
         }},
        {"element pointer past the end",
         [](RValue* a, const RValue* v, int32_t) {
             RValue* element = RValue_ArrayElementForWrite(a, a->pArray->length + 2);
             RValue_Assign(element, v);
             GCContainerStack_Pop();
         }},
        {"push", [](RValue* a, const RValue* v, int32_t) { Array_PushValue(a, v); }},
        {"copy for another owner",
         [](RValue* a, const RValue* v, int32_t at) {
             // Shared and written by another owner: the store goes into that owner's copy.
             ScopedRValue shared;
             RValue_CopyInit(&shared, a);
             g_CurrentArrayOwner = 77;
             Array_SetElement(a, v, nullptr, at);
             g_CurrentArrayOwner = 0;
         }},
    };
    GC_StartThread();
    GC_SetTargetFrameTime(1000000);
    const int32_t listId = Variable_IdForName("list");
    for (const StoreWay& way : ways) {
        SCOPED_TRACE(way.name);
        ScopedRValue array;
        const RValue numbers[] = {Number(1), Number(2), Number(3)};
        RValue_NewArrayLiteralFrom(&array, nullptr, 3, numbers);
        ASSERT_NE(array.pArray->flags & ARRAY_FLAG_NOTHING_HELD, 0u);

        ScopedRValue text;
        RValue_SetString(&text, "stored in the array");
        RefCountedString* record = text.pString;
        BRObjectBase* child = NewStruct();
        CWeakRef* childProbe = Watch(child);
        ScopedRValue childValue;
        RValue_InitObject(&childValue, child);
        way.store(&array, &text, 0);
        way.store(&array, &childValue, 1);
        ASSERT_EQ(record->count, 2);

        BRObjectBase* holder = NewStruct();
        GlobalObjectContainer_Add(holder);
        holder->AddValue(listId, &array, 0);
        RValue_AssignUndefined(&array);
        GC_FullCollect();
        EXPECT_TRUE(Alive(childProbe));

        GlobalObjectContainer_Remove(holder);
        GC_FullCollect();
        GC_WaitForThread();
        GC_ProcessFreeLists();
        EXPECT_FALSE(Alive(childProbe));
        EXPECT_EQ(record->count, 1);
    }
}

} // namespace
