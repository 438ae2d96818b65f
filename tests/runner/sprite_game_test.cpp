// Sprites in a running game drawn by OpenGL offscreen: a written data file with a "RAW " page of
// four 32 x 32 frames, their TPAG entries and a 4-frame sprite with origin (16, 16); an object's
// Draw event draws frames placed, scaled and turned by 0, 90 and 180 degrees. After one frame the
// screen equals the image computed here pixel for pixel.
#include <cmath>

#include "draw/app_surface_state.h"
#include "game_fixture.h"
#include "gfx/render_state.h"
#include "gfx/sprite.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"

namespace {

constexpr int kFrame = 32;
// The frames' colours as read back (bytes R, G, B, A); each frame has a white 8 x 8 corner at its
// top-left so turns show.
constexpr uint32_t kColours[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FFFFu};
constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

uint32_t FrameTexel(int frame, int x, int y) {
    return x < 8 && y < 8 ? kWhite : kColours[frame];
}

// A 128 x 32 "RAW " page: frame f at x = 32 f.
std::vector<uint8_t> FramesPage() {
    std::vector<uint8_t> bytes(16 + 4ull * 4 * kFrame * kFrame);
    memcpy(bytes.data(), "RAW ", 4);
    const uint32_t header[3] = {4 * kFrame, kFrame, 0};
    memcpy(bytes.data() + 4, header, sizeof header);
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < 4 * kFrame; ++x) {
            const uint32_t texel = FrameTexel(x / kFrame, x % kFrame, y);
            memcpy(&bytes[16 + 4 * (size_t(y) * 4 * kFrame + x)], &texel, 4);
        }
    return bytes;
}

struct Placed {
    float frame, x, y, xScale, yScale, angle;
};
const Placed kDraws[] = {
    {0, 40, 40, 1, 1, 0},        {1, 120, 48, 2, 1.5f, 0}, {2, 40, 120, 1, 1, 90},
    {3, 120, 130, 1, 0.5f, 180}, {5, 200, 60, 1, 1, 90},   {-2, 200, 140, 2, 2, 180},
};

TXL_EVENT(painter, Draw_0) {
    TXL_ENTER_EVENT(painter, Draw_0);
    const CSprite* sprite = Sprite_Get(0);
    for (const Placed& d : kDraws)
        sprite->Draw(d.frame, d.x, d.y, d.xScale, d.yScale, d.angle, 0xFFFFFF, 1.0f);
}

#define SPRITE_GAME_FUNCTIONS(X) X(txl_Object_painter_Draw_0)
const CompiledFunctionEntry kRows[] = {SPRITE_GAME_FUNCTIONS(TXL_ROW)};

class SpriteGame : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows));
        RenderStateManager::ResetForTest();
        setenv("SKARROW_GPU", "gl", 1);
    }
    void TearDown() override {
        GameTest::TearDown();
        setenv("SKARROW_GPU", "null", 1);
    }
};

TEST_F(SpriteGame, FramesDrawnByADrawEventMatchTheComputedImage) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    w.AddTexture({0, 0, 4 * kFrame, kFrame, 0, FramesPage()});
    for (int16_t f = 0; f < 4; ++f)
        w.AddPageEntry({int16_t(f * kFrame), 0, kFrame, kFrame, 0, 0, kFrame, kFrame, kFrame, kFrame, 0});
    datafile::SpriteDef& s = w.AddSprite("spr_frames");
    s.width = s.height = kFrame;
    s.bboxRight = s.bboxBottom = kFrame - 1;
    s.xOrigin = s.yOrigin = 16;
    s.frames = {0, 1, 2, 3};
    w.AddObject("obj_painter").On(datafile::kEventDraw, 0, "txl_Object_painter_Draw_0");
    w.AddRoom("rm_main").Instance(0, 0, "obj_painter");
    Start(w);
    if (strcmp(GR_D3D_Device->BackendName(), "gl") != 0) GTEST_SKIP() << "no OpenGL device here";
    // Straight into the back buffer, which the room's clear makes opaque black.
    AppSurface_Enable(false);
    Frames(1);

    // The expected image: the draws in order, each pixel centre mapped back into the frame.
    constexpr int kWidth = 256, kHeight = 192;
    std::vector<uint32_t> expected(size_t(kWidth) * kHeight, kBlack);
    for (const Placed& d : kDraws) {
        const int frame = ((int(std::floor(d.frame)) % 4) + 4) % 4;
        const double a = d.angle * 3.14159265358979 / 180.0, c = std::cos(a), sn = std::sin(a);
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px) {
                // (p - position) = R (offset), R = [c s; -s c]: the offset is R transposed applied.
                const double p = px + 0.5 - d.x, q = py + 0.5 - d.y;
                const double u = (c * p - sn * q) / d.xScale + 16, v = (sn * p + c * q) / d.yScale + 16;
                if (u < 0 || v < 0 || u >= kFrame || v >= kFrame) continue;
                expected[size_t(py) * kWidth + px] = FrameTexel(frame, int(u), int(v));
            }
    }
    VertexBuilder_Flush();
    int32_t format = 0;
    uint8_t* block = GR_Screen_GrabRect(0, 0, kWidth, kHeight, &format);
    ASSERT_NE(block, nullptr);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t got;
            memcpy(&got, block + 4 * (size_t(y) * kWidth + x), 4);
            const uint32_t want = expected[size_t(y) * kWidth + x];
            if (got != want && ++wrong <= 8)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got << " expected "
                              << want;
        }
    MemMgr_Free(block);
    EXPECT_EQ(wrong, 0);
}

} // namespace
