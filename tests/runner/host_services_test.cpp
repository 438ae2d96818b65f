// The host services in-process: the shared runner block and the window made from it, the file
// search and attributes behind the file built-ins, the platform stubs, the crash dump's naming and
// module callback.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/display_refresh.h"
#include "io/file_find.h"
#include "io/file_read.h"
#include "runner/crash/crash_filter.h"
#include "runner/crash/minidump.h"
#include "runner/file_search/file_search.h"
#include "runner/functions/function_groups.h"
#include "runner/shared_block/game_change_host.h"
#include "runner/shared_block/shared_runner_block.h"
#include "runner/window/mouse_hook.h"
#include "runner_window_fixture.h"
#include "runtime/functions/function_registry.h"
#include "runtime/string_record.h"
#include "runtime/value_builders.h"
#include "world/variable_builtin.h"

namespace {

namespace fs = std::filesystem;

// [SECTION] The shared runner block

TEST(SharedRunnerBlock, AFreshStartMapsABlockWithTheDefaults) {
    ASSERT_EQ(getenv(kSharedBlockVariable), nullptr);
    SharedRunnerBlock_Open();
    ASSERT_TRUE(g_SharedRunnerBlockShared);
    EXPECT_TRUE(g_SharedRunnerBlockFreshStart);
    EXPECT_GE(g_SharedRunnerBlockHandle, 0);
    // A second call (a game switch in the same process) keeps the block.
    SharedRunnerBlock* block = g_pSharedRunnerBlock;
    SharedRunnerBlock_Open();
    EXPECT_EQ(g_pSharedRunnerBlock, block);

    const SharedRunnerBlock& b = *block;
    EXPECT_EQ(b.clientWidth, 640);
    EXPECT_EQ(b.clientHeight, 480);
    EXPECT_EQ(b.windowWidth, 640);
    EXPECT_EQ(b.windowHeight, 480);
    EXPECT_EQ(b.savedWidth, -1);
    EXPECT_EQ(b.savedHeight, -1);
    for (int32_t limit : {b.minWidth, b.maxWidth, b.minHeight, b.maxHeight}) EXPECT_EQ(limit, -1);
    EXPECT_EQ(b.focus, 1);
    EXPECT_EQ(b.fullscreen + b.exclusiveFullscreen + b.borderlessFullscreen, 0);
    EXPECT_EQ(b.firstFrameCounter, 0u);
    // The same bytes through the mapping's descriptor: the block a started process would inherit.
    const auto* bytes = reinterpret_cast<const uint8_t*>(block);
    EXPECT_EQ(bytes[64], 1);
    int32_t word = 0;
    memcpy(&word, bytes + 48, 4);
    EXPECT_EQ(word, -1);
}

TEST(SharedRunnerBlock, ExportingNamesTheDescriptorInHexadecimal) {
    SharedRunnerBlock_Open();
    SharedRunnerBlock_ExportHandle();
    const char* text = getenv(kSharedBlockVariable);
    ASSERT_NE(text, nullptr);
    char expected[32];
    snprintf(expected, sizeof expected, "%llX", static_cast<unsigned long long>(g_SharedRunnerBlockHandle));
    EXPECT_STREQ(text, expected);
    SharedRunnerBlock_ClearHandle();
    EXPECT_EQ(getenv(kSharedBlockVariable), nullptr);
}

class SharedBlockWindowTest : public RunnerWindowTest {
protected:
    void TearDown() override {
        g_SharedRunnerBlockFreshStart = true;
        RunnerWindowTest::TearDown();
    }
};

TEST_F(SharedBlockWindowTest, AFreshWindowIsRecordedInTheBlock) {
    StartRunner(WINDOW_OPTION_RESIZABLE, 800, 600);
    const SharedRunnerBlock& b = *g_pSharedRunnerBlock;
    int fw = 0, fh = 0;
    Window()->GetFrameSize(&fw, &fh);
    EXPECT_EQ(b.clientWidth, 800);
    EXPECT_EQ(b.clientHeight, 600);
    EXPECT_EQ(b.windowWidth, fw);
    EXPECT_EQ(b.windowHeight, fh);
    EXPECT_EQ(b.windowX, (1920 - fw) / 2); // the frame's position
    EXPECT_EQ(b.createStyle, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(b.borderlessStyle, WS_POPUP | WS_SYSMENU);
    EXPECT_EQ(b.borderStyle, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(b.windowHandle, reinterpret_cast<uintptr_t>(Window()));

    // The first presented frame adds 1 to the first-frame counter; later ones do not.
    const uint32_t before = b.firstFrameCounter;
    Turn();
    Turn();
    EXPECT_EQ(b.firstFrameCounter, before + 1);
}

TEST_F(SharedBlockWindowTest, AGameStartedByAChangeTakesItsWindowFromTheBlock) {
    SharedRunnerBlock& b = *g_pSharedRunnerBlock;
    b.clientWidth = 400;
    b.clientHeight = 300;
    b.windowX = 111; // the old client area's screen position
    b.windowY = 77;
    b.createStyle = 0x00CA0000; // caption, system menu, minimise box: not resizable
    b.placement.length = sizeof(WindowPlacement);
    b.placement.showCommand = SW_MAXIMIZE;
    g_SharedRunnerBlockFreshStart = false;
    StartRunner(WINDOW_OPTION_RESIZABLE, 1024, 768); // the header's size and options do not count

    int x = 0, y = 0, w = 0, h = 0;
    Window()->GetPosition(&x, &y);
    Window()->GetClientSize(&w, &h);
    EXPECT_EQ(x, 111);
    EXPECT_EQ(y, 77);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_FALSE(Window()->IsResizable());
    EXPECT_FALSE(Window()->IsVisible()); // shown by the first presented frame, placed as the old one
    Turn();
    EXPECT_TRUE(Window()->IsVisible());
    EXPECT_TRUE(Window()->IsMaximised());
    // The frame around the old client size, with this style's decorations.
    EXPECT_EQ(b.windowWidth, 400 + platform::GetSystemMetrics(SM_CXFRAME) * 2);
    EXPECT_EQ(b.windowHeight,
              300 + platform::GetSystemMetrics(SM_CYFRAME) * 2 + platform::GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(SharedBlockWindowTest, TheGameChangeWritesTheWindowState) {
    StartRunner(0, 640, 480);
    Window()->SetPosition(50, 60);
    Window()->SetClientSize(320, 200);
    Runner_ProcessMessages();
    SharedRunnerBlock& b = *g_pSharedRunnerBlock;
    EXPECT_EQ(b.clientWidth, 320) << "WM_SIZE keeps the block's client size";
    GameChange_WriteWindowState(&b);
    EXPECT_EQ(b.windowWidth, 320);
    EXPECT_EQ(b.windowHeight, 200);
    EXPECT_EQ(b.windowX, 50);
    EXPECT_EQ(b.windowY, 60);
    EXPECT_EQ(b.createStyle & WS_VISIBLE, 0u);
    EXPECT_EQ(b.createStyle, 0x00CA0000u);
    EXPECT_EQ(b.placement.length, 44u);
    EXPECT_EQ(b.placement.showCommand, static_cast<uint32_t>(SW_SHOWNORMAL));
    int fw = 0, fh = 0;
    Window()->GetFrameSize(&fw, &fh);
    EXPECT_EQ(b.placement.normalRight - b.placement.normalLeft, fw);
    EXPECT_EQ(b.placement.normalBottom - b.placement.normalTop, fh);
}

// [SECTION] The mouse hook's main loop

class TimerWaitTest : public RunnerWindowTest {
protected:
    void TearDown() override {
        Runner_SetMouseHook(false);
        g_FrameWaitSection = true;
        RunnerWindowTest::TearDown();
    }
};

TEST_F(TimerWaitTest, TheFrameTimerRunsTheFramesWhileTheHookIsInstalled) {
    StartRunner();
    Runner_TimerWaitStep(); // no hook: only a wait for messages
    EXPECT_EQ(g_FrameCount, 0);
    Runner_SetMouseHook(true);
    Runner_SetMouseHook(true); // already installed: nothing more
    const std::string line = "#######!!!!!####### Hooking Mouse Input\n";
    ASSERT_NE(Console().find(line), std::string::npos);
    EXPECT_EQ(Console().find(line, Console().find(line) + 1), std::string::npos) << "printed once";
    // One frame at 60 per second is due within a few waits of at most 33 ms.
    for (int i = 0; i < 10 && g_FrameCount < 2; ++i) {
        Runner_TimerWaitStep();
        Runner_ProcessMessages();
    }
    EXPECT_EQ(g_FrameCount, 2);
    // Destroying the main window releases the hook and its timer.
    MainWindow_Destroy();
    EXPECT_FALSE(MouseHook_Installed());
    EXPECT_FALSE(g_TimerWaitMode);
}

// [SECTION] File search and attributes

class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/skarrow_search_XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ / "save");
        fs::create_directories(root_ / "work");
        saved_ = fs::current_path();
        fs::current_path(root_ / "work");
        SaveArea_SetRoot((root_ / "save").c_str());
        FileSearch_RegisterHooks();
        Function_Free();
        InitTXLFunctions();
        Console().clear();
        Console_SetOutputHook([](const char* text) { Console() += text; });
    }
    void TearDown() override {
        Console_SetOutputHook(nullptr);
        FileFind_Close();
        Function_Free();
        SaveArea_SetRoot("");
        fs::current_path(saved_);
        fs::remove_all(root_);
    }
    static std::string& Console() {
        static std::string text;
        return text;
    }
    void Touch(const fs::path& file) const { std::ofstream(root_ / file) << "x"; }

    static RValue Call(const char* name, std::vector<RValue> args) {
        const int32_t index = Function_Find(name);
        EXPECT_GE(index, 0) << name;
        RValue result;
        RValue_InitUndefined(&result);
        if (index < 0) return result;
        const BuiltinFunctionRecord* record = Function_Record(index);
        CurrentBuiltinScope scope(record);
        record->function(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        for (RValue& arg : args) RValue_Release(&arg);
        return result;
    }
    static RValue Text(const char* text) {
        RValue v;
        RValue_InitUndefined(&v);
        RValue_SetString(&v, text);
        return v;
    }
    static std::string TextOf(RValue value) {
        std::string text =
            value.kind == VALUE_STRING && value.pString && value.pString->text ? value.pString->text : "?";
        RValue_Release(&value);
        return text;
    }
    // Every name of a search, through the built-ins.
    static std::vector<std::string> Find(const char* mask, double attributes) {
        std::vector<std::string> names;
        for (std::string name = TextOf(Call("file_find_first", {Text(mask), Real(attributes)}));
             !name.empty(); name = TextOf(Call("file_find_next", {})))
            names.push_back(name);
        Call("file_find_close", {});
        return names;
    }

    fs::path root_, saved_;
};

TEST_F(FileSearchTest, TheMaskChoosesFilesAndFolders) {
    Touch("save/a.txt");
    Touch("save/.hidden.txt");
    Touch("save/plain");
    fs::create_directories(root_ / "save/folder");
    fs::create_directories(root_ / "save/.secret");
    Touch("save/locked.txt");
    fs::permissions(root_ / "save/locked.txt", fs::perms::owner_read);

    using Names = std::vector<std::string>;
    // 0: every plain file, no folder ("*.*" is every name, with a point or without).
    EXPECT_EQ(Find("*.*", 0), (Names{".hidden.txt", "a.txt", "locked.txt", "plain"}));
    // Exactly 16: every folder and every plain file.
    EXPECT_EQ(Find("*", 16), (Names{".hidden.txt", ".secret", "a.txt", "folder", "locked.txt", "plain"}));
    // 2: hidden plain files only; 1: read-only ones; 0x12 also hidden folders.
    EXPECT_EQ(Find("*", 2), (Names{".hidden.txt"}));
    EXPECT_EQ(Find("*", 1), (Names{"locked.txt"}));
    EXPECT_EQ(Find("*", 0x12), (Names{".hidden.txt", ".secret", "folder"}));
    EXPECT_EQ(Find("*.txt", 0), (Names{".hidden.txt", "a.txt", "locked.txt"}));
    EXPECT_EQ(Find("none*", 0), Names{});
    // No search open: the empty text.
    EXPECT_EQ(TextOf(Call("file_find_next", {})), "");
}

TEST_F(FileSearchTest, AFileInBothPlacesIsListedOnceAtItsSaveAreaPosition) {
    Touch("save/both.txt");
    Touch("work/both.txt");
    EXPECT_EQ(Find("both.txt", 0), std::vector<std::string>{"both.txt"});

    FileSearchList list;
    const std::string save = (root_ / "save/*").string(), read = (root_ / "work/*").string();
    Touch("save/zsave.txt");
    Touch("work/awork.txt");
    FileSearch_Collect(&list, save.c_str(), read.c_str(), 0);
    ASSERT_EQ(list.count, 3);
    EXPECT_STREQ(list.names[0], "both.txt");
    EXPECT_STREQ(list.names[1], "zsave.txt");
    EXPECT_STREQ(list.names[2], "awork.txt"); // the read pattern's names come after
    FileSearch_Clear(&list);
}

TEST_F(FileSearchTest, AttributesOfSaveAreaAndGameFiles) {
    Touch("save/s.txt");
    Touch("work/.w");
    fs::create_directories(root_ / "save/dir");
    struct Case {
        const char* name;
        double mask;
        double expected;
    };
    const Case cases[] = {
        {"s.txt", 0x37, FILE_ATTR_ARCHIVE},
        {".w", 0x37, FILE_ATTR_ARCHIVE | FILE_ATTR_HIDDEN}, // found for reading
        {".w", FILE_ATTR_HIDDEN, FILE_ATTR_HIDDEN},
        {"dir", 0xFF, FILE_ATTR_DIRECTORY},
        {"missing.txt", 0xFF, 0},
        {"../escape", 0xFF, 0},
    };
    for (const Case& c : cases) {
        RValue result = Call("file_attributes", {Text(c.name), Real(c.mask)});
        EXPECT_EQ(result.val, c.expected) << c.name;
    }
}

TEST_F(FileSearchTest, StubsAnswerZeroAndPrintTheirFamily) {
    EXPECT_GE(Function_Find("win8_livetile_tile_notification"), 0);
    EXPECT_GE(Function_Find("uwp_device_touchscreen_available"), 0);
    RValue result = Call("win8_share_url", {Text("a"), Text("b"), Text("c")});
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.val, 0);
    EXPECT_EQ(Console(), "Windows8 functionality not supported\n");
    Console().clear();
    result = Call("uwp_appbar_enable", {Real(1)});
    EXPECT_EQ(result.val, 0);
    EXPECT_EQ(Console(), "Windows UWP functionality not supported\n");
}

TEST(DirectoryValue, AFolderEndsInOneSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/user/game", "/home/user/game/"},
        {"/home/user/game/", "/home/user/game/"},
        {"C:\\game\\", "C:\\game\\"},
        {"", ""},
    };
    for (const auto& [path, expected] : cases) {
        RValue value;
        RValue_InitUndefined(&value);
        RValue_SetDirectory(&value, path);
        EXPECT_STREQ(value.pString->text, expected) << path;
        RValue_Release(&value);
    }
}

// [SECTION] Crash dumps and the display mode

TEST(DisplayMode, NoDisplayGivesARefreshRateOfZero) {
    const char* saved = getenv("SKARROW_WINDOW");
    const std::string keep = saved ? saved : "";
    setenv("SKARROW_WINDOW", "null", 1);
    EXPECT_EQ(Display_GetRefreshRate(), 0.0f);
    if (saved) {
        setenv("SKARROW_WINDOW", keep.c_str(), 1);
    } else {
        unsetenv("SKARROW_WINDOW");
    }
}

TEST(MiniDump, FolderWithOrWithoutItsSeparatorGivesTheSamePath) {
    const char* uuid = "0d1e2f3a-0000-4000-8000-000000000000";
    EXPECT_EQ(MiniDump_FilePath("/tmp/dumps/", uuid), "/tmp/dumps/0d1e2f3a-0000-4000-8000-000000000000.dmp");
    EXPECT_EQ(MiniDump_FilePath("/tmp/dumps", uuid), MiniDump_FilePath("/tmp/dumps/", uuid));
    EXPECT_EQ(MiniDump_FilePath("C:\\dumps\\", uuid), std::string("C:\\dumps\\") + uuid + ".dmp");
    EXPECT_EQ(MiniDump_FilePath("", uuid), std::string(uuid) + ".dmp");
}

TEST(MiniDump, TheModuleCallbackKeepsTheRunnerNtdllAndThisProgram) {
    testing::internal::CaptureStdout();
    struct Case {
        const char* path;
        bool kept;
    };
    const Case cases[] = {
        {"C:\\Games\\Runner.exe", true},
        {"C:\\Windows\\System32\\ntdll.dll", true},
        {"/opt/x/NTDLL.DLL", true},
        {SKARROW_EXE, false}, // not this program
        {"/usr/lib/x86_64-linux-gnu/libc.so.6", false},
        {"/usr/lib/runner2.so", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        MiniDumpCallbackInput in{ModuleCallback, c.path};
        MiniDumpCallbackOutput out{ModuleWriteDataSeg};
        EXPECT_TRUE(MiniDumpCallback(&in, &out)) << (c.path ? c.path : "null");
        EXPECT_EQ((out.moduleWriteFlags & ModuleWriteDataSeg) != 0, c.kept) << (c.path ? c.path : "null");
    }
    // This test program itself.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    MiniDumpCallbackInput in{ModuleCallback, self};
    MiniDumpCallbackOutput out{ModuleWriteDataSeg};
    EXPECT_TRUE(MiniDumpCallback(&in, &out));
    EXPECT_TRUE(out.moduleWriteFlags & ModuleWriteDataSeg);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Excluding module data sections: /usr/lib/x86_64-linux-gnu/libc.so.6 \n"),
              std::string::npos);
    EXPECT_EQ(printed.find("Runner.exe"), std::string::npos);

    MiniDumpCallbackOutput any{0};
    for (uint32_t type : {1u, 2u, 3u, 4u}) {
        MiniDumpCallbackInput thread{type, nullptr};
        EXPECT_TRUE(MiniDumpCallback(&thread, &any)) << type;
    }
    MiniDumpCallbackInput memory{MemoryCallback, nullptr};
    EXPECT_FALSE(MiniDumpCallback(&memory, &any));
    EXPECT_FALSE(MiniDumpCallback(nullptr, &any));
    EXPECT_FALSE(MiniDumpCallback(&memory, nullptr));
}

TEST(CrashFilter, SignalsStandForTheirWindowsCodes) {
    struct Case {
        int signal, code;
        uint32_t expected;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0xC0000005}, {SIGSEGV, SEGV_ACCERR, 0xC0000005},
        {SIGBUS, BUS_ADRALN, 0x80000002},   {SIGBUS, BUS_ADRERR, 0xC0000006},
        {SIGILL, ILL_ILLOPC, 0xC000001D},   {SIGILL, ILL_PRVOPC, 0xC0000096},
        {SIGFPE, FPE_INTDIV, 0xC0000094},   {SIGFPE, FPE_FLTDIV, 0xC000008E},
        {SIGFPE, FPE_FLTINV, 0xC0000090},   {SIGABRT, 0, 0x40000015},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashFilter_ExceptionCode(c.signal, c.code), c.expected) << c.signal;
}

} // namespace
