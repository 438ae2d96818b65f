// Extension packages from a written data file: loading, the id tables, the lookups, options,
// library functions bound and called by id, and the initialisation and finalisation functions.
#include <gmock/gmock.h>

#include <climits>
#include <cmath>

#include "extension_fixture.h"
#include "io/async_requests.h"
#include "io/ds_map.h"
#include "runner/extension/dll_function.h"
#include "runner/extension/extension_package.h"
#include "runtime/array.h"
#include "runtime/calls.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/extension_functions.h"
#include "runtime/object_base.h"

using ::testing::HasSubstr;

namespace {

RValue Number(double d) {
    RValue v;
    RValue_InitReal(&v, d);
    return v;
}

struct Values {
    std::vector<RValue> items;
    Values(std::initializer_list<RValue> values) : items(values) {}
    ~Values() {
        for (RValue& v : items) RValue_Release(&v);
    }
    RValue* Data() { return items.data(); }
    int32_t Count() const { return static_cast<int32_t>(items.size()); }
};

RValue Text(const char* text) {
    RValue v;
    RValue_InitUndefined(&v);
    RValue_SetString(&v, text);
    return v;
}

// Calls extension function `id` as a script call does (500000 + id).
void ScriptCall(int32_t id, Values& args, RValue* result) {
    std::vector<RValue*> pointers;
    for (RValue& v : args.items) pointers.push_back(&v);
    Extension_CallByIndex(nullptr, nullptr, *result, args.Count(), 500000 + id, pointers.data());
}

TEST_F(ExtensionTest, PackageFunctionsAreBoundAndCalledById) {
    ConsoleCapture console;
    datafile::DataFileWriter w = NewGame();
    AddTestPackage(w);
    ASSERT_TRUE(LoadHeader(w)) << DataFile_LastError();

    EXPECT_EQ(Extension_Find("TestExt"), 0);
    EXPECT_EQ(Extension_Find("testext"), -1);
    EXPECT_EQ(Extension_FindFunctionId("ext_echo"), 2);
    int32_t id;
    ASSERT_TRUE(Code_Function_Find("ext_add", &id));
    EXPECT_EQ(id, 500001);
    EXPECT_STREQ(Extension_GetFunctionName(3), "ext_value");

    ScopedRValue result;
    Values add{Number(2), Number(3.5)};
    ScriptCall(1, add, &result);
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.val, 5.5);

    Values echo{Text("hi")};
    ASSERT_TRUE(Extension_Call(nullptr, nullptr, 2, echo.Count(), echo.Data(), &result));
    EXPECT_STREQ(RValue_GetCString(&result), "echo:hi");

    Values value{Number(1), Number(2), Number(4)};
    ScriptCall(3, value, &result);
    EXPECT_EQ(result.val, 7);
    EXPECT_EQ(state_->valueArgc, 3);
    EXPECT_EQ(DLL_Get(g_Extensions.dllIndex[3])->callForm, DLL_FORM_RVALUE);
    EXPECT_EQ(DLL_Get(g_Extensions.dllIndex[1])->callForm, DLL_FORM_PLAIN);

    // BRExtensionInitialise received the 800-byte table and called back into it.
    EXPECT_EQ(state_->initialiseCalls, 1);
    EXPECT_EQ(state_->tableSize, 800u);
    EXPECT_TRUE(console.Has("test extension: table of 800 bytes\n"));
    // RegisterCallbacks was called as it was bound, with the four services.
    EXPECT_EQ(state_->registerCalls, 1);
    EXPECT_EQ(state_->registered[0], reinterpret_cast<void*>(&PostAsyncEvent));
    EXPECT_EQ(state_->registered[1], reinterpret_cast<void*>(&CreateDsMap));
    EXPECT_EQ(state_->registered[2], reinterpret_cast<void*>(&DsMap_AddRealValue));
    EXPECT_EQ(state_->registered[3], reinterpret_cast<void*>(&DsMap_AddStringValue));
}

