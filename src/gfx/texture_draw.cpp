// The single-quad drawers of pages and entries; the tiled ones are texture_draw_tiled.cpp.
#include <cmath>

#include "gfx/texture_draw_internal.h"

TextureDrawHooks g_TextureDrawHooks = {};

using namespace texture_draw;

namespace {

void FixZeroTargetSize(TPageEntry* entry) {
    if (entry->targetWidth == 0) entry->targetWidth = 1;
    if (entry->targetHeight == 0) entry->targetHeight = 1;
}

// alpha x 255 as the top byte of four corner colours: truncated (page forms) or to the nearest
// (entry forms); the corner numbers in bits 0 and 16 while corner marking is on.
void CornerColours(const int32_t in[4], float alpha, bool nearest, uint32_t out[4]) {
    float scaled = alpha * 255.0f;
    if (!(scaled > 0.0f)) scaled = 0.0f; // NaN too
    if (scaled > 255.0f) scaled = 255.0f;
    const uint32_t a = nearest ? static_cast<uint32_t>(std::lround(scaled)) : static_cast<uint32_t>(scaled);
    for (int i = 0; i < 4; ++i) {
        uint32_t c = (static_cast<uint32_t>(in[i]) & 0xFFFFFFu) | a << 24;
        if (g_CornerIdMarking) {
            c &= ~0x10001u;
            if (i == 1 || i == 3) c |= 1u;
            if (i >= 2) c |= 0x10000u;
        }
        out[i] = c;
    }
}

// Cuts the part of a rectangle of the untrimmed frame that lies left of or above the stored part,
// moving the drawing position as the cut turns with the angle; left and top become offsets into
// the stored part.
void ClipToStored(const TPageEntry& e, float* left, float* top, float* width, float* height, float* x,
                  float* y, float xScale, float yScale, float angle) {
    const float cs = std::cos(angle), sn = std::sin(angle);
    if (*left < e.targetX) {
        const float d = float(e.targetX) - *left;
        *width -= d;
        *x += d * cs * xScale;
        *y -= d * sn * yScale;
        *left = 0.0f;
    } else {
        *left -= float(e.targetX);
    }
    if (*top < e.targetY) {
        const float d = float(e.targetY) - *top;
        *height -= d;
        *x += d * sn * xScale;
        *y += d * cs * yScale;
        *top = 0.0f;
    } else {
        *top -= float(e.targetY);
    }
}

} // namespace

bool GR_Texture_DrawEntry(TPageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                          float yScale, float angle, int32_t colour, float alpha) {
    const TexturePage* page = EntryPage(entry);
    if (!page) return false;
    uint32_t colours[4];
    QuadColours(colour, alpha, colours);
    FixZeroTargetSize(entry);
    const float left = (float(entry->targetX) - xOrigin) * xScale;
    const float top = (float(entry->targetY) - yOrigin) * yScale;
    const float right = left + float(entry->targetWidth) * xScale;
    const float bottom = top + float(entry->targetHeight) * yScale;
    const Corners c = Place(x, y, left, top, right, bottom, angle, kPartThreshold);
    const EntryUV uv = StoredUV(*page, *entry);
    WriteQuad(page->texture, c, uv.u0, uv.v0, uv.u1, uv.v1, colours);
    return true;
}

bool GR_Texture_DrawEntryPart(TPageEntry* entry, float left, float top, float width, float height, float x,
                              float y, float xScale, float yScale, float angle, int32_t colour, float alpha) {
    const TexturePage* page = EntryPage(entry);
    if (!page) return false;
    ClipToStored(*entry, &left, &top, &width, &height, &x, &y, xScale, yScale, angle);
    width = std::fmin(width, float(entry->targetWidth) - left);
    height = std::fmin(height, float(entry->targetHeight) - top);
    if (!(width > 0.0f) || !(height > 0.0f)) return true;
    uint32_t colours[4];
    QuadColours(colour, alpha, colours);
    // The stored part may be kept at another size than it is drawn.
    const float rx = float(entry->sourceWidth) / float(entry->targetWidth);
    const float ry = float(entry->sourceHeight) / float(entry->targetHeight);
    const float u0 = (float(entry->sourceX) + left * rx) * page->texelWidth;
    const float v0 = (float(entry->sourceY) + top * ry) * page->texelHeight;
    const float u1 = u0 + width * rx * page->texelWidth;
    const float v1 = v0 + height * ry * page->texelHeight;
    const Corners c = Place(x, y, 0.0f, 0.0f, width * xScale, height * yScale, angle, kPartThreshold);
    WriteQuad(page->texture, c, u0, v0, u1, v1, colours);
    return true;
}

