#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/console.h"
#include "base/memory_manager.h"
#include "runner/command_line.h"
#include "runner/options.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

char* Copy(const std::string& text) {
    char* copy = static_cast<char*>(MemMgr_Alloc(text.size() + 1));
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void SetFileName(char** place, const std::string& name) {
    if (*place) MemMgr_Free(*place);
    *place = name.empty() ? nullptr : Copy(name);
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/skarrow_console_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        SetFileName(&g_OutputFileName, "");
        SetFileName(&g_DebugOutputFileName, "");
        Console_SetStartupOutput(false);
        g_OutputDebugString = false;
        std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    std::string dir_;
};

TEST_F(ConsoleTest, LineBreakPairsFoldOnStandardOutput) {
    struct Case {
        const char* text;
        const char* out;
    };
    const Case cases[] = {
        {"x\r\ny\n\r", "x\ny\n"}, {"a\rb", "a\rb"},   // a lone CR stays
        {"\r\n\r\n", "\n\n"},     {"\n\r\n", "\n\n"}, // LF CR is one pair, the LF after it another break
        {"\n\n", "\n\n"},                             // LF LF is not a pair
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        g_pDebugConsole->Output("%s", c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.text;
    }
    testing::internal::CaptureStdout();
    g_pErrorConsole->Output(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ConsoleTest, OutputIsCutAt4095Bytes) {
    std::string big(6000, 'z');
    testing::internal::CaptureStdout();
    g_pErrorConsole->Output("%s", big.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(4095, 'z'));
}

TEST_F(ConsoleTest, EachConsoleAppendsToItsFile) {
    const std::string output = dir_ + "/out.txt";
    const std::string debug = dir_ + "/debug.txt";
    std::string line = "skarrow -output " + output + " -debugoutput " + debug;
    testing::internal::CaptureStdout();
    Runner_ParseCommandLine(line.c_str());
    g_pErrorConsole->Output("error %d\r\n", 1);
    g_pErrorConsole->Output("error %d\n", 2);
    g_pDebugConsole->Output("debug\n");
    g_pStartupConsole->Output("stage\n");
    std::string out = testing::internal::GetCapturedStdout();

    // The banner came before -output was read. The file gets the text as formatted; only standard
    // output folds line breaks.
    EXPECT_EQ(ReadFile(output), "error 1\r\nerror 2\n");
    EXPECT_EQ(ReadFile(debug), "debug\nstage\n");
    EXPECT_NE(out.find("error 1\nerror 2\ndebug\nstage\n"), std::string::npos);
}

TEST_F(ConsoleTest, StartupConsoleIsSilentWithoutDebugOutput) {
    testing::internal::CaptureStdout();
    g_pStartupConsole->Output("Create Error Form\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ConsoleTest, UnwritableFileStillReachesTheOtherDestinations) {
    SetFileName(&g_OutputFileName, dir_ + "/no/such/folder/out.txt");
    static std::string hooked;
    hooked.clear();
    Console_SetOutputHook([](const char* text) { hooked += text; });
    g_OutputDebugString = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    g_pErrorConsole->Output("still here\n");
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    Console_SetOutputHook(nullptr);
    EXPECT_EQ(out, "still here\n");
    EXPECT_EQ(err, "still here\n"); // the debugger output stream
    EXPECT_EQ(hooked, "still here\n");
}

} // namespace
