// Ellipses, circles and rounded rectangles: points read from the circle tables of the draw state,
// never computed with sin or cos while drawing.
#include <cmath>
#include <utility>

#include "draw/primitive_vertices.h"
#include "draw/primitives.h"
#include "runtime/nursery.h"

namespace {

void Ellipse(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
    const DrawState& s = g_DrawState;
    x1 += s.offsetX, y1 += s.offsetY, x2 += s.offsetX, y2 += s.offsetY;
    const float rx = std::fabs(x1 - x2) / 2.0f, ry = std::fabs(y1 - y2) / 2.0f;
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    const int n = s.circlePrecision;
    const float z = GetCurrentDrawDepth();
    if (outline) {
        PrimVertex16* v = Prim_Alloc16(PRIM_LINESTRIP, n + 1);
        for (int i = 0; i <= n; ++i)
            Prim_Set(v[i], rx * s.cosTable[i] + cx, ry * s.sinTable[i] + cy, z, edge);
        return;
    }
    PrimVertex16* v = Prim_Alloc16(PRIM_TRIANGLELIST, 3 * n);
    for (int i = 0; i < n; ++i, v += 3) {
        Prim_Set(v[0], cx, cy, z, centre);
        Prim_Set(v[1], rx * s.cosTable[i] + cx, ry * s.sinTable[i] + cy, z, edge);
        Prim_Set(v[2], rx * s.cosTable[i + 1] + cx, ry * s.sinTable[i + 1] + cy, z, edge);
    }
}

struct Point2 {
    float x, y;
};

void RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, uint32_t centre,
               uint32_t edge, bool outline) {
    const DrawState& s = g_DrawState;
    // Ordered and nudged before the offset, which then moves all four coordinates.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x2 == std::floor(x2)) x2 += 0.01f * s.offsetX;
    if (y2 == std::floor(y2)) y2 += 0.01f * s.offsetY;
    x1 += s.offsetX, y1 += s.offsetY, x2 += s.offsetX, y2 += s.offsetY;

    const float w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    const float rw = std::fmin(w, cornerWidth), rh = std::fmin(h, cornerHeight);
    const float hw = w / 2.0f - rw / 2.0f, hh = h / 2.0f - rh / 2.0f;
    const int n = s.circlePrecision;

    // Point 0 the centre, points 1 .. n + 4 the four quarter arcs (each sharing its end angle with
    // the next one's start), point n + 5 closing the loop at point 1.
    auto* points = static_cast<Point2*>(Nursery_Alloc(sizeof(Point2) * (n + 6)));
    if (!points) return; // reported by the nursery
    points[0] = {cx, cy};
    int k = 1;
    const float cornerX[4] = {hw, -hw, -hw, hw}, cornerY[4] = {hh, hh, -hh, -hh};
    for (int quarter = 0; quarter < 4; ++quarter) {
        for (int i = quarter * n / 4; i <= (quarter + 1) * n / 4; ++i) {
            points[k++] = {cx + cornerX[quarter] + rw / 2.0f * s.cosTable[i],
                           cy + cornerY[quarter] + rh / 2.0f * s.sinTable[i]};
        }
    }
    points[k] = points[1];

    const float z = GetCurrentDrawDepth();
    if (outline) {
        PrimVertex24* v = Prim_Alloc24(PRIM_LINESTRIP, n + 5);
        for (int i = 0; i < n + 5; ++i) Prim_Set(v[i], points[i + 1].x, points[i + 1].y, z, edge);
    } else {
        PrimVertex24* v = Prim_Alloc24(PRIM_TRIANGLELIST, 3 * (n + 4));
        for (int i = 1; i <= n + 4; ++i, v += 3) {
            Prim_Set(v[0], cx, cy, z, centre);
            Prim_Set(v[1], points[i].x, points[i].y, z, edge);
            Prim_Set(v[2], points[i + 1].x, points[i + 1].y, z, edge);
        }
    }
    Nursery_Free(points);
}

} // namespace

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, uint8_t outline) {
    Ellipse(x1, y1, x2, y2, g_DrawState.colour, g_DrawState.colour, outline == 1);
}

void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, int32_t centreColour, int32_t edgeColour,
                           uint8_t outline) {
    Ellipse(x1, y1, x2, y2, Prim_Pack(centreColour), Prim_Pack(edgeColour), outline == 1);
}

void GR_Draw_Circle(float x, float y, float radius, uint8_t outline) {
    GR_Draw_Ellipse(x - radius, y - radius, x + radius, y + radius, outline);
}

void GR_Draw_CircleColour(float x, float y, float radius, int32_t centreColour, int32_t edgeColour,
                          uint8_t outline) {
    GR_Draw_EllipseColour(x - radius, y - radius, x + radius, y + radius, centreColour, edgeColour, outline);
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                       uint8_t outline) {
    RoundRect(x1, y1, x2, y2, cornerWidth, cornerHeight, g_DrawState.colour, g_DrawState.colour,
              outline == 1);
}

void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                             int32_t centreColour, int32_t edgeColour, uint8_t outline) {
    RoundRect(x1, y1, x2, y2, cornerWidth, cornerHeight, Prim_Pack(centreColour), Prim_Pack(edgeColour),
              outline == 1);
}