bool GR_Texture_DrawEntryGeneral(TPageEntry* entry, float left, float top, float width, float height, float x,
                                 float y, float xScale, float yScale, float angle, int32_t colour1,
                                 int32_t colour2, int32_t colour3, int32_t colour4, float alpha) {
    const TexturePage* page = EntryPage(entry);
    if (!page) return false;
    ClipToStored(*entry, &left, &top, &width, &height, &x, &y, xScale, yScale, angle);
    width = std::fmin(width, float(entry->targetWidth));
    height = std::fmin(height, float(entry->targetHeight));
    const int32_t in[4] = {colour1, colour2, colour3, colour4};
    uint32_t colours[4];
    CornerColours(in, alpha, true, colours);
    const Corners c = Place(x, y, 0.0f, 0.0f, width * xScale, height * yScale, angle, kGeneralThreshold);
    const float flat[8] = {c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], c.x[3], c.y[3]};
    const float uv[4] = {(float(entry->sourceX) + left) * page->texelWidth,
                         (float(entry->sourceY) + top) * page->texelHeight,
                         (float(entry->sourceX) + left + width) * page->texelWidth,
                         (float(entry->sourceY) + top + height) * page->texelHeight};
    GR_Texture_EmitQuad(page->texture, flat, uv, colours);
    return true;
}

bool GR_Texture_DrawEntryCorners(TPageEntry* entry, float x1, float y1, float x2, float y2, float x3,
                                 float y3, float x4, float y4, int32_t colour, float alpha) {
    const TexturePage* page = EntryPage(entry);
    if (!page) return false;
    uint32_t colours[4];
    QuadColours(colour, alpha, colours);
    const Corners c = {{x1, x2, x3, x4}, {y1, y2, y3, y4}};
    const EntryUV uv = StoredUV(*page, *entry);
    WriteQuad(page->texture, c, uv.u0, uv.v0, uv.u1, uv.v1, colours);
    return true;
}

bool GR_Texture_DrawEntrySimple(TPageEntry* entry, float x, float y) {
    const TexturePage* page = EntryPage(entry);
    if (!page) return false;
    FixZeroTargetSize(entry);
    uint32_t colours[4];
    QuadColours(0xFFFFFF, DrawAlpha(), colours);
    const float left = x + float(entry->targetX), top = y + float(entry->targetY);
    const Corners c = Place(0.0f, 0.0f, left, top, left + float(entry->targetWidth),
                            top + float(entry->targetHeight), 0.0f, kPartThreshold);
    const EntryUV uv = StoredUV(*page, *entry);
    WriteQuad(page->texture, c, uv.u0, uv.v0, uv.u1, uv.v1, colours);
    return true;
}

bool GR_Texture_Draw(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale,
                     float yScale, float angle, int32_t colour, float alpha) {
    TexturePage* page = LoadedPage(index);
    if (!page) return false;
    if (page->width == 0 || page->height == 0) {
        page->width = page->height = 8;
        page->textureWidth = page->textureHeight = 8;
        page->texelWidth = page->texelHeight = 0.125f;
    }
    uint32_t colours[4];
    QuadColours(colour, alpha, colours);
    const float left = -xOrigin * xScale, top = -yOrigin * yScale;
    const float right = left + float(page->width) * xScale;
    const float bottom = top + float(page->height) * yScale;
    const Corners c = Place(x, y, left, top, right, bottom, angle, kPartThreshold);
    WriteQuad(page->texture, c, 0.0f, 0.0f, float(page->width) * page->texelWidth,
              float(page->height) * page->texelHeight, colours);
    return true;
}

bool GR_Texture_DrawPart(int32_t index, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, int32_t colour, float alpha) {
    const TexturePage* page = LoadedPage(index);
    if (!page) return false;
    uint32_t colours[4];
    QuadColours(colour, alpha, colours);
    const Corners c = Place(x, y, 0.0f, 0.0f, width * xScale, height * yScale, angle, kPartThreshold);
    WriteQuad(page->texture, c, left * page->texelWidth, top * page->texelHeight,
              (left + width) * page->texelWidth, (top + height) * page->texelHeight, colours);
    return true;
}

bool GR_Texture_DrawGeneral(int32_t index, float left, float top, float width, float height, float x, float y,
                            float xScale, float yScale, float angle, int32_t colour1, int32_t colour2,
                            int32_t colour3, int32_t colour4, float alpha) {
    const TexturePage* page = LoadedPage(index);
    if (!page) return false;
    const int32_t in[4] = {colour1, colour2, colour3, colour4};
    uint32_t colours[4];
    CornerColours(in, alpha, false, colours);
    const Corners c = Place(x, y, 0.0f, 0.0f, width * xScale, height * yScale, angle, kGeneralThreshold);
    WriteQuad(page->texture, c, left * page->texelWidth, top * page->texelHeight,
              (left + width) * page->texelWidth, (top + height) * page->texelHeight, colours);
    return true;
}

bool GR_Texture_DrawSimple(int32_t index, float x, float y) {
    const TexturePage* page = LoadedPage(index);
    if (!page) return false;
    uint32_t colours[4];
    QuadColours(0xFFFFFF, DrawAlpha(), colours);
    const Corners c = Place(x, y, 0.0f, 0.0f, float(page->width), float(page->height), 0.0f, kPartThreshold);
    WriteQuad(page->texture, c, 0.0f, 0.0f, float(page->width) * page->texelWidth,
              float(page->height) * page->texelHeight, colours);
    return true;
}

void GR_Texture_EmitQuad(GRTexture* texture, const float corners[8], const float uv[4],
                         const uint32_t colours[4]) {
    const Corners c = {{corners[0], corners[2], corners[4], corners[6]},
                       {corners[1], corners[3], corners[5], corners[7]}};
    WriteQuad(texture, c, uv[0], uv[1], uv[2], uv[3], colours);
}
