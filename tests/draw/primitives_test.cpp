// The primitives as the batch receives them (null device): primitive types, layouts, vertex
// counts and orders, the primitive offset and the nudge, colours with the draw alpha.
#include <cmath>

#include "draw/draw_entries.h"
#include "draw/primitives.h"
#include "draw_fixture.h"

namespace draw_test {
namespace {

using gpu::Topology;

class PrimitivesTest : public DrawTest {
protected:
    void SetUp() override { StartDisplay("null"); }
    static void Offset(float o) { g_DrawState.offsetX = g_DrawState.offsetY = o; }
};

TEST_F(PrimitivesTest, CirclesTakeTheirVertexCountsFromThePrecision) {
    const struct { int32_t asked, kept; } cases[] = {{3, 4}, {65, 64}, {30, 28}};
    for (const auto& c : cases) {
        GR_Draw_SetCirclePrecision(c.asked);
        auto outline = Capture([] { GR_Draw_Circle(20, 20, 8, 1); });
        ASSERT_EQ(outline.size(), 1u);
        EXPECT_EQ(outline[0].topology, Topology::LineStrip);
        EXPECT_EQ(outline[0].stride, 16u);
        EXPECT_EQ(outline[0].vertices.size(), size_t(c.kept + 1)) << c.asked;
        auto filled = Capture([] { GR_Draw_Circle(20, 20, 8, 0); });
        ASSERT_EQ(filled.size(), 1u);
        EXPECT_EQ(filled[0].topology, Topology::TriangleList);
        EXPECT_EQ(filled[0].vertices.size(), size_t(3 * c.kept)) << c.asked;
    }
}

TEST_F(PrimitivesTest, CirclePointsComeFromTheTablesAroundTheOffsetCentre) {
    GR_Draw_SetCirclePrecision(4);
    DrawSetColour(0x0000FF);
    auto drawn = Capture([] { GR_Draw_CircleColour(10, 10, 5, 0x00FF00, 0xFF0000, 0); });
    ASSERT_EQ(drawn.size(), 1u);
    const auto& v = drawn[0].vertices;
    // Offset (1, 1): centre (11, 11); triangle i is (centre, point i, point i + 1).
    const float expected[5][2] = {{16, 11}, {11, 16}, {6, 11}, {11, 6}, {16, 11}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[3 * i].x, 11);
        EXPECT_EQ(v[3 * i].colour, 0xFF00FF00u); // centre colour, with the draw alpha
        for (int k = 1; k <= 2; ++k) {
            EXPECT_NEAR(v[3 * i + k].x, expected[i + k - 1][0], 1e-5) << i;
            EXPECT_NEAR(v[3 * i + k].y, expected[i + k - 1][1], 1e-5) << i;
            EXPECT_EQ(v[3 * i + k].colour, 0xFFFF0000u);
        }
    }
    // An ellipse spans its corners, each offset.
    auto ellipse = Capture([] { GR_Draw_Ellipse(0, 0, 20, 10, 1); });
    EXPECT_NEAR(ellipse[0].MinX(), 1, 1e-5);
    EXPECT_NEAR(ellipse[0].MaxX(), 21, 1e-5);
    EXPECT_NEAR(ellipse[0].MaxY(), 11, 1e-5);
    EXPECT_EQ(ellipse[0].vertices[0].colour, 0xFF0000FFu); // the draw colour
}

TEST_F(PrimitivesTest, RectanglesOffsetTheFarCornerOrderAndNudge) {
    const struct {
        float offset, x1, y1, x2, y2, min, max;
    } cases[] = {
        {1, 0, 0, 10, 10, 0, 11.01f},          {0, 0, 0, 10, 10, 0, 10},
        {1, 10, 10, 0, 0, 1, 10.01f},          {0, 10, 10, 0, 0, 0, 10},
        {1, 0.5f, 0.5f, 10, 10, 0.5f, 11.01f}, {1, 0, 0, 9.5f, 9.5f, 0, 10.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.offset << ": " << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2);
        Offset(c.offset);
        auto drawn = Capture([&] { DrawRectangle(c.x1, c.y1, c.x2, c.y2, 0); });
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].topology, Topology::TriangleList);
        EXPECT_EQ(drawn[0].stride, 24u);
        EXPECT_EQ(drawn[0].vertices.size(), 6u);
        EXPECT_FLOAT_EQ(drawn[0].MinX(), c.min);
        EXPECT_FLOAT_EQ(drawn[0].MaxX(), c.max);
        EXPECT_FLOAT_EQ(drawn[0].MinY(), c.min);
        EXPECT_FLOAT_EQ(drawn[0].MaxY(), c.max);
    }
}

