// The program as a whole, run as a subprocess in a folder of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "loader_fixture.h"

namespace {

struct ProcessResult {
    int exitCode;
    std::string out;
};

class HostProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/skarrow_host_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    // Runs skarrow in the test's folder; standard error is dropped.
    ProcessResult Skarrow(const std::string& args) {
        std::string command = "cd '" + dir_ + "' && '" SKARROW_EXE "' " + args + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ProcessResult run{-1, {}};
        if (!pipe) return run;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
        int status = pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The smallest data file: a FORM container with no chunks.
    static std::string EmptyForm() { return std::string("FORM\0\0\0\0", 8); }

    std::string dir_;
};

// The lines in `text` in the order given, other lines allowed in between -> the first one missing.
std::string MissingInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        size_t found = text.find(line + "\n", at);
        if (found == std::string::npos) return line;
        at = found + line.size() + 1;
    }
    return "";
}

TEST_F(HostProcessTest, HeadlessWithoutADataFileExitsWithOne) {
    Write("x@y.txt", "moved");
    ProcessResult run = Skarrow("-headless -normalprocesspriority");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Torvex v1.0.0.23"), std::string::npos);
    EXPECT_NE(run.out.find("No game data file"), std::string::npos);
    EXPECT_EQ(run.out.find("Entering main loop."), std::string::npos);
    // The '@' files moved before anything else.
    EXPECT_EQ(Read("x/y.txt"), "moved");
}

TEST_F(HostProcessTest, UnreadableDataFilesExitWithOneNamingTheFile) {
    struct Case {
        const char* name;
        std::string bytes; // not written when empty
    };
    const Case cases[] = {
        {"missing.win", ""},
        {"short.win", "FOR"},
        {"wrongtag.win", std::string("FROM\0\0\0\0", 8)},
        {"wrongsize.win", std::string("FORM\x10\0\0\0", 8)},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty()) Write(c.name, c.bytes);
        ProcessResult run = Skarrow(std::string("-headless -normalprocesspriority -game ") + c.name);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_NE(run.out.find(dir_ + "/" + c.name), std::string::npos) << c.name << "\n" << run.out;
    }
}

TEST_F(HostProcessTest, StartupStagesInOrderWithDebugOutput) {
    Write("game.win", EmptyForm());
    ProcessResult run = Skarrow("-headless -normalprocesspriority -debugoutput debug.txt -game game.win");
    EXPECT_EQ(run.exitCode, 0);

    const std::vector<std::string> stages = {"Create Error Form",
                                             "RunnerLoadGame: " + dir_ + "/game.win",
                                             "Get Resolution",
                                             "Create Window",
                                             "Init Graphics",
                                             "IO Init",
                                             "Process Messages",
                                             "Splash!",
                                             "Start Frame",
                                             "Part Create Textures",
                                             "Debug Init Remote Interface",
                                             "VM Init",
                                             "Wallpaper Network",
                                             "Create Load Form",
                                             "Do The Work"};
    std::vector<std::string> all = stages;
    for (const char* line : {"Variable_Global_Init()", "PrepareGame()", "Run_Start",
                             "**********************************.", "Entering main loop."}) {
        all.emplace_back(line);
    }
    EXPECT_EQ(MissingInOrder(run.out, all), "") << run.out;

    // The debug-output file has the start-up and debug consoles, not the error console.
    std::string debug = Read("debug.txt");
    EXPECT_EQ(MissingInOrder(debug, stages), "") << debug;
    EXPECT_EQ(debug.find("Run_Start"), std::string::npos);
    EXPECT_EQ(debug.find("Torvex"), std::string::npos);
    // -normalprocesspriority: none of the priority lines.
    EXPECT_EQ(run.out.find("priority"), std::string::npos);
    EXPECT_EQ(run.out.find("MMCSS"), std::string::npos);
}

TEST_F(HostProcessTest, StartupConsoleIsSilentWithoutDebugOutput) {
    Write("game.win", EmptyForm());
    ProcessResult run = Skarrow("-headless -game game.win");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.find("Create Error Form"), std::string::npos);
    EXPECT_NE(run.out.find("Entering main loop."), std::string::npos);
    EXPECT_NE(run.out.find("Attempting to use high process priority settings\n"), std::string::npos);
}

TEST_F(HostProcessTest, ExitFileRunsOnceAfterTheGame) {
    Write("first.win", EmptyForm());
    Write("second.win", EmptyForm());
    ProcessResult run =
        Skarrow("-headless -normalprocesspriority -debugoutput debug.txt -game first.win -exit second.win");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(MissingInOrder(run.out, {"RunnerLoadGame: " + dir_ + "/first.win", "Entering main loop.",
                                       "RunnerLoadGame: " + dir_ + "/second.win", "Entering main loop."}),
              "");
    size_t loads = 0;
    for (size_t at = run.out.find("RunnerLoadGame:"); at != std::string::npos;
         at = run.out.find("RunnerLoadGame:", at + 1)) {
        ++loads;
    }
    EXPECT_EQ(loads, 2u);
}

// Damage that the header pass finds ends the start-up like every other load failure: the error
// line, no main loop, exit code 1. So does a room order naming a room the file does not have.
TEST_F(HostProcessTest, DamageFoundWhileReadingTheHeaderExitsWithOne) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"project name past the end", [](auto& b) { SetWord(b, ChunkData(b, "GEN8") + 40, b.size() + 100); }},
        {"display name past the end", [](auto& b) { SetWord(b, ChunkData(b, "GEN8") + 100, 0xFFFFFF00); }},
        {"project name without terminator",
         [](auto& b) {
             AppendChunk(b, "DAFL", {'a', 'b', 'c', 'd'});
             SetWord(b, ChunkData(b, "GEN8") + 40, static_cast<uint32_t>(b.size() - 4));
         }},
        {"string count 0xFFFFFFF0", [](auto& b) { SetWord(b, ChunkData(b, "STRG"), 0xFFFFFFF0); }},
        {"variable chain outside the file",
         [](auto& b) {
             const uint32_t record = ChunkData(b, "VARI") + 12;
             SetWord(b, record + 12, 1);          // one occurrence
             SetWord(b, record + 16, 0xFFFFFF00); // starting outside the file
         }},
        {"room order entry past the room table",
         [](auto& b) { SetWord(b, ChunkData(b, "GEN8") + 132, 1000000000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        datafile::DataFileWriter w;
        w.Gen8().displayName = "Damaged";
        w.AddVariable("score");
        w.AddRoom("rm_only");
        std::vector<uint8_t> bytes = w.Build();
        c.damage(bytes);
        Write("bad.win", std::string(bytes.begin(), bytes.end()));
        ProcessResult run = Skarrow("-headless -normalprocesspriority -game bad.win");
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_NE(run.out.find("Error in data file " + dir_ + "/bad.win: "), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Entering main loop."), std::string::npos) << run.out;
    }
}

} // namespace
