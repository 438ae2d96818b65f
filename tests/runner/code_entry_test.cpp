// Code entries: the code table's growth and failure, compiled rows and their call shapes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/memory_manager.h"
#include "loader_fixture.h"
#include "runtime/compiled_code.h"
#include "runtime/error_report.h"

namespace {

int g_ScriptCalls = 0;
int g_EventCalls = 0;
RValue& CountScript(BRObjectBase*, BRObjectBase*, RValue& result, int32_t argc, RValue** args) {
    ++g_ScriptCalls;
    EXPECT_EQ(argc, 0);
    EXPECT_EQ(args, nullptr);
    return result;
}
void CountEvent(BRObjectBase*, BRObjectBase*) {
    ++g_EventCalls;
}

const CompiledFunctionEntry kRows[] = {
    {"txl_GlobalScript_init", CompiledRow_Script(CountScript), nullptr},
    {"txl_Script_scr_a", CompiledRow_Script(CountScript), nullptr},
    {"txl_Object_obj_player1_Step_0", CompiledRow_Event(CountEvent), nullptr},
    {"txl_Scrip", CompiledRow_Event(CountEvent), nullptr},
};

class CodeEntryTest : public ::testing::Test {
protected:
    void SetUp() override { ResetLoaderState(); }
    void TearDown() override { ResetLoaderState(); }
};

TEST_F(CodeEntryTest, TableGrowsFromTheRecordCountByHalves) {
    Code_SetCompiledFunctions(kRows, 2);
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Code_Add(i % 2, 0), i);
        if (capacities.empty() || capacities.back() != Code_TableCapacity())
            capacities.push_back(Code_TableCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{2, 3, 5, 8}));
    EXPECT_EQ(Code_Add(-1, 0), 8);
    EXPECT_EQ(Code_GetEntry(8), nullptr);
    EXPECT_NE(Code_GetEntry(7), nullptr);
    EXPECT_EQ(Code_GetEntry(-1), nullptr);
    EXPECT_EQ(Code_GetEntry(Code_TableCount()), nullptr);
}

// With no CODE records the first growth used to make no room: every call returned 0, also a valid
// position. Now the table grows anyway, and a table that cannot grow answers -1.
TEST_F(CodeEntryTest, AddWithoutRecordsGrowsAndFailureIsDistinct) {
    EXPECT_EQ(Code_RecordCount(), 0);
    EXPECT_EQ(Code_Add(-1, 0), 0);
    EXPECT_EQ(Code_Add(-1, 0), 1);
    EXPECT_EQ(Code_Add(-1, 0), 2);
    EXPECT_EQ(Code_TableCount(), 3);

    Code_FreeTable();
    static const CompiledFunctionEntry* const kManyRows = kRows;
    Code_SetCompiledFunctions(kManyRows, 4 << 20); // a first growth of 32 MB of pointers
    struct RefusingHeap {
        MemoryManagerSystemHeap previous;
        RefusingHeap() {
            previous = MemoryManager_SetSystemHeap({[](size_t bytes, bool clear) -> void* {
                                                        if (bytes > (16u << 20)) return nullptr;
                                                        return clear ? calloc(1, bytes) : malloc(bytes);
                                                    },
                                                    [](void* p) { free(p); }});
        }
        ~RefusingHeap() { MemoryManager_SetSystemHeap(previous); }
    };
    g_ErrorsSuppressed = true;
    {
        ConsoleCapture quiet;
        RefusingHeap heap;
        EXPECT_EQ(Code_Add(-1, 0), -1);
    }
    g_ErrorsSuppressed = false;
    g_ErrorOccurred = false;
    EXPECT_EQ(Code_TableCount(), 0);
}

TEST_F(CodeEntryTest, CompiledEntriesTakeTheirRowAndCallShape) {
    Code_SetCompiledFunctions(kRows, 4);
    struct Case {
        int32_t index;
        const char* name;
        int32_t startWord;
        int scriptCalls, eventCalls;
    };
    const Case cases[] = {
        {0, "txl_GlobalScript_init", 1, 1, 0},
        {1, "txl_Script_scr_a", 1, 1, 0},
        {2, "txl_Object_obj_player1_Step_0", 0, 0, 1},
        {3, "txl_Scrip", 0, 0, 1}, // shorter than "txl_Script": not a script
        {9, nullptr, 0, 0, 0},     // past the rows: no name, runs nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        g_ScriptCalls = g_EventCalls = 0;
        CCode code(c.index, 0);
        if (c.name)
            EXPECT_STREQ(code.m_name, c.name);
        else
            EXPECT_EQ(code.m_name, nullptr);
        EXPECT_EQ(code.m_startWord, c.startWord);
        EXPECT_EQ(code.m_kind, 1);
        ScopedRValue result;
        EXPECT_TRUE(Code_Execute(nullptr, nullptr, &code, result, 0));
        EXPECT_EQ(g_ScriptCalls, c.scriptCalls);
        EXPECT_EQ(g_EventCalls, c.eventCalls);
    }
}

TEST_F(CodeEntryTest, ConstantsAndDisabledExecution) {
    Code_SetCompiledFunctions(kRows, 4);
    CCode constant(0, 2);
    EXPECT_EQ(constant.m_kind, 3);
    RValue_InitReal(&constant.m_value, 42);
    ScopedRValue result;
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &constant, result, 0));
    EXPECT_EQ(result.val, 42);

    g_ScriptCalls = 0;
    CCode script(1, 0);
    g_CodeExecution = false; // -oldexec
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &script, result, 0));
    g_CodeExecution = true;
    EXPECT_EQ(g_ScriptCalls, 0);
}

TEST_F(CodeEntryTest, EveryLiveEntryIsOnTheList) {
    const int32_t before = Code_EntryCount();
    {
        CCode a(0, 0), b(1, 0);
        EXPECT_EQ(Code_EntryCount(), before + 2);
        EXPECT_EQ(Code_FirstEntry(), &b);
        EXPECT_EQ(b.m_next, &a);
    }
    EXPECT_EQ(Code_EntryCount(), before);
}

} // namespace
