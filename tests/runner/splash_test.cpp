// The splash: its placement on the back buffer, and "splash.png" read once, drawn and released.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gfx/display.h"
#include "gfx/matrix_set.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/null/null_gpu.h"
#include "runner/splash/splash.h"

namespace {

namespace fs = std::filesystem;

TEST(SplashPlacement, CentresTheImageOnTheLongerSide) {
    struct Case {
        float W, H, w, h;
        SplashRect expected;
    };
    const Case cases[] = {
        // 1920 / 1080 > 1: the height is filled, left at 1920 x (1 - 1 / 1.7778) / 2 = 420.
        {1920, 1080, 1024, 1024, {420, 0, 1500, 1080}},
        {1080, 1920, 1024, 1024, {0, 420, 1080, 1500}},
        {640, 480, 320, 240, {0, 0, 640, 480}}, // equal ratios fill the buffer
        {800, 600, 1600, 400, {0, 200, 800, 400}},
        {800, 600, 100, 0, {0, 0, 800, 600}}, // no height: the whole buffer
    };
    for (const Case& c : cases) {
        const SplashRect r = Splash_Placement(c.W, c.H, c.w, c.h);
        EXPECT_NEAR(r.left, c.expected.left, 0.01f) << c.W << "x" << c.H;
        EXPECT_NEAR(r.top, c.expected.top, 0.01f) << c.W << "x" << c.H;
        EXPECT_NEAR(r.right, c.expected.right, 0.01f) << c.W << "x" << c.H;
        EXPECT_NEAR(r.bottom, c.expected.bottom, 0.01f) << c.W << "x" << c.H;
    }
}

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/skarrow_splash_XXXXXX";
        folder_ = mkdtemp(pattern);
        saved_ = fs::current_path();
        fs::current_path(folder_);
        Splash_Draw(-1);
    }
    void TearDown() override {
        Splash_Draw(-1);
        Display_Shutdown();
        fs::current_path(saved_);
        fs::remove_all(folder_);
    }
    // A w x h PNG of opaque grey as "splash.png" in the working directory.
    void WriteSplash(int w, int h) const {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(w);
        image.height = static_cast<png_uint_32>(h);
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0x80);
        png_alloc_size_t size = 0;
        ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
        std::vector<uint8_t> bytes(size);
        ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
        std::ofstream(folder_ / "splash.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    }
    fs::path folder_, saved_;
};

TEST_F(SplashTest, WithoutAReadableImageNothingIsDrawn) {
    EXPECT_FALSE(Splash_Load());
    Splash_Draw(0);
    EXPECT_EQ(Splash_FramesDrawn(), 0);
    std::ofstream(folder_ / "splash.png") << "not a png";
    Splash_Draw(-1);
    EXPECT_FALSE(Splash_Load());
}

TEST_F(SplashTest, DrawsWithTheBackBuffersProjectionAndReleases) {
    WriteSplash(16, 16);
    setenv("SKARROW_GPU", "null", 1);
    const bool started = GR_D3D_Init(nullptr, 1920, 1080, 0);
    unsetenv("SKARROW_GPU");
    ASSERT_TRUE(started);
    ASSERT_STREQ(GR_D3D_Device->BackendName(), "null");
    ASSERT_TRUE(Splash_Load());
    VertexBuilder_Flush();
    gpu::NullDevice_SetRecording(GR_D3D_Device, true);
    Splash_Draw(0);
    EXPECT_EQ(Splash_FramesDrawn(), 1);
    // One textured quad through the batch: the fan drawn as two triangles of 24-byte vertices, from
    // x 420 to 1500 over the whole height, with the splash texture bound.
    VertexBuilder_Flush();
    const std::vector<gpu::NullDraw>& draws = gpu::NullDevice_Draws(GR_D3D_Device);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].stride, 24u);
    EXPECT_EQ(draws[0].vertexCount, 6u);
    EXPECT_NE(draws[0].texture, nullptr);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (size_t at = 0; at + 24 <= draws[0].vertices.size(); at += 24) {
        float x, y;
        memcpy(&x, &draws[0].vertices[at + 12], 4);
        memcpy(&y, &draws[0].vertices[at + 16], 4);
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
        maxY = std::max(maxY, y);
    }
    EXPECT_FLOAT_EQ(minX, 420);
    EXPECT_FLOAT_EQ(maxX, 1500);
    EXPECT_FLOAT_EQ(minY, 0);
    EXPECT_FLOAT_EQ(maxY, 1080);
    Matrix44 projection;
    GR_GetMatrix(MATRIX_PROJECTION, &projection);
    EXPECT_FLOAT_EQ(projection.m[0], 2.0f / 1920);
    EXPECT_FLOAT_EQ(projection.m[5], -2.0f / 1080); // the height negated: y grows downwards
    // The file is read once: removing it leaves the splash as it was until it is released.
    fs::remove(folder_ / "splash.png");
    Splash_Draw(1);
    EXPECT_EQ(Splash_FramesDrawn(), 2);
    Splash_Draw(-1);
    EXPECT_EQ(Splash_FramesDrawn(), 0);
    EXPECT_FALSE(Splash_Load());
}

} // namespace
