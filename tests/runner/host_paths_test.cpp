#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/console.h"
#include "base/main_thread.h"
#include "base/memory_manager.h"
#include "base/timing.h"
#include "runner/host_paths.h"
#include "runner/host_state.h"
#include "runner/load_game.h"
#include "runner/scheduler_resolution.h"

namespace {

std::string g_Console;

TEST(HostPaths, SavePrePendFromTheProjectName) {
    const char* savedXdg = getenv("XDG_DATA_HOME");
    std::string saved = savedXdg ? savedXdg : "";
    setenv("XDG_DATA_HOME", "/tmp/skarrow-data", 1);
    g_Console.clear();
    Console_SetOutputHook([](const char* text) { g_Console += text; });

    struct Case {
        const char* project;
        const char* prefix;
    };
    const Case cases[] = {
        {"", ""},
        {"Skarrow", "/tmp/skarrow-data/Skarrow/"},
        {"My Game", "/tmp/skarrow-data/My Game/"},
        {"..", ""}, // must not climb out of the data folder
        {"../elsewhere", ""},
        {"a\\b", ""},
        {".", ""},
    };
    for (const Case& c : cases) {
        SetSavePrePend(nullptr);
        g_GameProjectName = c.project;
        EXPECT_STREQ(GetSavePrePend(), c.prefix) << c.project;
    }
    // Cached once made: a new project name needs the prefix forgotten.
    SetSavePrePend(nullptr);
    g_GameProjectName = "Skarrow";
    GetSavePrePend();
    g_GameProjectName = "Other";
    EXPECT_STREQ(GetSavePrePend(), "/tmp/skarrow-data/Skarrow/");
    EXPECT_NE(g_Console.find("cannot name a save folder"), std::string::npos);

    SetSavePrePend(nullptr);
    g_GameProjectName = "";
    Console_SetOutputHook(nullptr);
    if (savedXdg) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST(HostPaths, DataFileDirectoryAndProgramPath) {
    const char path[] = "/games/skarrow/data.win";
    g_DataFilePath = static_cast<char*>(MemMgr_Alloc(sizeof path));
    memcpy(g_DataFilePath, path, sizeof path);
    ForgetDataFileDirectory();
    EXPECT_STREQ(GetDataFileDirectory(), "/games/skarrow/");
    MemMgr_Free(g_DataFilePath);
    g_DataFilePath = nullptr;
    ForgetDataFileDirectory();

    std::string program = GetExecutablePath();
    EXPECT_EQ(program.substr(program.find_last_of('/') + 1), "runner_tests");
}

TEST(HostPaths, SchedulerPeriodLowersTheSleepMarginWhileSet) {
    int32_t saved = g_SleepMargin;
    g_SleepMargin = 10;
    Timing_SetSchedulerResolution(1);
    EXPECT_EQ(Timing_GetSchedulerResolution(), 1);
    EXPECT_EQ(g_SleepMargin, 1);
    Timing_SetSchedulerResolution(0);
    EXPECT_EQ(Timing_GetSchedulerResolution(), -1);
    EXPECT_EQ(g_SleepMargin, 10);
    g_SleepMargin = saved;
}

TEST(HostPaths, CheckMainThreadWarnsOnOtherThreads) {
    g_Console.clear();
    Console_SetOutputHook([](const char* text) { g_Console += text; });
    EXPECT_TRUE(IsMainThread());
    CheckMainThread("allocating here");
    EXPECT_EQ(g_Console, "");
    bool workerIsMain = true;
    std::thread worker([&] {
        workerIsMain = IsMainThread();
        CheckMainThread("allocating here");
    });
    worker.join();
    Console_SetOutputHook(nullptr);
    EXPECT_FALSE(workerIsMain);
    EXPECT_EQ(g_Console,
              "THREAD SAFETY ERROR, this code can only be executed on the main thread:\nallocating here\n");
}

} // namespace
