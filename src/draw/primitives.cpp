// Points, lines, wide lines, rectangles, triangles, arrows and buttons.
#include "draw/primitives.h"

#include <cmath>
#include <utility>

#include "draw/draw_entries.h"
#include "draw/primitive_vertices.h"

namespace {

void Line(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2) {
    const DrawState& s = g_DrawState;
    PrimVertex16* v = Prim_Alloc16(PRIM_LINELIST, 2);
    const float z = GetCurrentDrawDepth();
    Prim_Set(v[0], x1 + s.offsetX, y1 + s.offsetY, z, colour1);
    Prim_Set(v[1], x2 + s.offsetX, y2 + s.offsetY, z, colour2);
}

void Point(float x, float y, uint32_t colour) {
    PrimVertex16* v = Prim_Alloc16(PRIM_POINTLIST, 1);
    Prim_Set(v[0], x + g_DrawState.offsetX, y + g_DrawState.offsetY, GetCurrentDrawDepth(), colour);
}

void LineWidth(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) return;
    const DrawState& s = g_DrawState;
    x1 += s.offsetX, y1 += s.offsetY, x2 += s.offsetX, y2 += s.offsetY;
    const float half = width / 2.0f;
    const float px = dx * half / length, py = dy * half / length;
    PrimVertex16* v = Prim_Alloc16(PRIM_TRIANGLELIST, 6);
    const float z = GetCurrentDrawDepth();
    Prim_Set(v[0], x1 - py, y1 + px, z, colour1); // A
    Prim_Set(v[1], x2 - py, y2 + px, z, colour2); // B
    Prim_Set(v[2], x2 + py, y2 - px, z, colour2); // C
    v[3] = v[2];
    Prim_Set(v[4], x1 + py, y1 - px, z, colour1); // D
    v[5] = v[0];
}

// colours: top-left, top-right, bottom-right, bottom-left, packed.
void Rectangle(float x1, float y1, float x2, float y2, const uint32_t (&colours)[4], bool outline) {
    const DrawState& s = g_DrawState;
    x2 += s.offsetX, y2 += s.offsetY; // the far corner only
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x2 == std::floor(x2)) x2 += 0.01f * s.offsetX;
    if (y2 == std::floor(y2)) y2 += 0.01f * s.offsetY;
    const float z = GetCurrentDrawDepth();
    if (!outline) {
        PrimVertex24* v = Prim_Alloc24(PRIM_TRIANGLELIST, 6);
        Prim_Set(v[0], x1, y1, z, colours[0]);
        Prim_Set(v[1], x2, y1, z, colours[1]);
        Prim_Set(v[2], x2, y2, z, colours[2]);
        v[3] = v[2];
        Prim_Set(v[4], x1, y2, z, colours[3]);
        v[5] = v[0];
        return;
    }
    PrimVertex24* strip = Prim_Alloc24(PRIM_LINESTRIP, 5);
    Prim_Set(strip[0], x1, y1, z, colours[0]);
    Prim_Set(strip[1], x2, y1, z, colours[1]);
    Prim_Set(strip[2], x2, y2, z, colours[2]);
    Prim_Set(strip[3], x1, y2, z, colours[3]);
    strip[4] = strip[0];
    // The corners once each: a line strip may leave a corner pixel out.
    PrimVertex24* points = Prim_Alloc24(PRIM_POINTLIST, 4);
    Prim_Set(points[0], x1, y1, z, colours[0]);
    Prim_Set(points[1], x2, y1, z, colours[1]);
    Prim_Set(points[2], x2, y2, z, colours[2]);
    Prim_Set(points[3], x1, y2, z, colours[3]);
}

void Triangle(const float (&x)[3], const float (&y)[3], const uint32_t (&colours)[3], bool outline) {
    const DrawState& s = g_DrawState;
    const float z = GetCurrentDrawDepth();
    const int count = outline ? 4 : 3;
    PrimVertex24* v = Prim_Alloc24(outline ? PRIM_LINESTRIP : PRIM_TRIANGLELIST, count);
    for (int i = 0; i < count; ++i)
        Prim_Set(v[i], x[i % 3] + s.offsetX, y[i % 3] + s.offsetY, z, colours[i % 3]);
}

} // namespace

void GR_Draw_Point(float x, float y) {
    Point(x, y, g_DrawState.colour);
}

void DrawPointColour(float x, float y, int32_t colour) {
    Point(x, y, Prim_Pack(colour));
}

void GR_Draw_Line(float x1, float y1, float x2, float y2) {
    Line(x1, y1, x2, y2, g_DrawState.colour, g_DrawState.colour);
}

void GR_Draw_LineColour(float x1, float y1, float x2, float y2, int32_t colour1, int32_t colour2) {
    Line(x1, y1, x2, y2, Prim_Pack(colour1), Prim_Pack(colour2));
}

void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width) {
    LineWidth(x1, y1, x2, y2, width, g_DrawState.colour, g_DrawState.colour);
}

void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, int32_t colour1,
                             int32_t colour2) {
    LineWidth(x1, y1, x2, y2, width, Prim_Pack(colour1), Prim_Pack(colour2));
}

void DrawRectangle(float x1, float y1, float x2, float y2, uint8_t outline) {
    const uint32_t c = g_DrawState.colour;
    Rectangle(x1, y1, x2, y2, {c, c, c, c}, outline == 1);
}

void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, int32_t colour1, int32_t colour2,
                             int32_t colour3, int32_t colour4, uint8_t outline) {
    Rectangle(x1, y1, x2, y2,
              {Prim_Pack(colour1), Prim_Pack(colour2), Prim_Pack(colour3), Prim_Pack(colour4)}, outline == 1);
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint8_t outline) {
    const uint32_t c = g_DrawState.colour;
    Triangle({x1, x2, x3}, {y1, y2, y3}, {c, c, c}, outline == 1);
}

void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, int32_t colour1,
                            int32_t colour2, int32_t colour3, uint8_t outline) {
    Triangle({x1, x2, x3}, {y1, y2, y3}, {Prim_Pack(colour1), Prim_Pack(colour2), Prim_Pack(colour3)},
             outline == 1);
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) return;
    const float s = std::fmin(length, size);
    const float hx = dx * s / length, hy = dy * s / length;
    const uint32_t c = g_DrawState.colour;
    Line(x1, y1, x2, y2, c, c);
    const float ox = g_DrawState.offsetX, oy = g_DrawState.offsetY;
    const float z = GetCurrentDrawDepth();
    PrimVertex24* v = Prim_Alloc24(PRIM_TRIANGLELIST, 3);
    Prim_Set(v[0], x2 - hx - hy / 3.0f + ox, y2 - hy + hx / 3.0f + oy, z, c);
    Prim_Set(v[1], x2 + ox, y2 + oy, z, c);
    Prim_Set(v[2], x2 - hx + hy / 3.0f + ox, y2 - hy - hx / 3.0f + oy, z, c);
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, uint8_t up) {
    int32_t light = 0xFFFFFF, dark = 0x808080;
    if (up != 1) std::swap(light, dark);
    GR_Draw_TriangleColour(x1, y1, x2, y1, x1, y2, light, light, light, 0);
    GR_Draw_TriangleColour(x1, y2, x2, y1, x2, y2, dark, dark, dark, 0);
    const auto face = static_cast<int32_t>(g_DrawState.colour);
    GR_Draw_RectangleColour(x1 + 2, y1 + 2, x2 - 2, y2 - 2, face, face, face, face, 0);
}
