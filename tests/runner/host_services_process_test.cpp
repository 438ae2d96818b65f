// The host services a whole process shows: a crash report with its dump, the inherited shared
// runner block, and a game change from one process of the test game to the next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_game_run.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed with everything in it.
class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/skarrow_host_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~Folder() { fs::remove_all(path_); }
    const std::string& Path() const { return path_; }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string file = path_ + "/" + name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::string path_;
};

// Runs the test game on the null window with the environment assignments and options given, after
// the shell command `before`; the save area lies in the folder (XDG_DATA_HOME).
GameRun RunGame(const Folder& folder, const std::string& environment, const std::string& options,
                const std::string& before = "") {
    return RunCommand("cd '" + folder.Path() + "' && " + before + " SKARROW_WINDOW=null XDG_DATA_HOME='" +
                      folder.Path() + "' " + environment + " '" SKARROW_TEST_GAME_EXE "' " + options +
                      " 2>/dev/null");
}

datafile::DataFileWriter Game(const char* globalInit) {
    datafile::DataFileWriter w = TestGameWriter(60);
    w.AddScript("scr_crash");
    w.AddGlobalInit(globalInit);
    w.AddObject("obj_changer").On(datafile::kEventStep, 0, "txl_Object_obj_changer_Step_0");
    auto& room = w.AddRoom("rm");
    room.Instance(32, 32, "obj_counter");
    room.Instance(64, 32, "obj_changer");
    return w;
}

std::vector<fs::path> DumpsIn(const fs::path& folder) {
    std::vector<fs::path> dumps;
    if (!fs::exists(folder)) return dumps;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".dmp") dumps.push_back(entry.path());
    }
    return dumps;
}

