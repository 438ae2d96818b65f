// The test game (the runner with a compiled table of its own, test_game/) run as a subprocess: the
// writer of its data files, the run of a command that starts it, and the check of what it printed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "datafile/datafile_writer.h"
#include "test_game/test_game_code.h"

#define TEST_GAME_NAME(name) #name,
inline const char* const kTestGameFunctionNames[] = {SKARROW_TEST_GAME_FUNCTIONS(TEST_GAME_NAME)};
#undef TEST_GAME_NAME

// A game "TestGame" on the test game's code table at `gameSpeed` frames a second: the script
// scr_hello and the object obj_counter with its Create and Step events.
inline datafile::DataFileWriter TestGameWriter(int32_t gameSpeed) {
    datafile::DataFileWriter w;
    w.SetCompiledFunctions(
        datafile::CompiledNames(std::begin(kTestGameFunctionNames), std::end(kTestGameFunctionNames)));
    w.Gen8().projectName = "TestGame";
    w.Gen8().gameSpeed = gameSpeed;
    w.AddScript("scr_hello");
    w.AddObject("obj_counter")
        .On(datafile::kEventCreate, 0, "txl_Object_obj_counter_Create_0")
        .On(datafile::kEventStep, 0, "txl_Object_obj_counter_Step_0");
    return w;
}

struct GameRun {
    int exitCode = -1;
    std::string out;
    double seconds = 0;
};

// Runs the shell command to its end: what it printed, its exit code and how long it took.
inline GameRun RunCommand(const std::string& command) {
    GameRun run;
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Checks that each text appears in `out`, in the given order.
inline void ExpectInOrder(const std::string& out, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& text : texts) {
        const size_t found = out.find(text, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << text << "\n" << out;
        at = found + text.size();
    }
}
