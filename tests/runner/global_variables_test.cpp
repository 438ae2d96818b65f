// Global variables: the global object, the per-name flags, reading and writing by id, and the
// saved section with its format marker and its damaged forms.
#include <functional>
#include <string>
#include <vector>

#include "io/buffer.h"
#include "io/global_save.h"
#include "io/value_record.h"
#include "runner/loader_fixture.h"
#include "runtime/array.h"
#include "runtime/collector.h"
#include "runtime/js_object.h"
#include "runtime/method.h"
#include "runtime/string_record.h"
#include "world/variable_fixture.h"

namespace {

class GlobalTest : public VariableTest {
protected:
    void SetUp() override {
        VariableTest::SetUp();
        GlobalObject_Create(2);
    }

    static RValue Text(const char* text) {
        RValue v;
        RValue_InitUndefined(&v);
        v.flags = 0;
        RValue_SetString(&v, text);
        return v;
    }
    // The global's value as a read gives it.
    static double NumberOf(int32_t id) {
        ScopedRValue out;
        EXPECT_TRUE(Variable_Global_Get(id, ARRAY_INDEX_WHOLE, &out, false));
        return out.kind == VALUE_REAL ? out.val : -999;
    }
};

TEST_F(GlobalTest, TheGlobalObject) {
    BRObjectBase* global = g_pGlobal;
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(GlobalObject_Create(50), global) << "made once";
    EXPECT_EQ(g_GlobalVariableCount, 2);
    EXPECT_EQ(global->m_objectKind, OBJECT_KIND_STRUCT);
    EXPECT_EQ(global->m_generation, GC_GENERATION_COUNT - 1);
    EXPECT_EQ(global->m_slotCount, OBJECT_DEFAULT_SLOT_COUNT) << "the larger of the count and the default";
    EXPECT_EQ(global->m_defaultVariableKind, static_cast<uint32_t>(VALUE_UNSET));
    EXPECT_EQ(global->m_prototype, StructPrototype());
    EXPECT_STREQ(global->m_prototype->m_className, "struct");
    EXPECT_TRUE(global->m_flags & OBJFLAG_REMEMBERED_MID) << "a root of full collections";

    GlobalObject_Forget();
    GlobalObject_Create(40);
    EXPECT_EQ(g_pGlobal->m_slotCount, 40u);
    GlobalObject_Forget();
    ScopedRValue out;
    RValue one = Number(1);
    EXPECT_FALSE(Variable_Global_Get(Id("g"), ARRAY_INDEX_WHOLE, &out, false)) << "no global object";
    EXPECT_FALSE(Variable_Global_Set(Id("g"), ARRAY_INDEX_WHOLE, &one));
}

TEST_F(GlobalTest, GlobalVariableFlags) {
    EXPECT_FALSE(Variable_IsGlobalVar(99999));
    EXPECT_FALSE(Variable_IsGlobalVar(110000)) << "past the 10000 entries";
    EXPECT_FALSE(Variable_IsGlobalVar(100005));
    Variable_SetGlobalVarFlag(100005, true);
    Variable_SetGlobalVarFlag(110000, true); // outside: ignored
    EXPECT_TRUE(Variable_IsGlobalVar(100005));
    EXPECT_FALSE(Variable_IsGlobalVar(110000));
    EXPECT_EQ(Variable_Global_FlagCount(), 10000);
    Variable_Global_Init();
    EXPECT_FALSE(Variable_IsGlobalVar(100005));
}

TEST_F(GlobalTest, ReadsAndWritesKeepTheCellsFlags) {
    const int32_t score = Id("score_total");
    RValue five = Number(5);
    ASSERT_TRUE(Variable_Global_Set(score, ARRAY_INDEX_WHOLE, &five));
    RValue* cell = g_pGlobal->FindVar(score);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->flags, 7u) << "a new global is enumerable, configurable and writable";
    cell->flags = 1;
    RValue six = Number(6);
    Variable_Global_Set(score, ARRAY_INDEX_WHOLE, &six);
    EXPECT_EQ(cell->flags, 1u) << "an existing global keeps its flags";
    EXPECT_EQ(NumberOf(score), 6);

    const int32_t table = Id("table");
    Variable_Global_Set(table, 2, &five);
    ScopedRValue out;
    ASSERT_TRUE(Variable_Global_Get(table, 2, &out, false));
    EXPECT_EQ(out.val, 5);
    EXPECT_FALSE(Variable_Global_Get(table, 9, &out, false)) << "outside the array";

    // makeArray replaces what the cell held by a new empty array.
    ASSERT_TRUE(Variable_Global_Get(score, ARRAY_INDEX_WHOLE, &out, true));
    EXPECT_EQ(out.kind, static_cast<uint32_t>(VALUE_ARRAY));
    EXPECT_EQ(g_pGlobal->FindVar(score)->kind, static_cast<uint32_t>(VALUE_ARRAY));

