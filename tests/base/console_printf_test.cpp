#include <gtest/gtest.h>

#include "base/console_printf.h"

namespace {

TEST(ConsolePrintf, NarrowAndWideFormatsReachStandardOutput) {
    testing::internal::CaptureStdout();
    ConsolePrintf("%s=%d\n", "frames", 60);
    ConsolePrintfW(L"%ls %d\n", L"caf\u00E9 \u20AC \U0001F600", 7); // written as UTF-8
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "frames=60\ncaf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 7\n");
}

} // namespace