TEST_F(PrimitivesTest, RectangleCornersKeepTheirOrderAndColours) {
    Offset(0);
    DrawSetAlpha(0.5f);
    SetCurrentDrawDepth(7);
    auto filled = Capture([] { GR_Draw_RectangleColour(10, 20, 0, 0, 1, 2, 3, 4, 0); });
    ASSERT_EQ(filled.size(), 1u);
    const float order[6][2] = {{0, 0}, {10, 0}, {10, 20}, {10, 20}, {0, 20}, {0, 0}};
    const uint32_t colours[6] = {1, 2, 3, 3, 4, 1};
    for (int i = 0; i < 6; ++i) {
        const DrawnVertex& v = filled[0].vertices[i];
        EXPECT_EQ(v.x, order[i][0]) << i;
        EXPECT_EQ(v.y, order[i][1]) << i;
        EXPECT_EQ(v.colour, 0x7F000000u | colours[i]) << i;
        EXPECT_EQ(v.z, 7);
        EXPECT_EQ(v.u, 0);
        EXPECT_EQ(v.v, 0);
    }

    // The outline: a closed strip, then each corner once as a point.
    auto outline = Capture([] { GR_Draw_RectangleColour(0, 0, 10, 20, 1, 2, 3, 4, 1); });
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(outline[0].topology, Topology::LineStrip);
    ASSERT_EQ(outline[0].vertices.size(), 5u);
    EXPECT_EQ(outline[1].topology, Topology::PointList);
    ASSERT_EQ(outline[1].vertices.size(), 4u);
    const int strip[5] = {0, 1, 2, 4, 0}; // into `order`: TL, TR, BR, BL, TL
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(outline[0].vertices[i].x, order[strip[i]][0]) << i;
        EXPECT_EQ(outline[0].vertices[i].y, order[strip[i]][1]) << i;
        EXPECT_EQ(outline[0].vertices[i].colour & 0xFF, colours[strip[i]]) << i;
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(outline[1].vertices[i].colour & 0xFF, uint32_t(i + 1));
    // Only exactly 1 draws the outline.
    EXPECT_EQ(Capture([] { DrawRectangle(0, 0, 5, 5, 2); })[0].topology, Topology::TriangleList);
}

TEST_F(PrimitivesTest, PointsLinesAndTrianglesOffsetEveryPoint) {
    DrawSetAlpha(0.5f);
    auto point = Capture([] { DrawPointColour(3, 4, static_cast<int32_t>(0xAA0000FFu)); });
    ASSERT_EQ(point.size(), 1u);
    EXPECT_EQ(point[0].topology, Topology::PointList);
    EXPECT_EQ(point[0].stride, 16u);
    EXPECT_EQ(point[0].vertices[0].x, 4);
    EXPECT_EQ(point[0].vertices[0].y, 5);
    EXPECT_EQ(point[0].vertices[0].colour, 0x7F0000FFu);

    auto line = Capture([] { GR_Draw_LineColour(0, 0, 10, 5, 1, 2); });
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].topology, Topology::LineList);
    ASSERT_EQ(line[0].vertices.size(), 2u);
    EXPECT_EQ(line[0].vertices[1].x, 11);
    EXPECT_EQ(line[0].vertices[1].y, 6);
    EXPECT_EQ(line[0].vertices[1].colour, 0x7F000002u);

    auto outline = Capture([] { GR_Draw_TriangleColour(0, 0, 10, 0, 0, 10, 1, 2, 3, 1); });
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].topology, Topology::LineStrip);
    EXPECT_EQ(outline[0].stride, 24u);
    ASSERT_EQ(outline[0].vertices.size(), 4u);
    EXPECT_EQ(outline[0].vertices[3].x, 1); // the first point again
    EXPECT_EQ(outline[0].vertices[3].colour & 0xFF, 1u);
    EXPECT_EQ(outline[0].vertices[1].x, 11);
    auto filled = Capture([] { GR_Draw_Triangle(0, 0, 10, 0, 0, 10, 0); });
    EXPECT_EQ(filled[0].topology, Topology::TriangleList);
    EXPECT_EQ(filled[0].vertices.size(), 3u);
}

