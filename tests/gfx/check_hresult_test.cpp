// The device-call checker: its report text, the file name it takes from the path, and the
// once-only rule after a device loss.
#include "gfx/check_hresult.h"

#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "gfx/display.h"

namespace {

std::string& ConsoleText() {
    static std::string text;
    return text;
}

class CheckHResultTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GR_D3D_Device, nullptr);
        CheckHResult_DeviceCreated();
        ConsoleText().clear();
        Console_SetOutputHook([](const char* text) { ConsoleText() += text; });
    }
    void TearDown() override {
        Console_SetOutputHook(nullptr);
        CheckHResult_DeviceCreated();
    }

    // The message boxes a check shows.
    static std::string Boxes(gpu::HRESULT hr, const char* call, const char* path, int line) {
        ::testing::internal::CaptureStderr();
        CheckHResult(hr, call, path, line);
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(CheckHResultTest, ReportNamesTheFileFromItsLastSeparatorOfEitherKind) {
    struct Case {
        const char* path;
        const char* file;
    };
    const Case cases[] = {
        {"Files/Graphics_API/DirectX11/VertexBuilderM", "/VertexBuilderM"},
        {"C:\\src/Graphics_API\\TexturesM", "\\TexturesM"},
        {"C:\\src\\Graphics/StateManagerM", "/StateManagerM"},
        {"ShaderM", "ShaderM"},
    };
    for (const Case& c : cases) {
        const std::string expected =
            std::string("[Message]\nWin32 function failed: HRESULT: 0x80070057 - A value passed "
                        "to the call is not valid.\n\nCall: Create at line 12 in file ") +
            c.file + "\n[OK]\n";
        EXPECT_EQ(Boxes(gpu::kInvalidArg, "Create", c.path, 12), expected) << c.path;
    }
}

TEST_F(CheckHResultTest, CodeWithoutTextGetsTheShortFormAndSuccessNothing) {
    EXPECT_EQ(
        Boxes(static_cast<gpu::HRESULT>(0x80001234), "Call", "a/F", 3),
        "[Message]\nWin32 function failed: HRESULT: 0x80001234\n\nCall: Call at line 3 in file /F\n[OK]\n");
    EXPECT_EQ(Boxes(gpu::kOk, "Call", "a/F", 3), "");
    EXPECT_EQ(Boxes(gpu::kFalse, "Call", "a/F", 3), "");
}

TEST_F(CheckHResultTest, DeviceLossIsReportedOnceUntilADeviceIsMadeAgain) {
    // Without a device its removal reason is a removal too: the report goes to the console.
    EXPECT_EQ(Boxes(gpu::kDeviceRemoved, "Present", "x/DisplayM", 7), "");
    EXPECT_EQ(ConsoleText(),
              "Win32 function failed: HRESULT: 0x887a0005 - The graphics device has been lost.\n\n"
              "Call: Present at line 7 in file /DisplayM\nDevice lost - reason: 0x887a0005\n");
    EXPECT_TRUE(CheckHResult_DeviceLostReported());
    EXPECT_EQ(Boxes(gpu::kOutOfMemory, "CreateBuffer", "x/VertexBuilderM", 279), "");

    CheckHResult_DeviceCreated();
    EXPECT_NE(Boxes(gpu::kOutOfMemory, "CreateBuffer", "x/VertexBuilderM", 279), "");
}

} // namespace