TEST_F(ExtensionTest, ArgumentsArriveAsTheirDeclaredTypes) {
    datafile::DataFileWriter w = NewGame();
    AddTestPackage(w);
    ASSERT_TRUE(LoadHeader(w)) << DataFile_LastError();
    ScopedRValue result;

    // A string where a number is declared arrives as 0.0; a number where a string is, as null.
    Values swapped{Text("12"), Number(9)};
    ScriptCall(5, swapped, &result);
    EXPECT_EQ(state_->mixedCalls, 1);
    EXPECT_EQ(state_->mixedNumber, 0.0);
    EXPECT_TRUE(state_->mixedTextNull);

    // Integers, bools and 64-bit integers pass as numbers.
    Values kinds{Number(0), Text("x")};
    RValue_InitInt64(&kinds.items[0], 1ll << 40);
    ScriptCall(5, kinds, &result);
    EXPECT_EQ(state_->mixedNumber, std::ldexp(1.0, 40));
    EXPECT_FALSE(state_->mixedTextNull);

    // A count other than the declared one calls nothing and answers 0.
    Values one{Number(1)};
    RValue_SetString(&result, "old");
    ScriptCall(1, one, &result);
    EXPECT_EQ(state_->addCalls, 0);
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.val, 0);
}

TEST_F(ExtensionTest, DeclarationsTheCallShapesCannotTakeAreRefused) {
    ConsoleCapture console;
    datafile::DataFileWriter w = NewGame();
    AddTestPackage(w).files[0].Function("ext_missing", 9, {2, 1});
    ASSERT_TRUE(LoadHeader(w)) << DataFile_LastError();

    // Five numbers and a string under the plain name: refused; in the built-in signature: bound.
    EXPECT_EQ(g_Extensions.dllIndex[6], -1);
    EXPECT_TRUE(console.Has("ERROR :: Extension function ext_six_plain has more than 4 parameters and they "
                            "are not all numbers\n"));
    ASSERT_GE(g_Extensions.dllIndex[7], 0);
    EXPECT_EQ(DLL_Get(g_Extensions.dllIndex[7])->callForm, DLL_FORM_RVALUE);

    // 20 argument types: the first 16 are kept, the count stays, and binding refuses it.
    const CExtensionFunction* twenty = g_Extensions.functions[8];
    EXPECT_EQ(twenty->m_argumentCount, 20);
    EXPECT_EQ(g_Extensions.dllIndex[8], -1);
    EXPECT_TRUE(
        console.Has("ERROR :: Extension function ext_twenty has too many parameters (limit 16) - has 20\n"));

    EXPECT_TRUE(console.Has("Could not find function \"ext_missing\" in \"test_extension.dll\" with argument "
                            "types [0, 1].\n"));
    // An unbound function answers 0 without a message.
    ScopedRValue result;
    Values args{Number(1), Text("a")};
    EXPECT_TRUE(Extension_Call(nullptr, nullptr, 9, args.Count(), args.Data(), &result));
    EXPECT_EQ(result.val, 0);
}

