// Precise collision tests of instances showing sprites: both generations of the instance test,
// points, lines and rectangles, mirrored, rotated and nine-slice sprites, and degenerate inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "gfx/bitmap32.h"
#include "gfx/nine_slice.h"
#include "gfx/sprite.h"
#include "runtime/operators.h"

namespace {

class SpriteCollisionTest : public ::testing::Test {
protected:
    void TearDown() override { Sprite_FreeAll(); }

    // A one-frame precise sprite whose solid pixels are those `solid` picks; box from the pixels.
    static CSprite* Make(int32_t w, int32_t h, int32_t xo, int32_t yo,
                         const std::function<bool(int, int)>& solid) {
        CSprite* s = Sprite_Get(Sprite_AddNew(nullptr));
        s->width = w, s->height = h, s->xOrigin = xo, s->yOrigin = yo;
        auto* bitmap = new CBitmap32(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) bitmap->Pixels()[y * w + x] = solid(x, y) ? 0xFFFFFFFFu : 0u;
        s->bitmaps.push_back(bitmap);
        s->frameCount = 1;
        s->ComputeBoundingBox();
        s->BuildPreciseMasks();
        return s;
    }
    // 16 x 16 with only column 5 solid, origin (ox, oy); the box is then column 5.
    static CSprite* Column5(int32_t xo = 0, int32_t yo = 0) {
        return Make(16, 16, xo, yo, [](int x, int) { return x == 5; });
    }
    static CSprite* Dot() {
        return Make(1, 1, 0, 0, [](int, int) { return true; });
    }
};

TEST_F(SpriteCollisionTest, InstanceTestsSampleRoundedOrUnroundedPositions) {
    CSprite* column = Column5();
    CSprite* dot = Dot();
    ASSERT_TRUE(column->GetMask(0));
    struct Case {
        bool compat;
        float x;    // of the column sprite
        float dotX; // of the dot
        bool hit;
    } cases[] = {
        // Whole pixels: 10.6 rounds to 11, so local column 5 is room column 16; 10.4 gives 15.
        {true, 10.6f, 16, true},  {true, 10.6f, 15, false},  {true, 10.4f, 15, true},
        {true, 10.4f, 16, false}, // pixel centres at the unrounded position: column 5 covers 15.6..16.6
        {false, 10.6f, 16, true}, {false, 10.6f, 15, false}, {false, 10.4f, 15, true},
    };
    for (const Case& c : cases) {
        const SpriteBox box1{std::floor(c.x), 0, std::floor(c.x) + 16, 16};
        const SpriteBox box2{c.dotX, 3, c.dotX + 1, 4};
        auto test = c.compat ? &CSprite::PreciseCollisionCompat : &CSprite::PreciseCollision;
        EXPECT_EQ((column->*test)(0, box1, c.x, 0, 1, 1, 0, dot, 0, box2, c.dotX, 3, 1, 1, 0), c.hit)
            << (c.compat ? "compat" : "current") << " x " << c.x << " dot " << c.dotX;
    }
}

TEST_F(SpriteCollisionTest, MirroredAndRotatedInstancesMapIntoTheirFrames) {
    CSprite* column = Column5();
    CSprite* dot = Dot();
    const SpriteBox wide{0, 0, 100, 100};
    // Whole pixels with x scale -1: the reference is x - 1, so room column i is local 19 - i.
    for (float dx : {13.0f, 14.0f, 15.0f}) {
        EXPECT_EQ(
            column->PreciseCollisionCompat(0, wide, 20, 0, -1, 1, 0, dot, 0, {dx, 2, dx, 2}, dx, 2, 1, 1, 0),
            dx == 14.0f)
            << dx;
    }
    // Turned 90 degrees counter-clockwise about origin (8, 8) at (50, 50): column 5, three
    // pixels left of the origin, becomes the row three pixels below it.
    CSprite* centred = Column5(8, 8);
    for (float dy : {51.0f, 52.0f, 53.0f}) {
        const SpriteBox box2{45, dy, 46, dy + 1};
        EXPECT_EQ(centred->PreciseCollision(0, wide, 50, 50, 1, 1, 90, dot, 0, box2, 45, dy, 1, 1, 0),
                  dy == 52.0f)
            << dy;
    }
}

TEST_F(SpriteCollisionTest, PointsLinesAndRectangles) {
    CSprite* full = Make(16, 16, 0, 0, [](int, int) { return true; });
    // A point on the right edge of a 16-pixel sprite is outside its box 0..15.
    EXPECT_FALSE(full->PreciseCollisionPointCompat(0, 0, 0, 1, 1, 0, 16, 4));
    EXPECT_TRUE(full->PreciseCollisionPointCompat(0, 0, 0, 1, 1, 0, 15, 4));
    EXPECT_FALSE(full->PreciseCollisionPoint(0, 0, 0, 1, 1, 0, 16.0f, 4));
    EXPECT_TRUE(full->PreciseCollisionPoint(0, 0, 0, 1, 1, 0, 15.9f, 4));

    CSprite* column = Column5();
    const SpriteBox box{0, 0, 15, 15};
    // A vertical line is tested as a one-pixel rectangle.
    EXPECT_TRUE(column->PreciseCollisionLineCompat(0, box, 0, 0, 1, 1, 0, 5, 2, 5, 9));
    EXPECT_FALSE(column->PreciseCollisionLineCompat(0, box, 0, 0, 1, 1, 0, 6, 2, 6, 9));
    // A slanted line crossing column 5, and one that stays left of it.
    EXPECT_TRUE(column->PreciseCollisionLineCompat(0, box, 0, 0, 1, 1, 0, 0, 0, 10, 7));
    EXPECT_FALSE(column->PreciseCollisionLineCompat(0, box, 0, 0, 1, 1, 0, 0, 0, 4, 9));
    EXPECT_TRUE(column->PreciseCollisionLine(0, box, 0, 0, 1, 1, 0, 0.5f, 0.5f, 10.5f, 3.5f));
    // A line of no length uses the truncated position: at 10.9 the point 15.5 is local 5.5.
    const SpriteBox moved{10.9f, 0, 25.9f, 15};
    EXPECT_TRUE(column->PreciseCollisionLine(0, moved, 10.9f, 0, 1, 1, 0, 15.5f, 3, 15.5f, 3));
    EXPECT_FALSE(column->PreciseCollisionLine(0, moved, 10.9f, 0, 1, 1, 0, 16.5f, 3, 16.5f, 3));
    // Rectangles: the sample must lie inside the rectangle as well as on a solid pixel.
    EXPECT_TRUE(column->PreciseCollisionRectangle(0, box, 0, 0, 1, 1, 0, {4, 3, 6, 5}));
    EXPECT_FALSE(column->PreciseCollisionRectangle(0, box, 0, 0, 1, 1, 0, {6, 3, 9, 5}));
    EXPECT_TRUE(column->PreciseCollisionRectangleCompat(0, box, 0, 0, 1, 1, 0, {5, 3, 5, 3}));
    EXPECT_TRUE(column->PreciseCollisionEllipse(0, box, 0, 0, 1, 1, 0, {3, 0, 7, 8}));
    EXPECT_FALSE(column->PreciseCollisionEllipse(0, box, 0, 0, 1, 1, 0, {7, 0, 12, 8}));
}

TEST_F(SpriteCollisionTest, NineSliceSpritesAreTestedAtTheInstanceScale) {
    // Only frame column 4 (in the left border of 8) is solid; at x scale 2 it is room x 4..5.
    CSprite* s = Make(32, 32, 0, 0, [](int x, int) { return x == 4; });
    auto* slices = new CNineSliceData;
    slices->left = slices->top = slices->right = slices->bottom = 8;
    slices->enabled = true;
    s->SetNineSlice(slices);
    EXPECT_TRUE(s->PreciseCollisionPoint(0, 0, 0, 2, 1, 0, 4.5f, 10));
    EXPECT_FALSE(s->PreciseCollisionPoint(0, 0, 0, 2, 1, 0, 9.0f, 10)); // frame x 4 at scale 1 only
}

TEST_F(SpriteCollisionTest, DegenerateScalesAndPositionsNeverCollide) {
    CSprite* full = Make(8, 8, 0, 0, [](int, int) { return true; });
    CSprite* dot = Dot();
    const SpriteBox box{0, 0, 8, 8};
    const float nan = std::nanf("");
    for (auto test : {&CSprite::PreciseCollision, &CSprite::PreciseCollisionCompat}) {
        EXPECT_TRUE((full->*test)(0, box, 0, 0, 1, 1, 0, dot, 0, {3, 3, 4, 4}, 3, 3, 1, 1, 0));
        EXPECT_FALSE((full->*test)(0, box, 0, 0, 0, 1, 0, dot, 0, {3, 3, 4, 4}, 3, 3, 1, 1, 0));
        EXPECT_FALSE((full->*test)(0, box, 0, 0, 1, 1, 0, dot, 0, {nan, 3, nan, 4}, nan, 3, 1, 1, 0));
        EXPECT_FALSE((full->*test)(0, box, 0, 0, 1, 1, 0, nullptr, 0, box, 0, 0, 1, 1, 0));
    }
    EXPECT_FALSE(full->PreciseCollisionPoint(0, 0, 0, 1, 0, 0, 3, 3));
    EXPECT_FALSE(full->PreciseCollisionPoint(0, 0, 0, 1, 1, 0, 1e30f, 3));
    EXPECT_FALSE(full->PreciseCollisionRectangle(0, box, 0, 0, 1, 1, 0, {nan, nan, nan, nan}));
    // Huge lines are walked only across the box.
    EXPECT_TRUE(full->PreciseCollisionLine(0, box, 0, 0, 1, 1, 0, -1e30f, 3, 1e30f, 3));
    EXPECT_FALSE(full->PreciseCollisionLine(0, box, 0, 0, 1, 1, 0, -1e30f, 1e30f, 1e30f, 1e30f));
}

TEST_F(SpriteCollisionTest, CellsMeetSegmentsAndEllipsesAtIntegerSamples) {
    const SpritePoint cell[4] = {{4, 0}, {6, 0}, {6, 8}, {4, 8}};
    const struct {
        float x1, y1, x2, y2;
        bool hit;
    } segments[] = {
        {0, 5, 10, 5, true},                                // across
        {0, 9, 10, 9, false},                               // below
        {6, 4, 6, 4, false},                                // a point on the right edge
        {4, 4, 4, 4, true},                                 // a point on the left edge
        {5, -5, 5, 20, true},                               // steep, through
        {7, -5, 8, 20, false}, {-1e30f, 5, 1e30f, 5, true}, // walked across the cell only
    };
    for (const auto& c : segments)
        EXPECT_EQ(Sprite_SegmentInCell(cell, c.x1, c.y1, c.x2, c.y2), c.hit) << c.x1 << "," << c.y1;
    EXPECT_TRUE(Sprite_EllipseInCell(cell, 0, 0, 10, 8));   // centre (5, 4) inside
    EXPECT_FALSE(Sprite_EllipseInCell(cell, 7, 0, 17, 8));  // starts right of the cell
    EXPECT_FALSE(Sprite_EllipseInCell(cell, -9, -9, 4, 0)); // only its box corner touches
    const SpritePoint negative[4] = {{-8, -8}, {-6, -8}, {-6, -6}, {-8, -6}};
    EXPECT_TRUE(Sprite_EllipseInCell(negative, -10, -10, -4, -4));
}

TEST_F(SpriteCollisionTest, TilesMapRoomPixelsThroughTheirSourceQuads) {
    // A 16 x 16 tileset whose only solid pixel is its top-right one.
    CSprite* tileset = Make(16, 16, 0, 0, [](int x, int y) { return x == 15 && y == 0; });
    tileset->bboxLeft = tileset->bboxTop = 0, tileset->bboxRight = tileset->bboxBottom = 15;
    tileset->BuildPreciseMasks();
    const uint8_t* bits = tileset->GetMask(0);
    ASSERT_TRUE(bits);
    const SpritePoint room[4] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    const SpritePoint plain[4] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    const SpritePoint flipped[4] = {{16, 0}, {0, 0}, {0, 16}, {16, 16}};
    // The tile's top-left room pixel shows the flipped source's top-right pixel.
    EXPECT_TRUE(TileMask_CollideRectangle(tileset, bits, room, flipped, 0, 0, 1, 1));
    EXPECT_FALSE(TileMask_CollideRectangle(tileset, bits, room, plain, 0, 0, 1, 1));
    EXPECT_TRUE(TileMask_CollideRectangle(tileset, bits, room, plain, 15, 0, 16, 1));
    EXPECT_TRUE(TileMask_CollideEllipse(tileset, bits, room, flipped, -2, -2, 2, 2));
    EXPECT_TRUE(TileMask_CollideLine(tileset, bits, room, flipped, 0, 0.5f, 3, 0.5f));
    EXPECT_FALSE(TileMask_CollideLine(tileset, bits, room, flipped, 2, 4, 9, 4));
    // A tile quad of no width never collides.
    const SpritePoint flat[4] = {{0, 0}, {0, 0}, {0, 16}, {0, 16}};
    EXPECT_FALSE(TileMask_CollideRectangle(tileset, bits, flat, plain, -5, -5, 5, 5));
    // An instance of a solid 4 x 4 sprite over the tile's top-right corner, and away from it.
    CSprite* block = Make(4, 4, 0, 0, [](int, int) { return true; });
    EXPECT_TRUE(block->PreciseCollisionTile(0, {13, 0, 17, 4}, 13, 0, 1, 1, 0, room, plain, bits, tileset));
    EXPECT_FALSE(block->PreciseCollisionTile(0, {4, 0, 8, 4}, 4, 0, 1, 1, 0, room, plain, bits, tileset));
    EXPECT_TRUE(block->PreciseCollisionTile(0, {4, 0, 8, 4}, 4, 0, 1, 1, 0, room, plain, nullptr, tileset));
}

} // namespace
