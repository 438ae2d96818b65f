// The profiler on a stood-in clock: the call tree and its report, sections while profiling is
// inactive, sections left by exceptions, the debugger's data, and the -profiledump report of a
// running game, started by Run_Start when the data file has debug logging on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/game_header.h"
#include "base/memory_manager.h"
#include "base/profiler_hook.h"
#include "game_fixture.h"
#include "io/buffer.h"
#include "io/file_read.h"
#include "runner/host.h"
#include "runner/options.h"
#include "runner/profiler/profiler.h"

namespace {

int64_t g_Now = 0;
int64_t FakeClock() {
    return g_Now;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The report line that starts with the name, or "".
std::string RowOf(const std::string& report, const std::string& name) {
    for (const std::string& line : SplitLines(report)) {
        if (line.compare(0, name.size() + 1, name + " ") == 0) return line;
    }
    return "";
}

char* Copy(const std::string& text) {
    auto* copy = static_cast<char*>(MemMgr_AllocNoClear(text.size() + 1));
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// A folder of the test's own, removed with everything in it.
class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/skarrow_profiler_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Now = 1000000;
        g_Profiler.SetClock(FakeClock);
    }
    void TearDown() override {
        g_Profiler.Free();
        g_Profiler.SetClock(nullptr);
    }

    // Profiling with a report file in the folder and the frames begun by the test.
    std::string StartWithFile(int32_t interval = 0) {
        const std::string file = folder_.File("report.txt");
        g_Profiler.Init(file.c_str(), interval);
        return file;
    }

    static void Section(ProfileStage stage, int64_t micros) {
        ProfilerStageScope scope(stage);
        g_Now += micros;
    }

    Folder folder_;
};

TEST_F(ProfilerTest, ReportMergesNodesByKeyAndListsTheLargestFirst) {
    const std::string file = StartWithFile();
    char* savedPath = g_DataFilePath;
    g_DataFilePath = Copy("/games/demo/data.win");
    for (int frame = 0; frame < 2; ++frame) {
        g_Profiler.FrameBegin();
        g_Profiler.StepBegin();
        // Twice under the step: one node with 2 calls.
        Section(PROFILE_STAGE_HANDLE_STEP, 100);
        Section(PROFILE_STAGE_HANDLE_STEP, 50);
        g_Profiler.StepEnd();
        // Once more at the root: another node, the same row.
        Section(PROFILE_STAGE_HANDLE_STEP, 150);
        Section(PROFILE_STAGE_ROOM_SPEED_SYNC, 1000);
        g_Now += 10;
        g_Profiler.FrameEnd();
    }
    g_Profiler.WriteReport();
    MemMgr_Free(g_DataFilePath);
    g_DataFilePath = savedPath;

    const std::vector<std::string> lines = SplitLines(ReadText(file));
    ASSERT_GE(lines.size(), 11u);
    const std::vector<std::string> head(lines.begin(), lines.begin() + 8);
    const std::vector<std::string> expected = {
        "/games/demo/data.win (Win32)",
        "",
        "Frame Count:                   2",
        "Frame total ms:                2", // 2 x 1310 microseconds
        "Average frame time(ms):        1.31",
        "Average step time(ms):         0.15",
        "",
        "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME",
    };
    EXPECT_EQ(head, expected);
    // Largest total first: the wait, the step events (merged from both parents), the step.
    EXPECT_EQ(lines[8], "[RoomSpeedSync]                                    1.000        1.000        1.000");
    EXPECT_EQ(lines[9], "[HandleStep]                                       0.300        0.100        3.000");
    EXPECT_EQ(lines[10],
              "[DoAStep]                                          0.150        0.150        1.000");
    EXPECT_EQ(lines.size(), 11u);
    // The tree keeps the two HandleStep nodes apart.
    EXPECT_EQ(g_Profiler.NodeCount(), 5);
}

TEST_F(ProfilerTest, UnknownIdsAndBuiltinsAreNamedFromTheirTables) {
    const std::string file = StartWithFile();
    g_Profiler.FrameBegin();
    g_Profiler.BeginSection(PROFILE_KIND_STAGE, PROFILE_STAGE_COUNT); // past the stage names
    g_Profiler.EndSection();
    g_Profiler.BeginSection(3, 0); // a kind of no table
    g_Profiler.EndSection();
    g_Profiler.BeginSection(PROFILE_KIND_CODE, 123456); // no such code index
    g_Profiler.EndSection();
    g_Profiler.FrameEnd();
    g_Profiler.WriteReport();
    const std::string report = ReadText(file);
    int unknown = 0;
    for (const std::string& line : SplitLines(report)) unknown += line.compare(0, 4, "<?> ") == 0;
    EXPECT_EQ(unknown, 3) << report;
}

TEST_F(ProfilerTest, NothingIsMeasuredWhileProfilingIsInactive) {
    struct Case {
        const char* what;
        bool init, enable, pause, disableInFrame;
    };
    const Case cases[] = {
        {"not set up", false, true, false, false},
        {"set up without a dump file or debugger", true, false, false, false},
        {"paused", true, true, true, false},
        {"disabled during the frame", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.init) g_Profiler.Init(nullptr, 0);
        g_Profiler.SetEnabled(c.enable);
        g_Profiler.SetPaused(c.pause);
        g_Profiler.FrameBegin();
        if (c.disableInFrame) g_Profiler.SetEnabled(false);
        EXPECT_FALSE(Profiler_Active());
        Section(PROFILE_STAGE_HANDLE_STEP, 100);
        g_Profiler.FrameEnd();
        EXPECT_EQ(g_Profiler.FrameCount(), 0);
        EXPECT_LE(g_Profiler.NodeCount(), 1); // the root alone
        g_Profiler.Free();
    }
}

TEST_F(ProfilerTest, SectionsLeftByExceptionsAreClosedAndAStrayEndDoesNothing) {
    StartWithFile();
    g_Profiler.FrameBegin();
    g_Profiler.EndSection(); // nothing open
    EXPECT_EQ(g_Profiler.OpenSections(), 0);
    try {
        ProfilerStageScope outer(PROFILE_STAGE_HANDLE_STEP);
        ProfilerStageScope inner(PROFILE_STAGE_HANDLE_ALARM);
        g_Now += 40;
        throw std::runtime_error("script exception");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(g_Profiler.OpenSections(), 0);
    // Profiling enabled during a frame measures from the next one; a section closed in between
    // finds nothing to close.
    g_Profiler.FrameEnd();
    g_Profiler.Free();
    g_Profiler.Init(nullptr, 0);
    g_Profiler.FrameBegin();
    g_Profiler.SetEnabled(true);
    {
        ProfilerStageScope scope(PROFILE_STAGE_HANDLE_STEP);
        g_Profiler.EndSection();
    }
    EXPECT_EQ(g_Profiler.NodeCount(), 1);
    g_Profiler.FrameEnd();
    g_Profiler.FrameBegin();
    EXPECT_TRUE(Profiler_Active());
}

TEST_F(ProfilerTest, ExceptionKeepsTheTreeConsistent) {
    StartWithFile();
    g_Profiler.FrameBegin();
    try {
        ProfilerStageScope outer(PROFILE_STAGE_HANDLE_STEP);
        ProfilerStageScope inner(PROFILE_STAGE_HANDLE_ALARM);
        g_Now += 40;
        throw std::runtime_error("script exception");
    } catch (const std::runtime_error&) {
    }
    Section(PROFILE_STAGE_HANDLE_OTHER, 5); // back at the root
    g_Profiler.FrameEnd();
    const ProfilerNode* nodes = g_Profiler.Nodes();
    ASSERT_EQ(g_Profiler.NodeCount(), 4);
    EXPECT_EQ(nodes[1].calls, 1u);
    EXPECT_EQ(nodes[1].total, 40u);
    EXPECT_EQ(nodes[2].calls, 1u);
    EXPECT_EQ(nodes[1].firstChild, 2);
    EXPECT_EQ(nodes[1].nextSibling, 3); // the later section is the step's sibling, not its child
}

TEST_F(ProfilerTest, AReportWithoutFramesOrCallsPrintsZeros) {
    const std::string file = StartWithFile();
    g_Profiler.FrameBegin();
    g_Profiler.BeginSection(PROFILE_KIND_STAGE, PROFILE_STAGE_HANDLE_STEP); // never closed
    g_Profiler.WriteReport();
    const std::string report = ReadText(file);
    EXPECT_NE(report.find("Frame Count:                   0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Average frame time(ms):        0.00\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Average step time(ms):         0.00\n"), std::string::npos) << report;
    EXPECT_EQ(RowOf(report, "[HandleStep]"),
              "[HandleStep]                                       0.000        0.000        0.000");
    EXPECT_EQ(report.find("nan"), std::string::npos);
    g_Profiler.EndSection();
    g_Profiler.FrameEnd();
}

TEST_F(ProfilerTest, ReportFileThatCannotBeOpenedIsSkipped) {
    g_Profiler.Init(folder_.File("missing/folder/report.txt").c_str(), 0);
    ConsoleCapture console;
    g_Profiler.FinalReport();
    EXPECT_TRUE(console.Has("Dumping profile data to " + folder_.File("missing/folder/report.txt") + "\n"));
    EXPECT_TRUE(console.Has("...FAILED to open file\n"));
}

// The little-endian words of a buffer's first `size` bytes.
std::vector<uint32_t> Words(IBuffer& buffer) {
    std::vector<uint32_t> words(static_cast<size_t>(buffer.usedSize) / 4);
    memcpy(words.data(), buffer.data, words.size() * 4);
    return words;
}

TEST_F(ProfilerTest, DebuggerDataIsSentBetweenMeasuredFramesThenReset) {
    g_Profiler.Init(nullptr, 0);
    g_Profiler.SetEnabled(true);
    {
        IBuffer before(64, BUFFER_GROW, 1);
        g_Profiler.WriteDebuggerData(&before); // no frame measured yet
        EXPECT_EQ(Words(before), std::vector<uint32_t>{0});
    }
    g_Profiler.FrameBegin();
    g_Profiler.StepBegin();
    Section(PROFILE_STAGE_HANDLE_STEP, 30);
    g_Profiler.StepEnd();
    g_Profiler.FrameEnd();
    g_Now += 100;
    g_Profiler.FrameBegin();
    Section(PROFILE_STAGE_HANDLE_ALARM, 20);
    {
        IBuffer during(64, BUFFER_GROW, 1);
        g_Profiler.WriteDebuggerData(&during); // in the middle of a frame: nothing, nothing reset
        EXPECT_EQ(Words(during), std::vector<uint32_t>{0});
        EXPECT_EQ(g_Profiler.FrameCount(), 1);
    }
    g_Profiler.FrameEnd();

    IBuffer after(64, BUFFER_GROW, 1);
    g_Profiler.WriteDebuggerData(&after);
    const std::vector<uint32_t> words = Words(after);
    auto f32 = [](float f) {
        uint32_t w;
        memcpy(&w, &f, 4);
        return w;
    };
    const std::vector<uint32_t> expected = {
        2,      f32(50), f32(30), f32(130), 4,   // frames, frame total, step total, wall total, nodes
        0,      0,       0,       1,        ~0u, // the root
        600021, 1,       30,      2,        3,   // DoAStep: its child, then its sibling
        600004, 1,       30,      ~0u,      ~0u, // HandleStep
        600008, 1,       20,      ~0u,      ~0u, // HandleAlarm
        0,                                       // no frame records
    };
    EXPECT_EQ(words, expected);
    EXPECT_EQ(g_Profiler.FrameCount(), 0);
    EXPECT_EQ(g_Profiler.NodeCount(), 1);
}

// [SECTION] The report of a running game

class ProfileDumpTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        g_Now = 1000000;
        g_Profiler.SetClock(FakeClock);
        SaveArea_SetRoot(save_.Path().c_str());
        UseRows(nullptr, 0);
    }
    void TearDown() override {
        g_Profiler.Free();
        g_Profiler.SetClock(nullptr);
        SaveArea_SetRoot("");
        MemMgr_Free(g_ProfileDumpFile);
        g_ProfileDumpFile = nullptr;
        g_ProfileDumpCount = 0;
        GameTest::TearDown();
    }