TEST_F(PrimitivesTest, WideLinesAreQuadsAcrossTheLine) {
    Offset(0);
    auto drawn = Capture([] { GR_Draw_LineWidthColour(0, 0, 10, 0, 4, 1, 2); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].topology, Topology::TriangleList);
    EXPECT_EQ(drawn[0].stride, 16u);
    // A, B, C, C, D, A with colour1 on the first point's side.
    const float expected[6][2] = {{0, 2}, {10, 2}, {10, -2}, {10, -2}, {0, -2}, {0, 2}};
    const uint32_t colours[6] = {1, 2, 2, 2, 1, 1};
    ASSERT_EQ(drawn[0].vertices.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(drawn[0].vertices[i].x, expected[i][0]) << i;
        EXPECT_EQ(drawn[0].vertices[i].y, expected[i][1]) << i;
        EXPECT_EQ(drawn[0].vertices[i].colour & 0xFF, colours[i]) << i;
    }
    EXPECT_TRUE(Capture([] { GR_Draw_LineWidth(5, 5, 5, 5, 4); }).empty());
}

TEST_F(PrimitivesTest, ArrowHeadsAreAtMostTheArrowLong) {
    Offset(0);
    const struct { float size, headLength; } cases[] = {{20, 10}, {3, 3}};
    for (const auto& c : cases) {
        auto drawn = Capture([&] { GR_Draw_Arrow(0, 0, 10, 0, c.size); });
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].topology, Topology::LineList);
        EXPECT_EQ(drawn[0].stride, 16u);
        EXPECT_EQ(drawn[1].topology, Topology::TriangleList);
        EXPECT_EQ(drawn[1].stride, 24u);
        const Drawn& head = drawn[1];
        EXPECT_FLOAT_EQ(10 - head.MinX(), c.headLength) << c.size;
        EXPECT_FLOAT_EQ(head.MaxY() - head.MinY(), c.headLength * 2 / 3) << c.size;
        EXPECT_EQ(head.vertices[1].x, 10); // the tip
    }
    EXPECT_TRUE(Capture([] { GR_Draw_Arrow(4, 4, 4, 4, 10); }).empty());
}

TEST_F(PrimitivesTest, RoundRectanglesWalkFourQuarterArcs) {
    Offset(0);
    GR_Draw_SetCirclePrecision(4);
    auto outline = Capture([] { GR_Draw_RoundRect(20, 10, 0, 0, 10, 10, 1); });
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].topology, Topology::LineStrip);
    EXPECT_EQ(outline[0].stride, 24u);
    const float expected[9][2] = {{20, 5}, {15, 10}, {5, 10}, {0, 5}, {0, 5},
                                  {5, 0},  {15, 0},  {20, 5}, {20, 5}};
    ASSERT_EQ(outline[0].vertices.size(), 9u); // precision + 5
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(outline[0].vertices[i].x, expected[i][0], 1e-5) << i;
        EXPECT_NEAR(outline[0].vertices[i].y, expected[i][1], 1e-5) << i;
    }
    auto filled = Capture([] { GR_Draw_RoundRectColour(0, 0, 20, 10, 10, 10, 1, 2, 0); });
    ASSERT_EQ(filled.size(), 1u);
    ASSERT_EQ(filled[0].vertices.size(), 24u); // precision + 4 triangles from the centre
    EXPECT_EQ(filled[0].vertices[0].x, 10);
    EXPECT_EQ(filled[0].vertices[0].colour & 0xFF, 1u);
    EXPECT_EQ(filled[0].vertices[23].colour & 0xFF, 2u);

    // The offset moves all four coordinates after the nudge.
    Offset(1);
    auto moved = Capture([] { GR_Draw_RoundRect(0, 0, 20, 10, 10, 10, 1); });
    EXPECT_NEAR(moved[0].MinX(), 1, 1e-5);
    EXPECT_NEAR(moved[0].MaxX(), 21.01, 1e-5);
}

