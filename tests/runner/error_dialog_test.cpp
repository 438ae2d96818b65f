#include <gtest/gtest.h>

#include <string>

#include "runner/error_dialog.h"

namespace {

const std::string kRule = "\r\n" + std::string(43, '_') + "\r\n";

TEST(ErrorDialog, LayoutOfLinesAndTabs) {
    struct Case {
        const char* text;
        std::string laidOut;
    };
    const Case cases[] = {
        {"a\n\nb\tc", kRule + "a\r\nb       c"}, // LF LF is one break
        {"x\r\ny\n\rz", kRule + "x\r\ny\r\nz"},
        {"p\r\rq", kRule + "p\r\nq"},
        {"\n\n\n", kRule + "\r\n\r\n"}, // a pair, then a break of its own
        {"end\n", kRule + "end\r\n"},
        {"", kRule},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorDialog_Layout(c.text), c.laidOut) << c.text;
}

TEST(ErrorDialog, ManyTabsFitTheLayout) {
    // Each tab becomes seven characters: far more than twice the text's length.
    std::string text(5000, '\t');
    text += "end";
    std::string laidOut = ErrorDialog_Layout(text.c_str());
    EXPECT_EQ(laidOut, kRule + std::string(35000, ' ') + "end");
}

TEST(ErrorDialog, ShowAnswersAsAHeadlessRun) {
    testing::internal::CaptureStderr();
    bool abortWithIgnore = ErrorDialog_Show("oops\tnow", true);
    bool abortWithoutIgnore = ErrorDialog_Show("oops", false);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(abortWithIgnore);
    EXPECT_TRUE(abortWithoutIgnore);
    EXPECT_NE(printed.find("[Code Error]\n\n" + std::string(43, '_') + "\noops       now\n[Abort] [Ignore]"),
              std::string::npos);
    EXPECT_EQ(g_ErrorDialogState.text, nullptr);
}

} // namespace