    // A room and nothing in it; Run_Start with `-profiledump NAME INTERVAL` given.
    void StartWithDump(uint8_t debugLogOff, const char* name, int32_t interval) {
        datafile::DataFileWriter w = NewGame(nullptr, 0);
        w.Gen8().debugLogOff = debugLogOff;
        w.AddRoom("rm");
        Start(w);
        g_ProfileDumpFile = Copy(name);
        g_ProfileDumpCount = interval;
        Run_Start();
    }

    // One frame a second on the profiler's clock.
    void SecondFrames(int n) {
        for (int i = 0; i < n; ++i) {
            g_Now += 1000000;
            Turn();
        }
    }

    static std::string FrameCountLine(const std::string& report) { return RowOf(report, "Frame Count:"); }

    Folder save_;
};

TEST_F(ProfileDumpTest, ReportInTheSaveAreaIsReplacedEveryIntervalAndAtTheEnd) {
    StartWithDump(0, "prof.txt", 5);
    const std::string file = save_.File("prof.txt");
    EXPECT_STREQ(g_Profiler.DumpFile(), file.c_str());

    SecondFrames(6); // the first frame starts the interval; more than 5 seconds after it: none yet
    EXPECT_FALSE(std::filesystem::exists(file));
    SecondFrames(1);
    EXPECT_EQ(FrameCountLine(ReadText(file)), "Frame Count:                   7");
    SecondFrames(5);
    EXPECT_EQ(FrameCountLine(ReadText(file)), "Frame Count:                   7");
    SecondFrames(1);
    const std::string report = ReadText(file);
    EXPECT_EQ(FrameCountLine(report), "Frame Count:                   13");
    // Replaced, not appended to; the step's stages are in it.
    EXPECT_EQ(report.find("Frame Count:"), report.rfind("Frame Count:"));
    for (const char* stage :
         {"[DoAStep]", "[HandleStep]", "[HandleAlarm]", "[HandleInstanceMovement]", "[HandleOther]",
          "[UpdateActiveLists]", "[RoomSpeedSync]", "[HandleCollision]"}) {
        EXPECT_NE(RowOf(report, stage), "") << stage << "\n" << report;
    }
    SecondFrames(2);
    g_Profiler.FinalReport();
    EXPECT_EQ(FrameCountLine(ReadText(file)), "Frame Count:                   15");
}

TEST_F(ProfileDumpTest, IntervalOfZeroWritesOnlyTheFinalReport) {
    StartWithDump(0, "prof.txt", 0);
    SecondFrames(20);
    EXPECT_FALSE(std::filesystem::exists(save_.File("prof.txt")));
    g_Profiler.FinalReport();
    EXPECT_EQ(FrameCountLine(ReadText(save_.File("prof.txt"))), "Frame Count:                   20");
}

TEST_F(ProfileDumpTest, DebugLoggingOffStartsNoProfiler) {
    StartWithDump(1, "prof.txt", 1);
    EXPECT_FALSE(g_Profiler.Initialised());
    SecondFrames(5);
    g_Profiler.FinalReport();
    EXPECT_FALSE(std::filesystem::exists(save_.File("prof.txt")));
}

} // namespace
