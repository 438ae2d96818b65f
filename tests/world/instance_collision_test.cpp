#include "world_fixture.h"

namespace {

class CollisionTest : public WorldTest {
protected:
    // An instance at (x, y) showing a fresh w x h sprite with origin 0 and the collision kind.
    CInstance* Shape(float x, float y, int32_t w, int32_t h, int32_t kind = SPRITE_COLLISION_BOX,
                     float angle = 0) {
        CInstance* a = Make(x, y);
        a->SetSpriteIndex(AddSprite(w, h, 0, 0, kind));
        a->SetImageAngle(angle);
        return a;
    }
};

TEST_F(CollisionTest, PointAtTheBoxEdges) {
    struct Case {
        bool integer;
        float x, y;
        bool hit;
    } cases[] = {
        {false, 116, 108, false}, // exactly the right/bottom edge: outside
        {true, 115, 107, true},   // integer mode: the last pixel of the box
        {true, 115.9f, 100, true},   {true, 116, 100, false},
        {false, 100, 100, true}, // left and top edges are inside
        {false, 99.99f, 100, false}, {false, 115.99f, 107.99f, true},
    };
    for (const Case& c : cases) {
        g_CollisionCompatibility = c.integer;
        CInstance* a = Shape(100, 100, 16, 8);
        EXPECT_EQ(a->CollidePoint(c.x, c.y, false), c.hit) << c.integer << " " << c.x << "," << c.y;
    }
}

TEST_F(CollisionTest, PointRightEdgeMissesOnlyOutsideIntegerMode) {
    CInstance* a = Shape(100, 100, 16, 16);
    a->ComputeBoundingBox(false);
    float right = a->i_bbox.right;
    EXPECT_FALSE(a->CollidePoint(right, 104, false));
    g_CollisionCompatibility = true;
    a->ComputeBoundingBox(false);
    EXPECT_TRUE(a->CollidePoint(a->i_bbox.right, 104, false));
}

TEST_F(CollisionTest, TestsRefreshAStaleBox) {
    CInstance* a = Shape(0, 0, 10, 10);
    a->ComputeBoundingBox(false);
    a->SetPosition(100, 0);
    EXPECT_TRUE(a->CollidePoint(105, 5, false));
    EXPECT_FALSE(a->CollidePoint(5, 5, false));
}

TEST_F(CollisionTest, ExcludedOrShapelessInstancesNeverCollide) {
    CInstance* marked = Shape(0, 0, 10, 10);
    marked->m_Instflags |= INSTFLAG_MARKED;
    CInstance* rollback = Shape(0, 0, 10, 10);
    rollback->m_Instflags |= INSTFLAG_ROLLBACK_DESTROYED;
    CInstance* frameless = Shape(0, 0, 10, 10);
    Sprite_Get(frameless->i_spriteindex)->frameCount = 0;
    CInstance* shapeless = Make(5, 5);
    CInstance* plain = Shape(0, 0, 10, 10);
    for (CInstance* i : {marked, rollback, frameless, shapeless}) {
        EXPECT_FALSE(i->CollidePoint(5, 5, true));
        EXPECT_FALSE(i->CollideRectangle(0, 0, 9, 9, true));
        EXPECT_FALSE(i->CollideEllipse(0, 0, 9, 9, true));
        EXPECT_FALSE(i->CollideLine(0, 0, 9, 9, true));
        EXPECT_FALSE(i->CollideInstance(plain, true));
        EXPECT_FALSE(plain->CollideInstance(i, true));
    }
    EXPECT_FALSE(plain->CollideInstance(plain, true)) << "never with itself";
}

TEST_F(CollisionTest, TouchingBoxesDoNotCollide) {
    struct Case {
        bool integer;
        float bx, by;
        bool hit;
    } cases[] = {
        {false, 16, 0, false},    // shares the vertical edge
        {false, 0, 16, false},    // shares the horizontal edge
        {false, 16, 16, false},   // corner to corner
        {false, 15.6f, 0, false}, // under half a pixel of overlap rounds away
        {false, 15.5f, 0, true},  {false, 15, 0, true},
        {true, 16, 0, false}, // integer mode: boxes 0..15 and 16..31
        {true, 15, 0, true},
    };
    for (const Case& c : cases) {
        g_CollisionCompatibility = c.integer;
        CInstance* a = Shape(0, 0, 16, 16);
        CInstance* b = Shape(c.bx, c.by, 16, 16);
        EXPECT_EQ(a->CollideInstance(b, true), c.hit) << c.integer << " " << c.bx << "," << c.by;
        EXPECT_EQ(b->CollideInstance(a, true), c.hit) << "symmetric";
    }
}

TEST_F(CollisionTest, RotatedRectanglesBySeparatingAxes) {
    // Two 20 x 20 squares turned 45 degrees about their top-left corners: as diamonds their boxes
    // overlap well before the shapes do.
    struct Case {
        float bx, by;
        bool hit;
    } cases[] = {
        {20, 20, false}, // boxes overlap, the facing edges x + y = 28.3 and x + y = 40 are apart
        {25, 5, false},
        {12, 12, true},
        {20, 5, true},
    };
    for (const Case& c : cases) {
        CInstance* a = Shape(0, 0, 20, 20, SPRITE_COLLISION_ROTATED, 45);
        CInstance* b = Shape(c.bx, c.by, 20, 20, SPRITE_COLLISION_ROTATED, 45);
        a->ComputeBoundingBox(false);
        b->ComputeBoundingBox(false);
        ASSERT_LT(b->i_bbox.left, a->i_bbox.right) << "the boxes overlap";
        EXPECT_EQ(a->CollideInstance(b, true), c.hit) << c.bx << "," << c.by;
    }
}

TEST_F(CollisionTest, RotatedMaskAgainstPointRectangleAndLine) {
    // A 20 x 20 square turned 45 degrees about (100, 100): a diamond with corners (100, 100),
    // (114.1, 85.9), (128.3, 100) and (114.1, 114.1).
    CInstance* a = Shape(100, 100, 20, 20, SPRITE_COLLISION_ROTATED, 45);
    EXPECT_TRUE(a->CollidePoint(114, 100, false));
    EXPECT_FALSE(a->CollidePoint(102, 88, false)) << "in the box, outside the diamond";
    EXPECT_TRUE(a->CollideRectangle(110, 95, 118, 105, false));
    EXPECT_FALSE(a->CollideRectangle(100, 86, 104, 90, false));
    EXPECT_TRUE(a->CollideLine(90, 100, 140, 100, false));
    EXPECT_FALSE(a->CollideLine(100, 90, 106, 86, false)) << "crosses the box corner only";
    EXPECT_TRUE(a->CollideEllipse(110, 96, 118, 104, false));
    EXPECT_FALSE(a->CollideEllipse(99, 84, 105, 90, false));
}

TEST_F(CollisionTest, RectangleCases) {
    CInstance* a = Shape(10, 10, 10, 10);
    struct Case {
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {0, 0, 12, 12, true},    {12, 12, 0, 0, true}, // corners in any order
        {0, 0, 10, 10, false},                         // touches the top-left corner only
        {20, 10, 30, 20, false},                       // starts on the right edge
        {12, 0, 14, 50, true},                         // crosses the box
        {0, 0, 9.9f, 30, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a->CollideRectangle(c.x1, c.y1, c.x2, c.y2, false), c.hit) << c.x1 << "," << c.y1;
}

TEST_F(CollisionTest, EllipseCases) {
    CInstance* a = Shape(10, 10, 10, 10);
    struct Case {
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {12, 12, 18, 18, true}, // inside
        {0, 12, 12, 18, true},  // centre left of the box, overlapping
        {0, 0, 11, 11, false},  // box corner outside the ellipse: bounds overlap only
        {0, 0, 14, 14, true},   // box corner inside the ellipse
        {14, 5, 14, 30, false}, // degenerate: a rectangle, empty once rounded
        {25, 12, 35, 18, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a->CollideEllipse(c.x1, c.y1, c.x2, c.y2, false), c.hit) << c.x1 << "," << c.y1;
    g_CollisionCompatibility = true;
    a->MarkBBoxDirty();
    EXPECT_TRUE(a->CollideEllipse(14, 5, 14, 30, false)) << "integer mode: whole pixels";
}

TEST_F(CollisionTest, LineCases) {
    CInstance* a = Shape(10, 10, 10, 10);
    struct Case {
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {0, 15, 30, 15, true},  // straight through
        {30, 15, 0, 15, true},  // either direction
        {15, 0, 15, 30, true},  // vertical
        {25, 0, 25, 30, false}, // vertical, beside the box
        {0, 0, 30, 5, false},   // passes above
        {0, 25, 30, 30, false}, // passes below
        {0, 0, 30, 30, true},   // diagonal through
        {0, 20, 10, 0, false},  // ends before the box
    };
    for (const Case& c : cases)
        EXPECT_EQ(a->CollideLine(c.x1, c.y1, c.x2, c.y2, false), c.hit) << c.x1 << "," << c.y1 << " " << c.x2;
}

TEST_F(CollisionTest, PreciseMasksRefineTheBox) {
    // A 16 x 16 sprite whose solid area is the 4 x 4 square at (6, 6).
    CInstance* a = Shape(100, 100, 16, 16, SPRITE_COLLISION_PRECISE);
    CSprite* sprite = Sprite_Get(a->i_spriteindex);
    ASSERT_EQ(sprite->MaskRowBytes(), 2);
    SpriteMask mask{32, new uint8_t[32]()};
    for (int y = 6; y <= 9; ++y)
        for (int x = 6; x <= 9; ++x) mask.bits[y * 2 + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
    sprite->masks = {mask};
    sprite->maskCount = 1;
    sprite->masksBuilt = 1;
    EXPECT_TRUE(a->CollidePoint(101, 101, false)) << "imprecise: the box";
    EXPECT_FALSE(a->CollidePoint(101, 101, true));
    EXPECT_TRUE(a->CollidePoint(107, 107, true));
    EXPECT_FALSE(a->CollideRectangle(100, 100, 104, 104, true));
    EXPECT_TRUE(a->CollideRectangle(100, 100, 107, 107, true));
    EXPECT_FALSE(a->CollideLine(100, 100, 116, 101, true));
    EXPECT_TRUE(a->CollideLine(100, 100, 116, 116, true));
    EXPECT_TRUE(a->CollideEllipse(104, 104, 112, 112, true));
    EXPECT_FALSE(a->CollideEllipse(99, 99, 105, 105, true));

    CInstance* corner = Shape(100, 100, 4, 4);
    CInstance* middle = Shape(106, 106, 4, 4);
    EXPECT_FALSE(a->CollideInstance(corner, true)) << "box overlap, mask apart";
    EXPECT_TRUE(a->CollideInstance(middle, true));
    g_CollisionCompatibility = true;
    for (CInstance* i : {a, corner, middle}) i->MarkBBoxDirty();
    EXPECT_FALSE(a->CollideInstance(corner, true));
    EXPECT_TRUE(a->CollideInstance(middle, true));
    EXPECT_TRUE(a->CollidePoint(107, 107, true));
    EXPECT_FALSE(a->CollidePoint(101, 101, true));
}

TEST_F(CollisionTest, ADotPassingThroughARingMeetsItOnlyOnItsPixels) {
    // A ring around (8, 8) of the 16 x 16 frame: pixel centres 4 to 7 away from the centre.
    auto solid = [](int x, int y) {
        const float dx = x + 0.5f - 8, dy = y + 0.5f - 8, d2 = dx * dx + dy * dy;
        return d2 >= 16 && d2 <= 49;
    };
    for (bool integer : {false, true}) {
        g_CollisionCompatibility = integer;
        CInstance* ring = Shape(100, 100, 16, 16, SPRITE_COLLISION_PRECISE);
        CSprite* sprite = Sprite_Get(ring->i_spriteindex);
        SpriteMask mask{32, new uint8_t[32]()};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (solid(x, y)) mask.bits[y * 2 + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
        sprite->masks = {mask};
        sprite->maskCount = 1;
        sprite->masksBuilt = 1;
        ring->MarkBBoxDirty();
        CInstance* dot = Shape(96, 108, 1, 1, SPRITE_COLLISION_PRECISE);
        // One pixel a step along row 8, from left of the ring to right of it.
        for (int step = 0; step < 24; ++step) {
            const int column = 96 + step - 100;
            dot->SetPosition(float(96 + step), 108);
            dot->MarkBBoxDirty();
            const bool expected = column >= 0 && column < 16 && solid(column, 8);
            EXPECT_EQ(ring->CollideInstance(dot, true), expected)
                << "option " << integer << " column " << column;
            EXPECT_EQ(dot->CollideInstance(ring, true), expected)
                << "option " << integer << " column " << column;
        }
    }
}

TEST_F(CollisionTest, ScaledToNothingNeverCollides) {
    CInstance* a = Shape(0, 0, 10, 10, SPRITE_COLLISION_ROTATED);
    a->SetImageXScale(0);
    CInstance* b = Shape(0, 0, 10, 10, SPRITE_COLLISION_ROTATED);
    EXPECT_FALSE(a->CollidePoint(0, 5, false));
    EXPECT_FALSE(a->CollideInstance(b, true));
}

} // namespace
