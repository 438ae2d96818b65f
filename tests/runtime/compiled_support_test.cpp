// What compiled functions use besides values: stack-trace frames across exceptions, argument
// vectors, with-statement state, code allocations and static structs.
#include <gtest/gtest.h>

#include <cstring>

#include "base/memory_manager.h"
#include "runtime/compiled_support.h"
#include "runtime/error_report.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/string_record.h"
#include "runtime/variable_names.h"
#include "runtime/with_iterator.h"

namespace {

class CompiledSupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager_Init();
        g_StackTraceTop = nullptr;
    }
    void TearDown() override { g_StackTraceTop = nullptr; }
};

// --- stack-trace frames ------------------------------------------------------------------------------

StackTraceFrame* g_HeadInCatch = nullptr;
std::string g_ScriptOfError;

void Inner() {
    ScopedStackTraceFrame frame("txl_Script_inner");
    frame.SetLine(4);
    ReportRuntimeError("boom");
}
void Middle() {
    ScopedStackTraceFrame frame("txl_Script_middle");
    Inner();
}
void Outer(StackTraceFrame** outerFrame) {
    ScopedStackTraceFrame frame("txl_Script_outer");
    *outerFrame = &frame;
    try {
        Middle();
    } catch (const RuntimeErrorException& e) {
        g_HeadInCatch = g_StackTraceTop;
        g_ScriptOfError = e.script();
    }
    EXPECT_EQ(g_StackTraceTop, &frame);
}

TEST_F(CompiledSupportTest, AnExceptionCaughtTwoFramesUpLeavesTheCatchersFrameAsHead) {
    StackTraceFrame* outer = nullptr;
    Outer(&outer);
    EXPECT_EQ(g_HeadInCatch, outer);
    EXPECT_EQ(g_ScriptOfError, "txl_Script_inner") << "raised while the inner frame was the head";
    EXPECT_EQ(g_StackTraceTop, nullptr) << "nothing left once every frame returned";

    StackTraceFrame a, b;
    StackTraceFrame_Push(&a, "a", 0);
    StackTraceFrame_Push(&b, "b", 7);
    EXPECT_EQ(g_StackTraceTop, &b);
    EXPECT_EQ(b.next, &a);
    EXPECT_EQ(b.line, 7);
    StackTraceFrame_Pop(&b);
    EXPECT_EQ(g_StackTraceTop, &a);
    StackTraceFrame_Pop(&a);
    EXPECT_EQ(g_StackTraceTop, nullptr);
}

// --- argument vectors --------------------------------------------------------------------------------

TEST_F(CompiledSupportTest, ArgumentVectorsPadToTheDeclaredCount) {
    RValue values[4];
    for (int i = 0; i < 4; ++i) {
        RValue_InitReal(&values[i], 10 + i);
        values[i].flags = 0;
    }
    RValue* given[4] = {&values[0], &values[1], &values[2], &values[3]};

    ArgumentVector v;
    ArgumentVector_Init(&v, 1, 3, given);
    ASSERT_EQ(v.count, 3);
    EXPECT_EQ(v.pointers[0]->val, 10);
    for (int i = 1; i < 3; ++i) EXPECT_EQ(v.pointers[i]->kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << i;
    // One block: the pointers, then the values they point at.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(v.pointers[0]),
              reinterpret_cast<uint8_t*>(v.pointers) + 3 * sizeof(RValue*));
    EXPECT_EQ(v.pointers[2], v.pointers[0] + 2);
    EXPECT_NE(v.pointers[0], &values[0]) << "copies, not the caller's values";
    ArgumentVector_Free(&v);
    EXPECT_EQ(v.pointers, nullptr);
    EXPECT_EQ(v.count, 0);

    ArgumentVector_Init(&v, 4, 3, given);
    ASSERT_EQ(v.count, 4);
    EXPECT_EQ(v.pointers[3]->val, 13);
    ArgumentVector_Free(&v);

    ArgumentVector_Init(&v, 0, 0, nullptr);
    EXPECT_EQ(v.count, 0);
    ArgumentVector_Free(&v);
}

TEST_F(CompiledSupportTest, FreeingAnArgumentVectorReleasesItsStrings) {
    RValue text;
    RValue_InitUndefined(&text);
    RValue_SetString(&text, "only copy");
    RefCountedString* record = text.pString;
    RefString_AddRef(record); // a watcher's count, so the record can be read after the free
    RValue* given[1] = {&text};
    ArgumentVector v;
    ArgumentVector_Init(&v, 1, 2, given);
    EXPECT_EQ(record->count, 3);
    RValue_Release(&text);
    EXPECT_EQ(record->count, 2);
    ArgumentVector_Free(&v);
    EXPECT_EQ(record->count, 1) << "the vector's copy was the last but the watcher's";
    RefString_Release(record);
}

// --- with statements, allocations and static structs ---------------------------------------------------

TEST_F(CompiledSupportTest, WithIteratorFreeReleasesTheTargets) {
    WithIterator it;
    it.targets = static_cast<BRObjectBase**>(MemMgr_Alloc(sizeof(BRObjectBase*) * 4));
    it.cursor = 2;
    WithIterator_Free(&it);
    EXPECT_EQ(it.targets, nullptr);
    EXPECT_EQ(it.cursor, 0);
    WithIterator_Free(&it); // twice: nothing
}

TEST_F(CompiledSupportTest, CodeAllocationsGrowAndKeepTheirBytes) {
    auto* block = static_cast<char*>(CodeMain_Alloc(24));
    ASSERT_NE(block, nullptr);
    memcpy(block, "twenty-three characters", 24);
    block = static_cast<char*>(CodeMain_Realloc(block, 4000));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "twenty-three characters");
    MemMgr_Free(block);
}

TEST_F(CompiledSupportTest, StaticStructs) {
    Code_Variable_Init(0, 8, 0);
    Struct_ForgetSharedPrototype();
    BRObjectBase* s = StaticStruct_Create();
    EXPECT_STREQ(s->m_className, "[[Method]]");
    EXPECT_EQ(s->m_prototype, StructPrototype());
    EXPECT_STREQ(s->m_prototype->m_className, "struct");
    EXPECT_TRUE(s->m_flags & OBJFLAG_EXTENSIBLE);
    EXPECT_TRUE(GlobalObjectContainer()->Contains(s)) << "never collected";
    ASSERT_NE(s->m_getOwnProperty, nullptr);
    s->AddRealByName("count", 3, 0);
    ScopedRValue out;
    s->m_getOwnProperty(s, &out, "count");
    EXPECT_EQ(out.val, 3);
    EXPECT_NE(StaticStruct_Create(), s);
}

} // namespace
