// A written data file run end to end by the test game (the runner with a compiled table of its own)
// as a subprocess on the null window: start-up, the global script, frames at the game speed, and
// the game ending itself through the room-change code -100.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "loader_fixture.h"
#include "test_game_run.h"

namespace {

GameRun RunTestGame(const std::string& folder, const std::string& dataFile, const std::string& options = "") {
    return RunCommand("cd '" + folder + "' && SKARROW_WINDOW=null '" SKARROW_TEST_GAME_EXE "' " + options +
                      " -game '" + dataFile + "' 2>/dev/null");
}

datafile::DataFileWriter TestGameFile() {
    datafile::DataFileWriter w = TestGameWriter(30);
    w.AddGlobalInit("txl_Script_scr_hello");
    w.AddRoom("rm").Instance(32, 32, "obj_counter");
    return w;
}

TEST(TestGameProcess, HeadlessRunLoadsTheFileAndRunsItsGlobalScript) {
    TempFolder folder;
    const std::string file = folder.Write("game.win", TestGameFile().Build());
    const GameRun run =
        RunTestGame(folder.Path(), file, "-headless -normalprocesspriority -debugoutput debug.txt");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // The start-up stages with the built-in groups registered by the header pass, the chunks in file
    // order, the binding line with its counts (every compiled function, no function slots, the
    // counter's one variable slot) and the global script.
    ExpectInOrder(
        run.out,
        {"Create Error Form", "Get Header Information", "InitTXLFunctions",
         "Game..Math..Graphic..File..Resource..Interaction..3D..Particle..Misc..Time..DS..Sound.."
         "Physics..Gamepad..Buffers..Networking..Shaders..Brelo..Multiplayer..Fini",
         "Create Window", "Do The Work", "Process Chunk: GEN8", "Process Chunk: OPTN", "Process Chunk: SCPT",
         "Process Chunk: GLOB", "Process Chunk: TMLN", "Process Chunk: OBJT", "Process Chunk: ROOM",
         "Process Chunk: STRG", "BRC lookup took ",
         "with " + std::to_string(std::size(kTestGameFunctionNames)) + " userfuncs 0 patched funcs 1 vars\n",
         "hello from the test game\n", "Entering main loop.\n"});
    EXPECT_EQ(run.out.find("frame 1\n"), std::string::npos) << "-headless runs no frame";
}

TEST(TestGameProcess, RunsFramesAtItsGameSpeedUntilItEndsItself) {
    TempFolder folder;
    const std::string file = folder.Write("game.win", TestGameFile().Build());

    const GameRun run = RunTestGame(folder.Path(), file);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const size_t hello = run.out.find("hello from the test game\n");
    const size_t loop = run.out.find("Entering main loop.\n");
    const size_t first = run.out.find("frame 1\n");
    const size_t last = run.out.find("frame " + std::to_string(SKARROW_TEST_GAME_FRAMES) + "\n");
    ASSERT_NE(hello, std::string::npos) << run.out;
    ASSERT_NE(first, std::string::npos) << run.out;
    ASSERT_NE(last, std::string::npos) << run.out;
    EXPECT_LT(hello, loop);
    EXPECT_LT(loop, first);
    EXPECT_LT(first, last);
    EXPECT_EQ(run.out.find("frame " + std::to_string(SKARROW_TEST_GAME_FRAMES + 1) + "\n"),
              std::string::npos);
    // 30 frames at 30 per second: the waits alone take most of a second.
    EXPECT_GE(run.seconds, 0.7);
}

} // namespace

// -profiledump with debug logging on: the final report of the run, with the data file and the
// platform on its first line and the measured frames (the last frame ends the game before the
// profiler's frame end). With debug logging off nothing is written.
TEST(TestGameProcess, ProfileDumpWritesTheFinalReportWhenDebugLoggingIsOn) {
    for (uint8_t debugLogOff : {0, 1}) {
        SCOPED_TRACE(debugLogOff ? "debug logging off" : "debug logging on");
        TempFolder folder;
        datafile::DataFileWriter w = TestGameFile();
        w.Gen8().debugLogOff = debugLogOff;
        w.Gen8().gameSpeed = 240;
        const std::string file = folder.Write("game.win", w.Build());
        const std::string report = folder.Path() + "/prof.txt";
        const GameRun run = RunTestGame(folder.Path(), file, "-profiledump '" + report + "' 0");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        FILE* in = fopen(report.c_str(), "r");
        if (debugLogOff) {
            EXPECT_EQ(in, nullptr);
            if (in) fclose(in);
            continue;
        }
        ASSERT_NE(in, nullptr) << run.out;
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
        fclose(in);
        unlink(report.c_str());
        ExpectInOrder(
            text, {file + " (Win32)\n\n",
                   "Frame Count:                   " + std::to_string(SKARROW_TEST_GAME_FRAMES - 1) + "\n",
                   "CALL", "[DoAStep]", "\n"});
        EXPECT_NE(text.find("[HandleStep] "), std::string::npos) << text;
        EXPECT_NE(run.out.find("Dumping profile data to " + report + "\n"), std::string::npos);
    }
}
