// Extension packages in a running game: scripts call library functions by name, and the
// initialisation and finalisation functions run at game start and end.
#include <gmock/gmock.h>

#include "extension_fixture.h"
#include "game_fixture.h"
#include "runner/extension/extension.h"
#include "runtime/collector.h"
#include "world/event/event_object_lists.h"
#include "world/object_type.h"

namespace {

TXL_FUNC(ext_add);
TXL_FUNC(ext_echo);
TXL_FUNC(extension_get_option_value);
TXL_GLOBAL(sum);
TXL_GLOBAL(echoed);
TXL_GLOBAL(option);

int g_ScriptInitRuns = 0;
bool g_ScriptInitSelfAtOrigin = false;

// function ext_init() { the script of the initialisation name }
TXL_SCRIPT(ext_init) {
    TXL_ENTER(ext_init);
    ++g_ScriptInitRuns;
    auto* instance = dynamic_cast<CInstance*>(self);
    g_ScriptInitSelfAtOrigin = instance && instance == other && instance->i_x == 0 && instance->i_y == 0;
    return result;
}

// Create: global.sum = ext_add(2, 3); global.echoed = ext_echo("x");
//         global.option = extension_get_option_value("TestExt", "speed");
TXL_EVENT(caller, Create_0) {
    TXL_ENTER_EVENT(caller, Create_0);
    txl::Global(g_sum) = c.Call(f_ext_add, 2, 3);
    txl::Global(g_echoed) = c.Call(f_ext_echo, "x");
    txl::Global(g_option) = c.Call(f_extension_get_option_value, "TestExt", "speed");
}

#define EXTENSION_GAME_FUNCTIONS(X)                                                                          \
    X(txl_Script_ext_init)                                                                                   \
    X(txl_Object_caller_Create_0)

const CompiledFunctionEntry kRows[] = {EXTENSION_GAME_FUNCTIONS(TXL_ROW)};

class ExtensionGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows));
        SaveArea_SetRoot(ExtensionLibrary::Get().Folder().c_str());
        ExtensionLibrary::Get().Reset();
        state_ = ExtensionLibrary::Get().State();
        g_ScriptInitRuns = 0;
        g_ScriptInitSelfAtOrigin = false;
    }
    void TearDown() override {
        GameTest::TearDown();
        Extension_Free();
        SaveArea_SetRoot("");
    }

    static datafile::DataFileWriter Game(const char* initName, const char* finalName) {
        datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
        w.AddScript("ext_init");
        datafile::ExtensionDef& package = w.AddExtension("TestExt");
        package.Option("speed", "12", 1);
        datafile::ExtensionFileDef& file = package.File("test_extension.dll");
        file.initName = initName;
        file.finalName = finalName;
        file.Function("ext_add", 1, {2, 2});
        file.Function("ext_echo", 2, {1}, 1);
        file.Function("ext_init", 3, {}).externalName = "ext_init_fn";
        file.Function("ext_final", 4, {}).externalName = "ext_final_fn";
        w.AddObject("caller").On(datafile::kEventCreate, 0, "txl_Object_caller_Create_0");
        w.AddRoom("rm").Instance(0, 0, "caller");
        return w;
    }

    TestExtensionState* state_ = nullptr;
};

TEST_F(ExtensionGameTest, ScriptsCallLibraryFunctionsByName) {
    Start(Game("", ""));
    Frames(1);
    const txl::Value sum = txl::Global(g_sum);
    const txl::Value echoed = txl::Global(g_echoed);
    const txl::Value option = txl::Global(g_option);
    EXPECT_EQ(sum.val, 5);
    EXPECT_STREQ(RValue_GetCString(&echoed), "echo:x");
    EXPECT_EQ(option.val, 12);
    EXPECT_EQ(state_->addCalls, 1);
}

TEST_F(ExtensionGameTest, AnInitialisationNameThatIsAlsoAScriptRunsTheScript) {
    Start(Game("ext_init", "ext_final"));
    EXPECT_EQ(g_ScriptInitRuns, 1);
    EXPECT_TRUE(g_ScriptInitSelfAtOrigin);
    EXPECT_EQ(state_->initCalls, 0);
    EXPECT_TRUE(Console().find("Done Extension_Initialize\n") != std::string::npos);

    // Finalisation has no script of its name: the package's library function runs.
    ASSERT_TRUE(Extension_Finalize());
    EXPECT_EQ(state_->finalCalls, 1);
}

TEST_F(ExtensionGameTest, AMissingInitialisationFunctionStopsTheGameStart) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Game("not_there", "").TryBuild(bytes, error)) << error;
    ASSERT_TRUE(LoadFile(folder_.Write("data.win", bytes))) << DataFile_LastError();
    ASSERT_TRUE(PrepareGame());
    StartRunner();
    EXPECT_FALSE(Runner_GameStart(false));
    EXPECT_TRUE(Console().find("Could not locate initialization function not_there") != std::string::npos);
    EXPECT_TRUE(Console().find("Done Extension_Initialize\n") == std::string::npos);
    // The instance the initialisation ran on is the collector's; it holds no object type, so a
    // collection after the types are freed touches none.
    ObjectLists_Free();
    Object_FreeAll();
    GC_Collect(4);
}

} // namespace
