#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "base/timing.h"
#include "runner/command_line.h"
#include "runner/host_state.h"
#include "runner/options.h"
#include "runtime/code_entry.h"
#include "ui/debug_overlay.h"

namespace {

void ClearText(char** place) {
    if (*place) MemMgr_Free(*place);
    *place = nullptr;
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout(); // every parse prints the banner
        savedSleepMargin_ = g_SleepMargin;
        Reset();
    }
    void TearDown() override {
        Reset();
        Runner_ParseCommandLine("skarrow");
        g_SleepMargin = savedSleepMargin_;
        testing::internal::GetCapturedStdout();
    }
    static void Reset() {
        for (char** text :
             {&g_DataFilePath, &g_OutputFileName, &g_DebugOutputFileName, &g_ProfileDumpFile, &g_ExitDataFile,
              &g_InputFileName, &g_MiniDumpDir, &g_DirOption, &g_BrDebugPath}) {
            ClearText(text);
        }
        Console_SetStartupOutput(false);
        g_DebugOverlayWord = 0;
        g_DebugOverlayExpandedFlags = 0;
        g_ErrorDialogEnabled = true;
        g_Headless = false;
        g_CrashDumps = g_FullCrashDump = false;
        g_WallpaperMonitorMode = 0;
        g_WallpaperMonitor = -1;
        g_SleepMarginFromCommandLine = false;
        g_ProfileDumpCount = 0;
        g_HighPriority = true;
    }
    static std::vector<std::string> Parameters() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < Runner_ParameterCount(); ++i) out.emplace_back(Runner_ParameterString(i));
        return out;
    }
    int32_t savedSleepMargin_ = 0;
};

TEST_F(CommandLineTest, TokensAreSplitOnSeparatorsOutsideQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"skarrow -game \"/home/me/My Games/x.win\"", {"skarrow", "-game", "/home/me/My Games/x.win"}},
        {"a\"b c\"d", {"ab cd"}},     // quotes mid-token only switch the separator rule
        {"  a\t\tb\r\n", {"a", "b"}}, // trailing separators make no empty token
        {"a \"\" b", {"a", "", "b"}}, // an empty quoted token is a token
        {"\xC3\xA9t\xC3\xA9 x\xA0y", {"\xC3\xA9t\xC3\xA9", "x\xA0y"}}, // bytes from 0x80 never separate
        {"one\x01two\x1Fthree", {"one", "two", "three"}},              // every byte 1..32 separates
        {"\"unclosed quote runs to the end", {"unclosed quote runs to the end"}},
    };
    for (const Case& c : cases) {
        Runner_ParseCommandLine(c.line);
        EXPECT_EQ(Parameters(), c.tokens) << c.line;
    }
}

TEST_F(CommandLineTest, NextTokenAtTheEndLeavesAnEmptyToken) {
    EXPECT_EQ(Runner_NextToken(0, nullptr), 0u);
    EXPECT_STREQ(Runner_CurrentToken(), "");
    const char* line = "ab";
    EXPECT_EQ(Runner_NextToken(0, line), 2u);
    EXPECT_STREQ(Runner_CurrentToken(), "ab");
    EXPECT_EQ(Runner_NextToken(2, line), 2u);
    EXPECT_STREQ(Runner_CurrentToken(), "");
}

TEST_F(CommandLineTest, ParameterStringOutsideTheListIsEmpty) {
    Runner_ParseCommandLine("skarrow -noaudio");
    EXPECT_EQ(Runner_ParameterCount(), 2);
    EXPECT_STREQ(Runner_ParameterString(0), "skarrow");
    EXPECT_STREQ(Runner_ParameterString(-1), "");
    EXPECT_STREQ(Runner_ParameterString(2), "");
}

TEST_F(CommandLineTest, OptionsAreExactAndCaseSensitive) {
    Runner_ParseCommandLine("skarrow -Debug -NOAUDIO -noaudio2");
    EXPECT_FALSE(g_DebugMode);
    EXPECT_TRUE(g_AudioEnabled);

    Runner_ParseCommandLine("skarrow -debug");
    EXPECT_TRUE(g_DebugMode);
    EXPECT_EQ(g_DebugFeatures, 0x40000002u);
    EXPECT_EQ(g_DebugOverlayWord, 0x40000002u);
    EXPECT_EQ(g_DebugOverlayExpandedFlags, 0x40000002u);
}

TEST_F(CommandLineTest, DebugOnlyWhileNoDataFileIsKnown) {
    Runner_ParseCommandLine("skarrow -game x.win -debug");
    EXPECT_FALSE(g_DebugMode);
    EXPECT_STREQ(g_DataFilePath, "x.win");

    // data.win found beside the program counts as known too.
    ClearText(&g_DataFilePath);
    const char beside[] = "/opt/skarrow/data.win";
    g_DataFilePath = static_cast<char*>(MemMgr_Alloc(sizeof beside));
    memcpy(g_DataFilePath, beside, sizeof beside);
    Runner_ParseCommandLine("skarrow -debug");
    EXPECT_FALSE(g_DebugMode);
    EXPECT_EQ(g_DebugFeatures, 0u);
}