TEST_F(ExtensionTest, PackagesOfTheEngineAndSharedNames) {
    datafile::DataFileWriter w = NewGame();
    AddTestPackage(w);
    w.AddExtensionGap();
    datafile::ExtensionDef& engine = w.AddExtension("Engine");
    engine.ownerName = "BreloGames";
    engine.File("test_extension.dll").Function("engine_add", 12, {2, 2}).externalName = "ext_add";
    datafile::ExtensionDef& later = w.AddExtension("Later");
    later.File("later.dll").Function("ext_add", 10, {2, 2});
    later.File("scripts.txl_gml").Function("scripted", 11, {});
    later.File("noextension").Function("plain", 11, {});
    ASSERT_TRUE(LoadHeader(w)) << DataFile_LastError();

    // The engine's package binds nothing and counts toward no table: id 12 is past them.
    EXPECT_EQ(g_Extensions.highestId, 11);
    ScopedRValue result;
    Values args{Number(1), Number(2)};
    EXPECT_FALSE(Extension_Call(nullptr, nullptr, 12, args.Count(), args.Data(), &result));
    EXPECT_EQ(state_->addCalls, 0);
    // The earlier package wins a shared name.
    EXPECT_EQ(Extension_FindFunctionId("ext_add"), 1);
    EXPECT_EQ(Extension_FindFunctionId("engine_add"), 12);
    // Files without a library extension, or with one beginning "txl", bind nothing.
    EXPECT_EQ(g_Extensions.route[11], EXTENSION_ROUTE_NONE);
    EXPECT_FALSE(Extension_FunctionExists(11));
    // The empty package slot is passed over by every walk.
    EXPECT_EQ(g_Extensions.packages[1], nullptr);
    EXPECT_EQ(Extension_Find("Later"), 3);
    Extension_GetVersion(1, &result);
    EXPECT_EQ(result.kind, VALUE_UNDEFINED);
}

TEST_F(ExtensionTest, ADataFileWithoutPackagesLeavesNoneOfTheLastOne) {
    datafile::DataFileWriter w = NewGame();
    AddTestPackage(w);
    ASSERT_TRUE(LoadHeader(w)) << DataFile_LastError();
    ASSERT_TRUE(LoadHeader(NewGame())) << DataFile_LastError();
    EXPECT_EQ(Extension_Find("TestExt"), -1);
    EXPECT_EQ(Extension_FindFunctionId("ext_add"), -1);
    EXPECT_FALSE(Extension_FunctionExists(1));
}

TEST_F(ExtensionTest, FilesOfAnotherPlatformAreNeverCalled) {
    datafile::DataFileWriter w = NewGame();
    AddTestPackage(w).files[0].kind = 5;
    ASSERT_TRUE(LoadHeader(w)) << DataFile_LastError();
    EXPECT_EQ(g_Extensions.route[1], EXTENSION_ROUTE_UNSUPPORTED);
    ScopedRValue result;
    Values args{Number(1), Number(2)};
    EXPECT_FALSE(Extension_Call(nullptr, nullptr, 1, args.Count(), args.Data(), &result));
    EXPECT_EQ(state_->addCalls, 0);
}

TEST_F(ExtensionTest, OptionsDecodeByTheirType) {
    datafile::DataFileWriter w = NewGame();
    AddTestPackage(w)
        .Option("flag", "True", 0)
        .Option("lower", "true", 0)
        .Option("caps", "TRUE", 0)
        .Option("number", "42.5 apples", 1)
        .Option("text", "hello", 2)
        .Option("other", "x", 7)
        .Option("flag", "False", 0);
    ASSERT_TRUE(LoadHeader(w)) << DataFile_LastError();

    struct Case {
        const char* option;
        uint32_t kind;
        double number;
        const char* text;
    };
    const Case cases[] = {
        {"flag", VALUE_BOOL, 1, nullptr},         {"lower", VALUE_BOOL, 0, nullptr},
        {"caps", VALUE_BOOL, 0, nullptr},         {"number", VALUE_REAL, 42.5, nullptr},
        {"text", VALUE_STRING, 0, "hello"},       {"other", VALUE_UNDEFINED, 0, nullptr},
        {"missing", VALUE_UNDEFINED, 0, nullptr},
    };
    for (const Case& c : cases) {
        ScopedRValue value;
        Extension_GetOptionValue(0, c.option, &value);
        EXPECT_EQ(value.kind, c.kind) << c.option;
        if (c.text) {
            EXPECT_STREQ(RValue_GetCString(&value), c.text);
        } else if (c.kind != VALUE_UNDEFINED) {
            EXPECT_EQ(value.val, c.number) << c.option;
        }
    }

    ScopedRValue value;
    Extension_GetOptionCount(0, &value);
    EXPECT_EQ(value.val, 7);
    Extension_GetOptionNames(0, &value);
    ASSERT_EQ(value.kind, VALUE_ARRAY);
    ASSERT_EQ(value.pArray->length, 7);
    EXPECT_STREQ(RValue_GetCString(&value.pArray->items[3]), "number");
    Extension_GetOptions(0, &value);
    ASSERT_EQ(value.kind, VALUE_OBJECT);
    const RValue* text = BRObjectBase_FindVarByName(value.pObj, "text");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(RValue_GetCString(text), "hello");
    for (auto getter : {&Extension_GetOptionCount, &Extension_GetOptionNames, &Extension_GetOptions,
                        &Extension_GetVersion}) {
        getter(5, &value);
        EXPECT_EQ(value.kind, VALUE_UNDEFINED);
    }
}

