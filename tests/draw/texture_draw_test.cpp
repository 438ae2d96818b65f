// Texture-page quads as the batch receives them (null device): corner order and rotation, the
// trimmed-frame arithmetic of the entry forms, the two rotation thresholds, the two roundings of
// the corner alpha, page tiling as fans and entry tiling over the view in runs.
#include <cmath>
#include <vector>

#include "draw/camera_manager.h"
#include "draw_fixture.h"
#include "gfx/texture_draw.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"

namespace draw_test {
namespace {

class TextureDrawTest : public DrawTest {
protected:
    void SetUp() override {
        StartDisplay("null");
        if (IsSkipped()) return;
        page_ = Page(16, 16);
    }
    void TearDown() override {
        g_CameraManager.SetActiveCamera(-1);
        TexturePage_Unload(page_);
        DrawTest::TearDown();
    }
    static int32_t Page(int width, int height) {
        std::vector<uint32_t> texels(size_t(width) * height, 0xFFFFFFFFu);
        return TexturePage_CreateFromPixels(width, height, texels.data(), uint32_t(texels.size() * 4),
                                            TEXFMT_RGBA8, 0);
    }
    // An entry on the test page: source (sx, sy, sw, sh), target (tx, ty, tw, th), bounding (bw, bh).
    TPageEntry Entry(int16_t sx, int16_t sy, int16_t sw, int16_t sh, int16_t tx, int16_t ty, int16_t tw,
                     int16_t th, int16_t bw, int16_t bh) const {
        return {sx, sy, sw, sh, tx, ty, tw, th, bw, bh, static_cast<int16_t>(page_)};
    }
    // The single draw's vertices.
    static std::vector<DrawnVertex> One(const std::function<void()>& draw) {
        const std::vector<Drawn> drawn = Capture(draw);
        EXPECT_EQ(drawn.size(), 1u);
        return drawn.empty() ? std::vector<DrawnVertex>{} : drawn[0].vertices;
    }
    int32_t page_ = -1;
};

TEST_F(TextureDrawTest, AnEntryIsSixVerticesInCornerOrderRotatedAboutItsPosition) {
    TPageEntry e = Entry(4, 0, 8, 4, 2, 1, 8, 4, 12, 6);
    // Unrotated: edges from the target offset less the origin, scaled.
    auto v = One([&] { EXPECT_TRUE(GR_Texture_DrawEntry(&e, 3, 2, 20, 30, 2, 1, 0, 0xFFFFFF, 1)); });
    ASSERT_EQ(v.size(), 6u);
    const float xs[6] = {18, 34, 34, 34, 18, 18}, ys[6] = {29, 29, 33, 33, 33, 29};
    const float us[6] = {0.25f, 0.75f, 0.75f, 0.75f, 0.25f, 0.25f}, vs[6] = {0, 0, 0.25f, 0.25f, 0.25f, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(v[i].y, ys[i]) << i;
        EXPECT_FLOAT_EQ(v[i].u, us[i]) << i;
        EXPECT_FLOAT_EQ(v[i].v, vs[i]) << i;
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
    }
    // A quarter turn: the offset (dx, dy) lands at (x + dy, y - dx).
    v = One([&] { GR_Texture_DrawEntry(&e, 2, 1, 20, 30, 1, 1, 1.5707964f, 0x0000FF, 0.5f); });
    const float dx[4] = {0, 8, 8, 0}, dy[4] = {0, 0, 4, 4};
    const int corner[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(v[i].x, 20 + dy[corner[i]], 1e-4) << i;
        EXPECT_NEAR(v[i].y, 30 - dx[corner[i]], 1e-4) << i;
        EXPECT_EQ(v[i].colour, 0x7F0000FFu); // alpha 0.5 truncated
    }
}

TEST_F(TextureDrawTest, AZeroTargetWidthDrawsOneTexelWideAndStaysOne) {
    TPageEntry e = Entry(0, 0, 4, 4, 0, 0, 0, 4, 4, 4);
    auto v = One([&] { GR_Texture_DrawEntry(&e, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1); });
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 1.0f);
    EXPECT_EQ(e.targetWidth, 1);
    EXPECT_EQ(e.targetHeight, 4);
}

TEST_F(TextureDrawTest, APartInTheTrimmedBorderDrawsNothingAndSucceeds) {
    TPageEntry e = Entry(0, 0, 8, 8, 8, 8, 8, 8, 24, 24);
    EXPECT_TRUE(Capture([&] {
                    EXPECT_TRUE(GR_Texture_DrawEntryPart(&e, 0, 0, 6, 20, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
                }).empty());
    EXPECT_TRUE(Capture([&] {
                    EXPECT_TRUE(GR_Texture_DrawEntryPart(&e, 17, 0, 4, 20, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
                }).empty());
    // A part reaching into the stored rectangle starts where it does, moved by what was cut.
    auto v = One([&] { GR_Texture_DrawEntryPart(&e, 4, 6, 8, 8, 100, 100, 2, 2, 0, 0xFFFFFF, 1); });
    EXPECT_FLOAT_EQ(v[0].x, 108);
    EXPECT_FLOAT_EQ(v[0].y, 104);
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 8); // 4 of 8 wide were cut
    EXPECT_FLOAT_EQ(v[2].y - v[0].y, 12);
}

TEST_F(TextureDrawTest, OnAHalfSizePageThePartFormScalesTexelsAndTheGeneralFormMapsThemOneToOne) {
    // The 16 x 16 frame is stored as 8 x 8 texels.
    TPageEntry e = Entry(0, 0, 8, 8, 0, 0, 16, 16, 16, 16);
    auto part = One([&] { GR_Texture_DrawEntryPart(&e, 0, 0, 16, 16, 0, 0, 1, 1, 0, 0xFFFFFF, 1); });
    EXPECT_FLOAT_EQ(part[2].u, 0.5f); // 16 x 8/16 texels of 16
    EXPECT_FLOAT_EQ(part[2].x, 16);
    auto general = One([&] { GR_Texture_DrawEntryGeneral(&e, 0, 0, 16, 16, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1); });
    EXPECT_FLOAT_EQ(general[2].u, 1.0f); // 16 texels of 16
    EXPECT_FLOAT_EQ(general[2].x, 16);
}

TEST_F(TextureDrawTest, ASmallAngleTurnsOnlyTheGeneralForms) {
    TPageEntry e = Entry(0, 0, 8, 8, 0, 0, 8, 8, 8, 8);
    const struct {
        const char* form;
        std::function<void()> draw;
        bool rotated;
    } cases[] = {
        {"page part", [&] { GR_Texture_DrawPart(page_, 0, 0, 8, 8, 0, 0, 1, 1, 0.0005f, 0xFFFFFF, 1); },
         false},
        {"entry part", [&] { GR_Texture_DrawEntryPart(&e, 0, 0, 8, 8, 0, 0, 1, 1, 0.0005f, 0xFFFFFF, 1); },
         false},
        {"entry", [&] { GR_Texture_DrawEntry(&e, 0, 0, 0, 0, 1, 1, 0.0005f, 0xFFFFFF, 1); }, false},
        {"page general",
         [&] { GR_Texture_DrawGeneral(page_, 0, 0, 8, 8, 0, 0, 1, 1, 0.0005f, 0, 0, 0, 0, 1); }, true},
        {"entry general",
         [&] { GR_Texture_DrawEntryGeneral(&e, 0, 0, 8, 8, 0, 0, 1, 1, 0.0005f, 0, 0, 0, 0, 1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        auto v = One(c.draw);
        ASSERT_EQ(v.size(), 6u);
        EXPECT_EQ(v[1].y != v[0].y, c.rotated); // the top edge tilts
    }
}

TEST_F(TextureDrawTest, TheGeneralFormsRoundTheCornerAlphaTheirOwnWayAndMarkCorners) {
    TPageEntry e = Entry(0, 0, 8, 8, 0, 0, 8, 8, 8, 8);
    auto page = One([&] { GR_Texture_DrawGeneral(page_, 0, 0, 8, 8, 0, 0, 1, 1, 0, 1, 2, 3, 4, 0.5f); });
    auto entry = One([&] { GR_Texture_DrawEntryGeneral(&e, 0, 0, 8, 8, 0, 0, 1, 1, 0, 1, 2, 3, 4, 0.5f); });
    const uint32_t colours[6] = {1, 2, 3, 3, 4, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(page[i].colour, 127u << 24 | colours[i]) << i;
        EXPECT_EQ(entry[i].colour, 128u << 24 | colours[i]) << i;
    }
    g_CornerIdMarking = true;
    auto marked = One([&] {
        GR_Texture_DrawGeneral(page_, 0, 0, 8, 8, 0, 0, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
    });
    const uint32_t ids[6] = {0xFFFEFFFE, 0xFFFEFFFF, 0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFEFFFE};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(marked[i].colour, ids[i]) << i;
}

TEST_F(TextureDrawTest, PageTilesAreFansOverTheRegionAndANegativeScaleFails) {
    const int32_t tile = Page(32, 32);
    // Columns from 10 brought to -22, rows from 0: 4 x 2 tiles cover a region of 100 x 50.
    auto drawn = Capture([&] {
        EXPECT_TRUE(GR_Texture_DrawTiled(tile, 0, 0, 10, 0, 1, 1, true, true, 0, 0, 100, 50, 0xFFFFFF, 1));
    });
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_EQ(drawn[0].vertices.size(), 6u); // a fan of 4 drawn as a list
    EXPECT_FLOAT_EQ(drawn[0].MinX(), -22);
    EXPECT_FLOAT_EQ(drawn[3].MinX(), 74);
    EXPECT_FLOAT_EQ(drawn[7].MinY(), 32);
    // Without tiling: one tile at x, only when x lies left of the region's right edge.
    EXPECT_EQ(Capture([&] {
                  GR_Texture_DrawTiled(tile, 0, 0, 10, 5, 1, 1, false, false, 0, 0, 100, 50, 0, 1);
              }).size(),
              1u);
    EXPECT_TRUE(Capture([&] {
                    GR_Texture_DrawTiled(tile, 0, 0, 100, 5, 1, 1, false, false, 0, 0, 100, 50, 0, 1);
                }).empty());
    EXPECT_TRUE(Capture([&] {
                    EXPECT_FALSE(
                        GR_Texture_DrawTiled(tile, 0, 0, 0, 0, -1, 1, true, true, 0, 0, 64, 64, 0, 1));
                }).empty());
    TexturePage_Unload(tile);
}

TEST_F(TextureDrawTest, EntryTilesCoverTheViewInRunsAndMirrorOnANegativeScale) {
    GR_D3D_SetView(0, 0, 64, 64, 0);
    // Cells of 8 x 8 over a view of 64 (culling rectangle 65.998 wide): 11 columns and rows.
    TPageEntry e = Entry(0, 0, 4, 4, 2, 2, 4, 4, 8, 8);
    auto drawn =
        Capture([&] { EXPECT_TRUE(GR_Texture_DrawEntryTiled(&e, 0, 0, 3, 5, 1, 1, true, true, 0, 1)); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].vertices.size(), 11u * 11u * 6u);
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].x, 3 - 8 + 2); // fmod(3 + 0.999, 8) - 0.999 - 8, then the target x
    // A negative x scale starts a cell later and draws each cell leftward from its target offset.
    auto mirrored = Capture([&] { GR_Texture_DrawEntryTiled(&e, 0, 0, 3, 5, -1, 1, true, false, 0, 1); });
    ASSERT_EQ(mirrored.size(), 1u);
    const DrawnVertex& tl = mirrored[0].vertices[0];
    const DrawnVertex& tr = mirrored[0].vertices[1];
    EXPECT_FLOAT_EQ(tl.x, 3 + 2);
    EXPECT_FLOAT_EQ(tr.x, 3 + 2 - 4);
    // A view of many cells goes in runs of whole cells within the batch's 16384 vertices.
    GR_D3D_SetView(0, 0, 1024, 1024, 0);
    auto runs = Capture([&] { GR_Texture_DrawEntryTiled(&e, 0, 0, 0, 0, 0.5f, 0.5f, true, true, 0, 1); });
    size_t total = 0;
    for (const Drawn& d : runs) {
        EXPECT_LE(d.vertices.size(), 16384u);
        EXPECT_EQ(d.vertices.size() % 6, 0u);
        total += d.vertices.size();
    }
    EXPECT_GT(runs.size(), 1u);
    EXPECT_EQ(total, 259u * 259u * 6u);
    GR_D3D_SetView(0, 0, kSize, kSize, 0);
}

TEST_F(TextureDrawTest, EntryTilingDrawsOnceUnderAPerspectiveCameraAndNothingForAnEmptyCell) {
    TPageEntry e = Entry(0, 0, 4, 4, 0, 0, 4, 4, 4, 4);
    CCamera* camera = g_CameraManager.CreateCamera();
    Matrix44 projection;
    Matrix_BuildPerspective(&projection, 1, -1, 1, 32000);
    camera->SetProjMat(projection);
    g_CameraManager.SetActiveCamera(camera->GetId());
    auto once = Capture([&] { GR_Texture_DrawEntryTiled(&e, 0, 0, 3, 5, 1, 1, true, true, 0, 1); });
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0].vertices.size(), 6u);
    g_CameraManager.SetActiveCamera(-1);
    g_CameraManager.DestroyCamera(camera->GetId());
    // A bounding size of 0 is no cell: nothing, and no endless or undefined count.
    TPageEntry empty = Entry(0, 0, 4, 4, 0, 0, 4, 4, 0, 4);
    EXPECT_TRUE(Capture([&] {
                    EXPECT_TRUE(GR_Texture_DrawEntryTiled(&empty, 0, 0, 3, 5, 1, 1, true, true, 0, 1));
                }).empty());
    EXPECT_TRUE(Capture([&] {
                    EXPECT_TRUE(GR_Texture_DrawEntryTiled(&e, 0, 0, 3, 5, 0.00005f, 1, true, true, 0, 1));
                }).empty());
}

TEST_F(TextureDrawTest, SimpleFormsUseWhiteAndTheDrawAlphaAndMissingPagesFail) {
    g_DrawState.alpha = 51;
    TPageEntry e = Entry(0, 0, 4, 4, 1, 2, 0, 4, 4, 4);
    auto v = One([&] { EXPECT_TRUE(GR_Texture_DrawEntrySimple(&e, 10, 20)); });
    EXPECT_FLOAT_EQ(v[0].x, 11);
    EXPECT_FLOAT_EQ(v[0].y, 22);
    EXPECT_FLOAT_EQ(v[1].x, 12); // target width 0 became 1
    EXPECT_EQ(v[0].colour, 0x33FFFFFFu);
    v = One([&] { EXPECT_TRUE(GR_Texture_DrawSimple(page_, 1, 2)); });
    EXPECT_FLOAT_EQ(v[2].x, 17);
    EXPECT_FLOAT_EQ(v[2].y, 18);
    EXPECT_EQ(v[2].colour, 0x33FFFFFFu);
    TPageEntry missing = Entry(0, 0, 4, 4, 0, 0, 4, 4, 4, 4);
    missing.page = 999;
    EXPECT_TRUE(Capture([&] {
                    EXPECT_FALSE(GR_Texture_DrawEntry(&missing, 0, 0, 0, 0, 1, 1, 0, 0, 1));
                    EXPECT_FALSE(GR_Texture_DrawEntry(nullptr, 0, 0, 0, 0, 1, 1, 0, 0, 1));
                    EXPECT_FALSE(GR_Texture_Draw(999, 0, 0, 0, 0, 1, 1, 0, 0, 1));
                    EXPECT_FALSE(GR_Texture_DrawSimple(-1, 0, 0));
                }).empty());
}

} // namespace
} // namespace draw_test
