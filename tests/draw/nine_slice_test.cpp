// Nine-slice drawing as the batch receives it (null device): the stretched layout's columns and
// texture coordinates, narrow targets, mirroring, and the tiled layouts' copies.
#include <algorithm>
#include <functional>
#include <set>

#include "draw/draw_clear.h"
#include "gfx/nine_slice.h"
#include "gfx/render_state.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

// One quad (or cell) of six vertices: its target and texture extents.
struct Quad {
    float x0, y0, x1, y1; // min and max
    float uAtX0;          // u of a vertex at x0
    float u0, u1;         // min and max u
};

class NineSliceTest : public SpriteTest {
protected:
    // The first frame sprite (32 x 32 at page x 0) with borders of 8.
    CSprite* Sliced() {
        CSprite* s = FourFrames();
        slices_ = new CNineSliceData;
        slices_->left = slices_->top = slices_->right = slices_->bottom = 8;
        slices_->enabled = true;
        s->SetNineSlice(slices_);
        return s;
    }
    static std::vector<DrawnVertex> Vertices(const std::vector<Drawn>& drawn) {
        std::vector<DrawnVertex> all;
        for (const Drawn& d : drawn) all.insert(all.end(), d.vertices.begin(), d.vertices.end());
        return all;
    }
    static std::vector<Quad> Quads(const std::vector<DrawnVertex>& v) {
        std::vector<Quad> out;
        for (size_t at = 0; at + 6 <= v.size(); at += 6) {
            Quad q{1e9f, 1e9f, -1e9f, -1e9f, 0, 1e9f, -1e9f};
            for (size_t k = at; k < at + 6; ++k) {
                q.x0 = std::min(q.x0, v[k].x), q.x1 = std::max(q.x1, v[k].x);
                q.y0 = std::min(q.y0, v[k].y), q.y1 = std::max(q.y1, v[k].y);
                q.u0 = std::min(q.u0, v[k].u), q.u1 = std::max(q.u1, v[k].u);
            }
            for (size_t k = at; k < at + 6; ++k)
                if (v[k].x == q.x0) q.uAtX0 = v[k].u;
            out.push_back(q);
        }
        return out;
    }
    static std::set<float> Xs(const std::vector<DrawnVertex>& v) {
        std::set<float> xs;
        for (const DrawnVertex& d : v) xs.insert(d.x);
        return xs;
    }
    // The quads of the middle row (target rows 8..24 of a 32-pixel-high draw) inside the centre.
    static std::vector<Quad> Centre(const std::vector<Quad>& quads, float right) {
        std::vector<Quad> out;
        for (const Quad& q : quads)
            if (q.y0 == 8 && q.y1 == 24 && q.x0 >= 8 && q.x1 <= right) out.push_back(q);
        return out;
    }
    static float Cross(const std::vector<DrawnVertex>& v) {
        return (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
    }

    CNineSliceData* slices_ = nullptr;
};

TEST_F(NineSliceTest, StretchedBordersKeepTheirSizeAndNarrowTargetsCutThem) {
    CSprite* s = Sliced();
    const float texel = 1.0f / 128;
    // 64 x 32: corners of 8, a middle of 48 (scale 3); 9 cells of 54 vertices.
    auto v = Vertices(Capture([&] { s->DrawStretched(0, 0, 0, 64, 32, 0xFFFFFF, 1); }));
    ASSERT_EQ(v.size(), 54u);
    EXPECT_EQ(Xs(v), (std::set<float>{0, 8, 56, 64}));
    for (const DrawnVertex& d : v) {
        if (d.x == 56) {
            EXPECT_FLOAT_EQ(d.u, 24 * texel);
        }
        if (d.x == 64) {
            EXPECT_FLOAT_EQ(d.u, 32 * texel);
        }
        EXPECT_EQ(d.colour, 0xFFFFFFFFu);
    }
    // Width 10: 8 pixels of the left border, then the right border's first 2, no middle.
    v = Vertices(Capture([&] { s->DrawStretched(0, 0, 0, 10, 32, 0xFFFFFF, 1); }));
    EXPECT_EQ(Xs(v), (std::set<float>{0, 8, 10}));
    for (const DrawnVertex& d : v)
        if (d.x == 10) {
            EXPECT_FLOAT_EQ(d.u, 26 * texel);
        }
    // Width 6: the left border's first 6 pixels; every other cell has no width.
    v = Vertices(Capture([&] { s->DrawStretched(0, 0, 0, 6, 32, 0xFFFFFF, 1); }));
    EXPECT_EQ(Xs(v), (std::set<float>{0, 6}));
    for (const Quad& q : Quads(v)) {
        if (q.x1 == q.x0) continue;
        EXPECT_EQ(q.x0, 0);
        EXPECT_FLOAT_EQ(q.u0, 0.0f);
        EXPECT_FLOAT_EQ(q.u1, 6 * texel);
    }
}

TEST_F(NineSliceTest, NegativeWidthsMirrorAndKeepTheWinding) {
    CSprite* s = Sliced();
    auto plain = Vertices(Capture([&] { slices_->Draw(0, 0, 64, 32, 0, 0xFFFFFF, 1, 0, *s, true); }));
    auto mirrored = Vertices(Capture([&] { slices_->Draw(64, 0, -64, 32, 0, 0xFFFFFF, 1, 0, *s, true); }));
    ASSERT_EQ(mirrored.size(), 54u);
    EXPECT_EQ(Xs(mirrored), (std::set<float>{0, 8, 56, 64}));
    for (const DrawnVertex& d : mirrored)
        if (d.x == 64) {
            EXPECT_FLOAT_EQ(d.u, 0.0f); // the frame's left edge on the right
        }
    EXPECT_GT(Cross(plain) * Cross(mirrored), 0.0f);
    // Drawn with the origin: the origin (16, 16) scaled to 64 x 32 is (32, 16).
    auto placed = Vertices(Capture([&] { s->Draw(0, 100, 100, 2, 1, 0, 0xFFFFFF, 1); }));
    EXPECT_EQ(Xs(placed), (std::set<float>{68, 76, 124, 132}));
}

TEST_F(NineSliceTest, TiledCentresRepeatMirrorOrHide) {
    CSprite* s = Sliced();
    const float texel = 1.0f / 128;
    // A 56-pixel-wide draw: the 16-pixel middle covers 40 target pixels.
    const struct {
        int32_t mode;
        std::vector<float> lefts; // of the centre copies
    } cases[] = {{NINESLICE_REPEAT, {8, 24, 40}},
                 {NINESLICE_MIRROR, {8, 24, 40}},
                 {NINESLICE_BLANK_REPEAT, {8}},
                 {NINESLICE_HIDE, {}}};
    for (const auto& c : cases) {
        slices_->tileModes[NINESLICE_CENTRE] = c.mode;
        slices_->meshDirty = true;
        auto quads = Quads(Vertices(Capture([&] { s->DrawStretched(0, 0, 0, 56, 32, 0xFFFFFF, 1); })));
        auto centre = Centre(quads, 48);
        std::vector<float> lefts;
        for (const Quad& q : centre) lefts.push_back(q.x0);
        EXPECT_EQ(lefts, c.lefts) << "mode " << c.mode;
        if (c.lefts.size() == 3) {
            // The last copy is cut at the region's end, its texture range with it.
            EXPECT_EQ(centre[2].x1, 48);
            EXPECT_FLOAT_EQ(centre[2].u1 - centre[2].u0, 8 * texel);
            // Mirror flips the second copy: its left shows the middle's right edge.
            EXPECT_FLOAT_EQ(centre[1].uAtX0, (c.mode == NINESLICE_MIRROR ? 24 : 8) * texel);
        }
        // The hidden centre leaves the other eight regions.
        if (c.mode == NINESLICE_HIDE) {
            EXPECT_EQ(quads.size(), 8u);
        }
    }
}

TEST_F(NineSliceTest, TheMeshIsKeptForItsSizeFrameAndSprite) {
    CSprite* s = Sliced();
    CSprite* other = FourFrames("spr_other");
    other->nineSlice = nullptr;
    slices_->tileModes[NINESLICE_TOP] = NINESLICE_REPEAT;
    Capture([&] { s->DrawStretched(1, 0, 0, 56, 32, 0xFFFFFF, 1); });
    EXPECT_FALSE(slices_->meshDirty);
    EXPECT_EQ(slices_->meshFrame, 1);
    const int32_t count = slices_->meshCount;
    slices_->meshPositions[0] = 1000; // a rebuild would overwrite it
    auto again = Vertices(Capture([&] { s->DrawStretched(1, 0, 0, 56, 32, 0xFFFFFF, 1); }));
    EXPECT_EQ(again[0].x, 1000);
    EXPECT_EQ(int32_t(again.size()), count);
    // Another sprite drawing the same settings takes the cache over.
    Capture([&] { slices_->Draw(0, 0, 56, 32, 0, 0xFFFFFF, 1, 1, *other, true); });
    EXPECT_EQ(slices_->meshSpriteIndex, other->index);
    EXPECT_NE(slices_->meshPositions[0], 1000);
}

// Drawn by OpenGL offscreen (skipped where it cannot start) and read back: every texel of the
// 32 x 32 frame names its own position, so each screen pixel says which frame pixel it shows.
class NineSlicePixelsTest : public DrawTest {
protected:
    void SetUp() override {
        StartDisplay("gl");
        if (IsSkipped()) return;
        GR_Draw_Clear(0xFF000000u);
        for (int k : {SS_MAGFILTER, SS_MINFILTER, SS_MIPFILTER}) RenderStateManager::SetSamplerState(0, k, 0);
        std::vector<uint32_t> texels(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) texels[y * 32 + x] = Texel(x, y);
        page_ =
            TexturePage_CreateFromPixels(32, 32, texels.data(), uint32_t(texels.size() * 4), TEXFMT_RGBA8, 0);
        entry_ = {0, 0, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(page_)};
        sprite_ = Sprite_Get(Sprite_AddNew("spr_sliced"));
        sprite_->width = sprite_->height = 32;
        sprite_->frameCount = 1;
        sprite_->frames.push_back(&entry_);
        slices_ = new CNineSliceData;
        slices_->left = slices_->top = slices_->right = slices_->bottom = 8;
        slices_->enabled = true;
        sprite_->SetNineSlice(slices_);
        g_SpriteCullOff = true;
    }
    void TearDown() override {
        Sprite_FreeAll();
        if (page_ >= 0) TexturePage_Unload(page_);
        g_SpriteCullOff = false;
        DrawTest::TearDown();
    }
    static uint32_t Texel(int x, int y) { return 0xFF000000u | uint32_t(y * 8) << 8 | uint32_t(x * 8); }
    // Every pixel against the frame pixel `source` names (-1: the clear colour).
    static void ExpectImage(int width, int height, const std::function<int(int)>& sourceX,
                            const std::function<int(int)>& sourceY) {
        const std::vector<uint32_t> screen = ReadScreen();
        int wrong = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const int sx = x < width ? sourceX(x) : -1, sy = y < height ? sourceY(y) : -1;
                const uint32_t expected = sx < 0 || sy < 0 ? 0xFF000000u : Texel(sx, sy);
                if (screen[y * kSize + x] != expected && ++wrong <= 8)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << screen[y * kSize + x]
                                  << " for " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    // Frame pixel of a target pixel on a stretched axis of `target` pixels (borders 8 of 32).
    static int Stretched(int p, int target) {
        if (p < 8) return p;
        if (p >= target - 8) return 24 + p - (target - 8);
        return 8 + int((float(p) + 0.5f - 8) * 16 / float(target - 16));
    }

    int32_t page_ = -1;
    TPageEntry entry_{};
    CSprite* sprite_ = nullptr;
    CNineSliceData* slices_ = nullptr;
};

TEST_F(NineSlicePixelsTest, StretchedRegionsShowTheirFramePixels) {
    sprite_->DrawStretched(0, 0, 0, 64, 32, 0xFFFFFF, 1);
    ExpectImage(
        64, 32, [](int x) { return Stretched(x, 64); }, [](int y) { return y; });
}

TEST_F(NineSlicePixelsTest, RepeatedAndMirroredCentresShowCopies) {
    slices_->tileModes[NINESLICE_CENTRE] = NINESLICE_MIRROR;
    sprite_->DrawStretched(0, 0, 0, 56, 32, 0xFFFFFF, 1);
    // Rows 8..23 hold the left edge, the centre's copies (forward, flipped, forward cut) and the
    // right edge; the other rows stretch their middle.
    const std::vector<uint32_t> screen = ReadScreen();
    int wrong = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 56; ++x) {
            int sx = Stretched(x, 56);
            if (y >= 8 && y < 24 && x >= 8 && x < 48) {
                const int copy = (x - 8) / 16, at = (x - 8) % 16;
                sx = 8 + (copy == 1 ? 15 - at : at);
            }
            if (screen[y * kSize + x] != Texel(sx, y) && ++wrong <= 8)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << screen[y * kSize + x];
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace draw_test