TEST_F(PrimitivesTest, ButtonsAreTwoTrianglesAndAFace) {
    DrawSetColour(0x0000FF);
    for (uint8_t up : {1, 0, 2}) {
        auto drawn = Capture([&] { GR_Draw_Button(0, 0, 20, 20, up); });
        ASSERT_EQ(drawn.size(), 1u); // three triangle lists of one layout share a draw
        const auto& v = drawn[0].vertices;
        ASSERT_EQ(v.size(), 12u);
        EXPECT_EQ(v[0].colour, up == 1 ? 0xFFFFFFFFu : 0xFF808080u) << int(up);
        EXPECT_EQ(v[3].colour, up == 1 ? 0xFF808080u : 0xFFFFFFFFu) << int(up);
        EXPECT_EQ(v[6].colour, 0xFF0000FFu);
        EXPECT_EQ(v[6].x, 2);
        EXPECT_FLOAT_EQ(v[7].x, 19.01f); // 18 + the far-corner offset, nudged
    }
}

TEST_F(PrimitivesTest, HealthBarsFillTheirShareInTheMixedColour) {
    Offset(0);
    const int32_t back = 0x111111, low = 0x0000FF, mid = 0x00FF00, high = 0xFF0000;
    const struct {
        float amount;
        int32_t direction;
        size_t draws; // back, border strip and points, then bar, border strip and points
        float barMinX, barMaxX, barMinY, barMaxY;
        uint32_t colour;
    } cases[] = {
        {0, 0, 3, 0, 0, 0, 0, 0},
        {-5, 0, 3, 0, 0, 0, 0, 0},
        {50, 0, 6, 0, 50, 0, 10, 0xFF00FF00u},
        {150, 0, 6, 0, 100, 0, 10, 0xFFFF0000u},
        {75, 0, 6, 0, 75, 0, 10, 0xFF808000u},
        {25, 1, 6, 75, 100, 0, 10, 0xFF008080u},
        {25, 2, 6, 0, 100, 0, 2.5f, 0xFF008080u},
        {25, 3, 6, 0, 100, 7.5f, 10, 0xFF008080u},
        {25, 9, 6, 0, 25, 0, 10, 0xFF008080u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " direction " << c.direction);
        auto drawn = Capture(
            [&] { GR_Draw_Healthbar(0, 0, 100, 10, c.amount, back, low, mid, high, c.direction, 1, 1); });
        ASSERT_EQ(drawn.size(), c.draws);
        EXPECT_EQ(drawn[0].vertices[0].colour, 0xFF111111u);
        EXPECT_EQ(drawn[1].vertices[0].colour, 0xFF000000u); // the black border
        if (c.draws < 6) continue;
        const Drawn& bar = drawn[3];
        EXPECT_EQ(bar.topology, Topology::TriangleList);
        EXPECT_FLOAT_EQ(bar.MinX(), c.barMinX);
        EXPECT_FLOAT_EQ(bar.MaxX(), c.barMaxX);
        EXPECT_FLOAT_EQ(bar.MinY(), c.barMinY);
        EXPECT_FLOAT_EQ(bar.MaxY(), c.barMaxY);
        EXPECT_EQ(bar.vertices[0].colour, c.colour);
        EXPECT_EQ(drawn[4].topology, Topology::LineStrip);
    }
    // Without back and border only the bar.
    auto bare = Capture([&] { GR_Draw_Healthbar(0, 0, 100, 10, 40, back, low, mid, high, 0, 0, 0); });
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_FLOAT_EQ(bare[0].MaxX(), 40);
}

} // namespace
} // namespace draw_test