TEST_F(CommandLineTest, OptionArguments) {
    Runner_ParseCommandLine(
        "skarrow -game a.win -game b.win -profiledump prof.txt 12 -record in.rec -exit next.win "
        "-monitor 2");
    EXPECT_STREQ(g_DataFilePath, "b.win"); // a repeated option replaces the earlier text
    EXPECT_STREQ(g_ProfileDumpFile, "prof.txt");
    EXPECT_EQ(g_ProfileDumpCount, 12);
    EXPECT_TRUE(g_InputRecord);
    EXPECT_STREQ(g_InputFileName, "in.rec");
    EXPECT_STREQ(g_ExitDataFile, "next.win");
    EXPECT_EQ(g_WallpaperMonitorMode, 1);
    EXPECT_EQ(g_WallpaperMonitor, 2);
    // Every token read, arguments included, is kept in order.
    EXPECT_EQ(Runner_ParameterCount(), 14);
    EXPECT_STREQ(Runner_ParameterString(13), "2");

    Runner_ParseCommandLine("skarrow -monitor span");
    EXPECT_EQ(g_WallpaperMonitorMode, 2);
    Runner_ParseCommandLine("skarrow -monitor main");
    EXPECT_EQ(g_WallpaperMonitorMode, 0);
}

TEST_F(CommandLineTest, SleepMarginNumbers) {
    struct Case {
        const char* line;
        int32_t margin;
    };
    const Case cases[] = {
        {"skarrow -sleepmargin 4", 4},
        {"skarrow -sleepmargin 7ms", 7}, // leading digits
        {"skarrow -sleepmargin", 0},     // missing at the end of the line: empty, 0
        {"skarrow -sleepmargin fast", 0},
        {"skarrow -sleepmargin -3", 0}, // a negative margin would oversleep every frame
        {"skarrow -sleepmargin 99999999999999", 2147483647},
    };
    for (const Case& c : cases) {
        g_SleepMargin = 10;
        Runner_ParseCommandLine(c.line);
        EXPECT_EQ(g_SleepMargin, c.margin) << c.line;
        EXPECT_TRUE(g_SleepMarginFromCommandLine);
    }
}

TEST_F(CommandLineTest, FlagsAndThePerParseResets) {
    Runner_ParseCommandLine(
        "skarrow -debug -audiodebug -noaudio -oldexec -inawindow -noerrors -headless -ext "
        "-normalprocesspriority");
    EXPECT_EQ(g_DebugFeatures, 0x40000012u);
    EXPECT_FALSE(g_AudioEnabled);
    EXPECT_FALSE(g_CodeExecution);
    EXPECT_TRUE(g_Windowed);
    EXPECT_TRUE(g_NoExtensionBinding);
    EXPECT_FALSE(g_ErrorDialogEnabled);
    EXPECT_TRUE(g_Headless);
    EXPECT_TRUE(g_CrashDumps);
    EXPECT_FALSE(g_FullCrashDump);
    EXPECT_FALSE(g_HighPriority);

    // A null line still resets the per-parse flags; the others stay.
    Runner_ParseCommandLine(nullptr);
    EXPECT_TRUE(g_AudioEnabled);
    EXPECT_TRUE(g_CodeExecution);
    EXPECT_FALSE(g_Windowed);
    EXPECT_FALSE(g_DebugMode);
    EXPECT_EQ(g_DebugFeatures, 0u);
    EXPECT_FALSE(g_NoExtensionBinding);
    EXPECT_FALSE(g_ErrorDialogEnabled);
    EXPECT_TRUE(g_Headless);
}

TEST_F(CommandLineTest, OverLongTokenIsCutAndTheRestSkipped) {
    for (bool quoted : {false, true}) {
        std::string line = "skarrow ";
        if (quoted) {
            line.append("\"").append(2000, 'a').append(" ").append(3000, 'a').append("\"");
        } else {
            line.append(5000, 'a');
        }
        line.append(" -noaudio");
        Runner_ParseCommandLine(line.c_str());
        ASSERT_EQ(Runner_ParameterCount(), 3) << quoted;
        EXPECT_EQ(std::string(Runner_ParameterString(1)).size(), COMMAND_LINE_TOKEN_SIZE - 1);
        EXPECT_STREQ(Runner_ParameterString(2), "-noaudio");
        EXPECT_FALSE(g_AudioEnabled);
    }
}

TEST_F(CommandLineTest, TokensPastTheHundredthAreParsedButNotKept) {
    std::string line = "skarrow";
    for (int i = 1; i < 150; ++i) line += " t" + std::to_string(i);
    line += " -noaudio -game last.win";
    Runner_ParseCommandLine(line.c_str());
    EXPECT_EQ(Runner_ParameterCount(), COMMAND_LINE_MAX_ARGUMENTS);
    EXPECT_STREQ(Runner_ParameterString(99), "t99");
    EXPECT_STREQ(Runner_ParameterString(100), "");
    EXPECT_FALSE(g_AudioEnabled);
    EXPECT_STREQ(g_DataFilePath, "last.win");
}

TEST_F(CommandLineTest, ArgvBecomesTheSameTokens) {
    const char* argv[] = {"/opt/skarrow/skarrow", "-game", "/tmp/My Games/a.win",
                          "say \"hi\" there",     "",      "tab\there"};
    char* line = Runner_CommandLineFromArgs(6, argv);
    Runner_ParseCommandLine(line);
    MemMgr_Free(line);
    EXPECT_EQ(Parameters(), (std::vector<std::string>{"/opt/skarrow/skarrow", "-game", "/tmp/My Games/a.win",
                                                      "say hi there", "", "tab\there"}));
    EXPECT_STREQ(g_DataFilePath, "/tmp/My Games/a.win");
}

} // namespace