std::string Head(const fs::path& file, size_t bytes) {
    std::ifstream in(file, std::ios::binary);
    std::string text(bytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(bytes));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

// [SECTION] Crash reports

TEST(CrashProcess, HeadlessCrashReportsWritesOneDumpInTheSaveAreaAndExitsWithOne) {
    Folder folder;
    const std::string file = folder.Write("game.win", Game("txl_Script_scr_crash").Build());
    const GameRun run = RunGame(folder, "", "-headless -normalprocesspriority -game '" + file + "'");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    ExpectInOrder(run.out, {"\nException detected during headless!\n", "TXL stack frame is!\n",
                            "txl_Script_scr_crash:1\n", "CreateMiniDump called...\n", "minidump - ",
                            "Excluding module data sections: ", "Minidump created.\n",
                            "Minidump filepath is ", ".dmp.\n", "Exception happened code=c0000005 address="});

    // One dump named by its UUID in the save area, a normal (not full) one.
    const std::vector<fs::path> dumps = DumpsIn(fs::path(folder.Path()) / "TestGame");
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    const std::string uuid = dumps[0].stem().string();
    // The UUID's text form: 8-4-4-4-12 lower-case hexadecimal digits.
    ASSERT_EQ(uuid.size(), 36u) << uuid;
    for (size_t i = 0; i < uuid.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        EXPECT_TRUE(dash ? uuid[i] == '-' : isxdigit(uuid[i]) && !isupper(uuid[i])) << uuid;
    }
    EXPECT_NE(run.out.find("minidump - " + uuid + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Minidump filepath is " + dumps[0].string() + ".\n"), std::string::npos)
        << run.out;
    const std::string dump = Head(dumps[0], 1 << 20);
    ExpectInOrder(dump, {"TORVEX MINIDUMP 1\ntype 0x5\n", "signal 11 code 0xc0000005", "registers\n", "rip ",
                         "backtrace\n", "modules\n", "skarrow_test_game kept\n", " excluded\n", "memory\n"});
    // The program's own module is kept: its data sections are in the dump, not named as excluded.
    EXPECT_EQ(run.out.find("Excluding module data sections: " SKARROW_TEST_GAME_EXE " \n"),
              std::string::npos);
}

TEST(CrashProcess, DumpFolderOptionWithAndWithoutSeparatorAndTheFullDump) {
    Folder folder;
    const std::string file = folder.Write("game.win", Game("txl_Script_scr_crash").Build());
    for (const char* suffix : {"/", ""}) {
        const std::string dumps = folder.Path() + "/dumps" + suffix;
        const GameRun run = RunGame(folder, "",
                                    "-fullminidump -minidumpdir '" + dumps +
                                        "' -headless -normalprocesspriority -game '" + file + "'");
        EXPECT_EQ(run.exitCode, 1) << run.out;
    }
    // Both runs wrote into the same folder, each its own dump; -headless after -fullminidump
    // makes them normal dumps.
    const std::vector<fs::path> found = DumpsIn(fs::path(folder.Path()) / "dumps");
    ASSERT_EQ(found.size(), 2u);
    for (const fs::path& dump : found) EXPECT_EQ(Head(dump, 27), "TORVEX MINIDUMP 1\ntype 0x5\n");

    const GameRun full = RunGame(
        folder, "", "-headless -fullminidump -minidumpdir full -normalprocesspriority -game '" + file + "'");
    EXPECT_EQ(full.exitCode, 1) << full.out;
    const std::vector<fs::path> fullDumps = DumpsIn(fs::path(folder.Path()) / "full");
    ASSERT_EQ(fullDumps.size(), 1u) << full.out;
    EXPECT_EQ(Head(fullDumps[0], 30), "TORVEX MINIDUMP 1\ntype 0x1a25\n");
    // The full dump carries the heap: it is much larger than the normal ones.
    EXPECT_GT(fs::file_size(fullDumps[0]), fs::file_size(found[0]));
}

TEST(CrashProcess, AFolderThatCannotBeMadeStillReportsAndExitsWithOne) {
    Folder folder;
    const std::string file = folder.Write("game.win", Game("txl_Script_scr_crash").Build());
    const GameRun run =
        RunGame(folder, "", "-minidump -minidumpdir /proc/none/x -headless -game '" + file + "'");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    ExpectInOrder(run.out,
                  {"CreateFile /proc/none/x/", ".dmp failed. Error: ", "Exception happened code=c0000005"});
}

// [SECTION] The inherited shared runner block

TEST(SharedBlockProcess, AnInheritedHandleThatNamesNoBlockEndsTheRunWithOne) {
    Folder folder;
    const std::string file = folder.Write("game.win", Game("txl_Script_scr_hello").Build());
    // A file of 16 bytes open in the child: a descriptor, but too short to hold the block.
    const std::string shortFile = folder.Path() + "/short";
    std::ofstream(shortFile) << "0123456789abcdef";
    struct Case {
        const char* what;
        std::string value;
        std::string before; // the shell opens the short file as descriptor 9 for the program
    };
    const Case cases[] = {
        {"not hexadecimal", "zz", ""},
        {"too many digits", "12345678901234567", ""},
        {"no open descriptor", "3FF", ""},
        {"a short file", "9", "exec 9<'" + shortFile + "';"},
    };
    for (const Case& c : cases) {
        const GameRun run = RunGame(folder, "TORVEX_RUNNER_BLOCK_HANDLE=" + c.value,
                                    "-headless -game '" + file + "'", c.before);
        EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.out;
        EXPECT_NE(run.out.find("Unable to map inherited SharedRunnerBlock (error "), std::string::npos)
            << c.what;
        EXPECT_EQ(run.out.find("Create Window"), std::string::npos) << c.what;
    }
}

// [SECTION] Game change

TEST(GameChangeProcess, TheNewGameOpensWhereTheOldWindowWasAndReleasesIt) {
    Folder folder;
    const std::string file = folder.Write("game.win", Game("txl_Script_scr_hello").Build());
    const GameRun run =
        RunGame(folder, std::string(SKARROW_TEST_GAME_CHANGE_VARIABLE) + "='-game \"" + file + "\"'",
                "-normalprocesspriority -game '" + file + "'");
    // The old game exits with 0 once the new one has shown its first frame.
    EXPECT_EQ(run.exitCode, 0) << run.out;
    std::vector<std::string> reports; // the "window at X,Y size WxH" lines
    for (size_t at = run.out.find("window at "); at != std::string::npos;
         at = run.out.find("window at ", at + 1))
        reports.push_back(run.out.substr(at, run.out.find('\n', at) + 1 - at));
    ASSERT_EQ(reports.size(), 2u) << run.out;
    EXPECT_EQ(reports[0], "window at 111,77 size 400x300\n");
    EXPECT_EQ(reports[1], reports[0]) << "the new window takes the old one's place and size";
    // The new game ran to its own end: its frames follow the change.
    ExpectInOrder(run.out, {"Setting workingdir to " + folder.Path() + "\n", "hello from the test game\n",
                            "frame " + std::to_string(SKARROW_TEST_GAME_FRAMES) + "\n"});
    EXPECT_EQ(run.out.find("CreateProcess() failed"), std::string::npos);
}

TEST(GameChangeProcess, ANewGameThatEndsBeforeItsFirstFrameStopsTheWait) {
    Folder folder;
    const std::string file = folder.Write("game.win", Game("txl_Script_scr_hello").Build());
    // -headless runs no frame: the new game never presents one.
    const GameRun run = RunGame(
        folder, std::string(SKARROW_TEST_GAME_CHANGE_VARIABLE) + "='-headless -game \"" + file + "\"'",
        "-normalprocesspriority -game '" + file + "'");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find("game_change(): the new game ended before its first frame (exit code 0)\n"),
              std::string::npos)
        << run.out;
}

} // namespace
