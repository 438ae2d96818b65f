// The built-in registry: ids in registration order, the duplicate report, replacement, and the
// lookup of any function name.
#include <gmock/gmock.h>

#include "loader_fixture.h"
#include "runtime/error_report.h"

namespace {

void BuiltinA(RValue& result, BRObjectBase*, BRObjectBase*, int, RValue*) {
    RValue_AssignReal(&result, 1);
}
void BuiltinB(RValue& result, BRObjectBase*, BRObjectBase*, int, RValue*) {
    RValue_AssignReal(&result, 2);
}

class FunctionRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ResetLoaderState(); }
    void TearDown() override { ResetLoaderState(); }
};

TEST_F(FunctionRegistryTest, IdsFollowRegistrationAndDuplicatesAreReported) {
    Function_Add("alpha", BuiltinA, 1, false);
    Function_Add("beta", BuiltinB, -1, true);
    EXPECT_EQ(Function_Find("alpha"), 0);
    EXPECT_EQ(Function_Find("beta"), 1);
    EXPECT_EQ(Function_Find("gamma"), -1);

    try {
        Function_Add("alpha", BuiltinB, 2, false);
        ADD_FAILURE() << "no report";
    } catch (const RuntimeErrorException& e) {
        EXPECT_EQ(e.message(), "Function_Add being called twice for the same function name alpha");
    }
    // The name now maps to the new record; the old one keeps its id.
    EXPECT_EQ(Function_Find("alpha"), 2);
    const char* name = nullptr;
    BuiltinFunction function = nullptr;
    int32_t argc = 0;
    Function_GetInfo(0, &name, &function, &argc);
    EXPECT_STREQ(name, "alpha");
    EXPECT_EQ(function, BuiltinA);
    EXPECT_EQ(argc, 1);
    Function_GetInfo(3, &name, &function, &argc); // outside: untouched
    EXPECT_EQ(function, BuiltinA);

    Function_Replace("beta", BuiltinA);
    Function_Replace("nothing", BuiltinB);
    EXPECT_EQ(Function_Record(1)->function, BuiltinA);
    EXPECT_EQ(Function_Count(), 3);
}

TEST_F(FunctionRegistryTest, RegistryGrowsAndFindsManyNames) {
    static std::vector<std::string> names;
    names.clear();
    for (int i = 0; i < 1300; ++i) names.push_back("fn_" + std::to_string(i));
    for (const std::string& n : names) Function_Add(n.c_str(), BuiltinA, 0, false);
    for (int i = 0; i < 1300; i += 97) EXPECT_EQ(Function_Find(names[i].c_str()), i);
    Function_Free();
    EXPECT_EQ(Function_Find("fn_1"), -1);
    EXPECT_EQ(Function_Count(), 0);
}

TEST_F(FunctionRegistryTest, ScriptsComeBeforeBuiltinsOfTheSameName) {
    TempFolder folder;
    datafile::DataFileWriter w;
    w.SetCompiledFunctions({"txl_Script_scr_a", "shared_name"});
    w.AddScript("scr_a");
    // A script whose compiled name is also a built-in's name.
    w.AddScript("x", "shared_name");
    w.Data().scripts[1]->compiledName = "shared_name";
    ASSERT_TRUE(LoadFile(folder.Write("data.win", w.Build()))) << DataFile_LastError();
    Function_Add("shared_name", BuiltinA, 0, false);
    int32_t id = 0;
    EXPECT_TRUE(Code_Function_Find("shared_name", &id));
    EXPECT_EQ(id, 100001);
    EXPECT_TRUE(Code_Function_Find("txl_Script_scr_a", &id));
    EXPECT_EQ(id, 100000);
    EXPECT_TRUE(Code_Function_Find("method", &id));
    EXPECT_EQ(id, Function_Find("method"));
    EXPECT_FALSE(Code_Function_Find("", &id));
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(Code_Function_Find(nullptr, &id));
    EXPECT_FALSE(Code_Function_Find("scr_a", &id));

    // Script lookups by name and id.
    EXPECT_EQ(Script_Find("scr_a"), 100000);
    EXPECT_EQ(Script_Find("txl_Script_scr_a"), 100000);
    EXPECT_STREQ(Script_GetName(100000), "scr_a");
    EXPECT_STREQ(Script_GetName(100001), "shared_name");
    EXPECT_STREQ(Script_GetName(100002), "<undefined>");
    EXPECT_STREQ(Script_GetName(-1), "<undefined>");
    EXPECT_TRUE(Script_Exists(1));
    EXPECT_TRUE(Script_Exists(100001));
    EXPECT_FALSE(Script_Exists(2));
}

TEST_F(FunctionRegistryTest, EmptyScriptSlotsAndRepeatedNames) {
    TempFolder folder;
    datafile::DataFileWriter w;
    w.SetCompiledFunctions({"txl_Script_scr_a"});
    w.AddScript("scr_a");
    w.AddScriptGap();
    w.AddScript("scr_a"); // the same compiled name again: the higher index wins
    ASSERT_TRUE(LoadFile(folder.Write("data.win", w.Build()))) << DataFile_LastError();
    EXPECT_EQ(Script_Number(), 3);
    EXPECT_EQ(Script_Data(1), nullptr);
    EXPECT_EQ(Script_Find("scr_a"), 100002);
    EXPECT_EQ(Script_IndexOfName("txl_Script_scr_a"), 2);
    EXPECT_EQ(Script_IndexOfName("Missing Func"), -1);
    ScopedRValue result;
    EXPECT_FALSE(Script_Perform(100001, nullptr, nullptr, 0, result, nullptr));
}

} // namespace