    // Reading a global that was never written makes its cell and reads unset.
    const int32_t fresh = Id("never_written");
    ASSERT_TRUE(Variable_Global_Get(fresh, ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(out.kind, static_cast<uint32_t>(VALUE_UNSET));
    EXPECT_NE(g_pGlobal->FindVar(fresh), nullptr);
}

void NoOp(RValue&, BRObjectBase*, BRObjectBase*, int, RValue*) {}

TEST_F(GlobalTest, AnUnsetGlobalNamedLikeAFunctionReadsAsAMethod) {
    Function_Free();
    Function_Add("show_thing", NoOp, 0, false);
    ScopedRValue out;
    ASSERT_TRUE(Variable_Global_Get(Id("show_thing"), ARRAY_INDEX_WHOLE, &out, false));
    ASSERT_EQ(out.kind, static_cast<uint32_t>(VALUE_OBJECT));
    EXPECT_EQ(Method_GetFunctionIndex(out.pObj), Function_Find("show_thing"));

    // A written global is itself, whatever its name.
    RValue one = Number(1);
    Variable_Global_Set(Id("show_thing"), ARRAY_INDEX_WHOLE, &one);
    EXPECT_EQ(NumberOf(Id("show_thing")), 1);
    Function_Free();
}

TEST_F(GlobalTest, AGlobalNamedLikeAScriptReadsAsThatScript) {
    ResetLoaderState();
    GlobalObject_Forget();
    TempFolder folder;
    datafile::DataFileWriter w;
    w.SetCompiledFunctions({"txl_Script_scr_a"});
    w.AddScript("scr_a");
    ASSERT_TRUE(LoadFile(folder.Write("data.win", w.Build()))) << DataFile_LastError();
    ASSERT_NE(g_pGlobal, nullptr) << "made while the data file loads";
    ScopedRValue out;
    ASSERT_TRUE(Variable_Global_Get(Variable_IdForName("scr_a"), ARRAY_INDEX_WHOLE, &out, false));
    ASSERT_EQ(out.kind, static_cast<uint32_t>(VALUE_OBJECT));
    EXPECT_EQ(Method_GetFunctionIndex(out.pObj), 100000);
    ResetLoaderState();
}

// --- the saved section ------------------------------------------------------------------------------

class GlobalSaveTest : public GlobalTest {
protected:
    void SetUp() override {
        GlobalTest::SetUp();
        Function_Free();
        Function_Add("draw_thing", NoOp, 0, false);
        number_ = Id("g_number");
        text_ = Id("g_text");
        list_ = Id("g_list");
        method_ = Id("draw_thing");
        RValue n = Number(12.5);
        Variable_Global_Set(number_, ARRAY_INDEX_WHOLE, &n);
        RValue t = Text("hello");
        Variable_Global_Set(text_, ARRAY_INDEX_WHOLE, &t);
        RValue_Release(&t);
        RValue e = Number(3);
        Variable_Global_Set(list_, 1, &e);
        ScopedRValue read;
        Variable_Global_Get(method_, ARRAY_INDEX_WHOLE, &read, false); // an unset cell named like a function
        Variable_SetGlobalVarFlag(number_, true);
    }
    void TearDown() override {
        Function_Free();
        GlobalTest::TearDown();
    }

    std::vector<uint8_t> Save() {
        Buffer_Standard buffer(64, BUFFER_GROW, 1);
        EXPECT_TRUE(Variable_Global_Serialise(&buffer));
        return std::vector<uint8_t>(buffer.data, buffer.data + buffer.usedSize);
    }
    static bool Load(const std::vector<uint8_t>& bytes, bool restoreMethods = true) {
        Buffer_Standard buffer(static_cast<int>(bytes.size()), BUFFER_FIXED, 1);
        if (!bytes.empty()) memcpy(buffer.data, bytes.data(), bytes.size());
        return Variable_Global_Deserialise(&buffer, restoreMethods);
    }
    // The state a load must not touch when it fails: every global's value and the flags.
    std::string Snapshot() {
        std::string s;
        for (int32_t id : {number_, text_, list_, method_}) {
            const RValue* cell = g_pGlobal->FindVar(id);
            s += std::to_string(id) + ":" + (cell ? std::to_string(cell->kind) : "none") + ";";
            if (cell && cell->kind == VALUE_REAL) s += std::to_string(cell->val);
            if (cell && cell->kind == VALUE_STRING) s += RValue_GetCString(cell);
            if (cell && cell->kind == VALUE_ARRAY) s += std::to_string(cell->pArray->length);
        }
        for (int32_t i = 0; i < Variable_Global_FlagCount(); ++i) s += Variable_Global_Flags()[i] ? "1" : "";
        return s + "/" + std::to_string(Variable_Global_FlagCount());
    }
    void Change() {
        RValue n = Number(-1);
        Variable_Global_Set(number_, ARRAY_INDEX_WHOLE, &n);
        Variable_Global_Set(text_, ARRAY_INDEX_WHOLE, &n);
        Variable_Global_Set(list_, ARRAY_INDEX_WHOLE, &n);
        Variable_Global_Init();
    }

    int32_t number_ = 0, text_ = 0, list_ = 0, method_ = 0;
};

TEST_F(GlobalSaveTest, RoundTrip) {
    const std::vector<uint8_t> bytes = Save();
    RValue* methodCell = g_pGlobal->FindVar(method_);
    ASSERT_EQ(methodCell->kind, static_cast<uint32_t>(VALUE_OBJECT)) << "saved, and left, as the method";
    BRObjectBase* method = methodCell->pObj;
    const std::string saved = Snapshot();

    Change();
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(Snapshot(), saved);
    EXPECT_EQ(NumberOf(number_), 12.5);
    EXPECT_TRUE(Variable_IsGlobalVar(number_));
    EXPECT_EQ(g_pGlobal->FindVar(method_)->pObj, method)
        << "a method is kept, not replaced by an empty object";

    // Without restoring methods: numbers, strings and arrays come back, objects stay as they are.
    Change();
    RValue n = Number(8);
    Variable_Global_Set(method_, ARRAY_INDEX_WHOLE, &n);
    ASSERT_TRUE(Load(bytes, false));
    EXPECT_STREQ(RValue_GetCString(g_pGlobal->FindVar(text_)), "hello");
    EXPECT_EQ(NumberOf(method_), 8);
    ASSERT_TRUE(Load(bytes, true));
    EXPECT_EQ(g_pGlobal->FindVar(method_)->kind, static_cast<uint32_t>(VALUE_OBJECT))
        << "restored as a read gives it";
}

TEST_F(GlobalSaveTest, AChangedFormatMarkerLoadsNothing) {
    const std::vector<uint8_t> bytes = Save();
    Change();
    const std::string before = Snapshot();
    g_GlobalVariableCount = 3; // a game that declares one global more
    EXPECT_EQ(ErrorOf([&] { Load(bytes); }), "Save game format has changed");
    g_ErrorsSuppressed = true;
    EXPECT_FALSE(Load(bytes));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(GlobalSaveTest, AnotherVariableCountLoadsAllThenWarns) {
    const std::vector<uint8_t> bytes = Save();
    const std::string saved = Snapshot();
    Change();
    RValue n = Number(1);
    Variable_Global_Set(Id("g_extra"), ARRAY_INDEX_WHOLE, &n);
    EXPECT_EQ(ErrorOf([&] { Load(bytes); }), "Save game format has changed");
    EXPECT_EQ(Snapshot(), saved) << "every saved global was loaded before the report";
}

// Writes the section from its parts, so each can be damaged.
std::vector<uint8_t> Section(const std::vector<int32_t>& head,
                             const std::function<void(IBuffer*)>& tail = nullptr) {
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    for (int32_t word : head) {
        RValue r;
        RValue_InitInt32(&r, word);
        r.flags = 0;
        buffer.Write(BUFFER_S32, &r);
    }
    if (tail) tail(&buffer);
    return std::vector<uint8_t>(buffer.data, buffer.data + buffer.usedSize);
}

TEST_F(GlobalSaveTest, ADamagedSectionChangesNothing) {
    Change();
    const std::string before = Snapshot();
    auto value = [](double d) {
        return [d](IBuffer* b) {
            RValue v;
            RValue_InitReal(&v, d);
            v.flags = 0;
            RValue_Serialise(&v, b);
        };
    };
    const int32_t id = number_;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "Save game is damaged: the global variables section is missing"},
        {"no flag count", Section({2}), "Save game is damaged: the global-variable flags are missing"},
        {"negative flag count", Section({2, -1}),
         "Save game is damaged: the global-variable flag count -1 is impossible"},
        {"flag count past the end", Section({2, 1000000, 1}),
         "Save game is damaged: the global-variable flag count 1000000 is impossible"},
        {"flag not 0 or 1", Section({2, 2, 1, 7, 0}),
         "Save game is damaged: a global-variable flag is neither 0 nor 1"},
        {"no variable count", Section({2, 1, 1}),
         "Save game is damaged: the global variable count is missing"},
        {"variable count past the end", Section({2, 1, 1, 50, id}, value(1)),
         "Save game is damaged: the global variable count 50 is impossible"},
        {"negative id", Section({2, 1, 1, 1, -3}, value(1)),
         "Save game is damaged: a global variable id is negative"},
        {"second entry cut short",
         Section({2, 1, 1, 2, id},
                 [&](IBuffer* b) {
                     value(4)(b);
                     RValue r;
                     RValue_InitInt32(&r, text_);
                     r.flags = 0;
                     b->Write(BUFFER_S32, &r);
                     RValue_InitInt32(&r, 0);
                     b->Write(BUFFER_U32, &r);
                 }),
         nullptr},
        {"unknown value kind", Section({2, 1, 1, 1, id, 99, 0}), nullptr},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf([&] { Load(c.bytes); });
        if (c.message)
            EXPECT_EQ(message, c.message) << c.what;
        else
            EXPECT_EQ(message.rfind("Save game is damaged: a global variable's value is damaged: ", 0), 0u)
                << c.what << ": " << message;
        EXPECT_EQ(Snapshot(), before) << c.what;
    }
    // The same section whole loads (with one variable where the global object has four: a warning).
    g_ErrorsSuppressed = true;
    ASSERT_TRUE(Load(Section({2, 1, 1, 1, id}, value(4))));
    EXPECT_EQ(NumberOf(id), 4);
}

} // namespace