TEST_F(ExtensionTest, TheExtensionBuiltinsCheckTheirArgumentCounts) {
    datafile::DataFileWriter w = NewGame();
    AddTestPackage(w).Option("text", "hello", 2);
    ASSERT_TRUE(LoadHeader(w)) << DataFile_LastError();

    auto call = [](const char* name, Values& args, RValue* result) {
        const BuiltinFunctionRecord* record = Function_Record(Function_Find(name));
        ASSERT_NE(record, nullptr) << name;
        record->function(*result, nullptr, nullptr, args.Count(), args.Data());
    };
    ScopedRValue result;
    Values package{Text("TestExt")};
    call("extension_exists", package, &result);
    EXPECT_EQ(result.val, 1);
    call("extension_get_version", package, &result);
    EXPECT_STREQ(RValue_GetCString(&result), "2.5.1");
    Values unknown{Text("Nope")};
    call("extension_exists", unknown, &result);
    EXPECT_EQ(result.val, 0);
    call("extension_get_option_count", unknown, &result);
    EXPECT_EQ(result.kind, VALUE_UNDEFINED);
    Values option{Text("TestExt"), Text("text")};
    call("extension_get_option_value", option, &result);
    EXPECT_STREQ(RValue_GetCString(&result), "hello");

    const std::pair<const char*, const char*> errors[] = {
        {"extension_exists", "extension_exists() - requires one argument to be passed in"},
        {"extension_get_options", "extension_get_options() - requires one argument to be passed in"},
        {"extension_get_option_value",
         "extension_get_option_value() - requires two arguments to be passed in"},
    };
    for (const auto& [name, message] : errors) {
        Values none{};
        try {
            call(name, none, &result);
            ADD_FAILURE() << name << " raised nothing";
        } catch (const RuntimeErrorException& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

TEST_F(ExtensionTest, DamagedPackagesFailTheLoad) {
    struct Case {
        int32_t id;
        const char* error;
    };
    const Case cases[] = {
        {-1, "extension function \"ext_bad\" has id -1, outside 0 to 2146983647"},
        {INT32_MAX - 499999, "extension function \"ext_bad\" has id 2146983648, outside 0 to 2146983647"},
    };
    for (const Case& c : cases) {
        datafile::DataFileWriter w = NewGame();
        w.AddExtension("Bad").File("test_extension.dll").Function("ext_bad", c.id, {});
        EXPECT_FALSE(LoadHeader(w));
        EXPECT_THAT(DataFile_LastError(), HasSubstr(c.error));
        Extension_Free();
    }

    // A package record pointing past the end of the file.
    datafile::DataFileWriter w = NewGame();
    w.AddExtension("Cut");
    std::vector<uint8_t> bytes = w.Build();
    const uint32_t extn = ChunkData(bytes, "EXTN");
    ASSERT_NE(extn, 0u);
    SetWord(bytes, extn + 4, static_cast<uint32_t>(bytes.size()) - 8);
    ASSERT_TRUE(RunnerLoadGame(data_.Write("data.win", bytes).c_str()));
    EXPECT_FALSE(Runner_HeaderPass(Game_FileImage(), Game_FileSize()));
    EXPECT_THAT(DataFile_LastError(), HasSubstr("EXTN package record at"));
}

} // namespace
