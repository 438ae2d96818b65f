// Nine-slice drawing: the all-stretch layout is written directly as 9 cells of 54 vertices at every
// call; tiled layouts build a triangle mesh once per target size, frame and sprite and re-submit it.
#include "gfx/nine_slice.h"

#include <algorithm>
#include <cmath>

#include "gfx/sprite.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "gfx/vertex_builder.h"

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr int kMaxRunTriangles = 16384 / 3; // the largest batch, in whole triangles

// The batch's textured vertex.
struct Vertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(Vertex) == 24);

float Sign(float v) {
    return v < 0.0f ? -1.0f : 1.0f;
}

uint32_t VertexColour(int32_t colour, float alpha) {
    const float a = alpha * 255.0f;
    const int32_t byte = a != a ? 0 : static_cast<int32_t>(std::clamp(a, 0.0f, 255.0f));
    return (uint32_t(byte) << 24) | (uint32_t(colour) & 0xFFFFFFu);
}

// The frame's page and the rectangle of the frame it really holds.
struct FrameSource {
    const TexturePage* page = nullptr;
    float targetX = 0, targetY = 0, cropWidth = 0, cropHeight = 0, sourceX = 0, sourceY = 0, rx = 1, ry = 1;

    // Texture coordinates of a frame point.
    float U(float sx) const { return (rx * sourceX + (sx - targetX)) * page->texelWidth / rx; }
    float V(float sy) const { return (ry * sourceY + (sy - targetY)) * page->texelHeight / ry; }
};

int32_t ReducedFrame(int32_t frame, int32_t count) {
    const int32_t f = frame % count;
    return f < 0 ? f + count : f;
}

// -> false when nothing can be drawn (no entry, no page, page unavailable).
bool FindSource(const CSprite& s, int32_t frame, FrameSource* out) {
    int32_t pageIndex;
    if (!s.frames.empty()) {
        const TPageEntry* e = size_t(frame) < s.frames.size() ? s.frames[size_t(frame)] : nullptr;
        if (!e || e->sourceWidth == 0 || e->sourceHeight == 0) return false;
        pageIndex = e->page;
        out->targetX = e->targetX, out->targetY = e->targetY;
        out->cropWidth = e->targetWidth, out->cropHeight = e->targetHeight;
        out->sourceX = e->sourceX, out->sourceY = e->sourceY;
        out->rx = float(e->targetWidth) / float(e->sourceWidth);
        out->ry = float(e->targetHeight) / float(e->sourceHeight);
        if (!(out->rx > 0.0f) || !(out->ry > 0.0f)) return false;
    } else {
        pageIndex = size_t(frame) < s.textureIds.size() ? s.textureIds[size_t(frame)] : -1;
        out->cropWidth = float(s.width), out->cropHeight = float(s.height);
    }
    if (pageIndex < 0) return false;
    out->page = TexturePage_Get(pageIndex);
    return out->page && out->page->texture;
}

// Column (or row) layout of one axis: source and target edges.
struct Axis {
    float s[4], d[4];
    float scale; // of the middle
};
Axis Layout(float size, float first, float last, float target) {
    float f = first, l = last, scale;
    if (first > target) {
        f = target, l = 0, scale = 0;
    } else if (first + last > target) {
        l = target - first, scale = 0;
    } else {
        // A middle of no source width cannot grow (it would divide by nothing).
        const float middle = size - first - last;
        scale = middle > 0.0f ? (target - first - last) / middle : 0.0f;
    }
    const float middle = size - first - last;
    Axis a;
    a.scale = scale;
    a.s[0] = 0, a.s[1] = f, a.s[2] = f + middle, a.s[3] = a.s[2] + l;
    a.d[0] = 0, a.d[1] = f, a.d[2] = f + middle * scale, a.d[3] = a.d[2] + l;
    return a;
}

// Tile mode of region (column, row); corners stretch.
int32_t RegionMode(const CNineSliceData& n, int c, int r) {
    if (c == 1 && r == 1) return n.tileModes[NINESLICE_CENTRE];
    if (r == 1) return c == 0 ? n.tileModes[NINESLICE_LEFT] : n.tileModes[NINESLICE_RIGHT];
    if (c == 1) return r == 0 ? n.tileModes[NINESLICE_TOP] : n.tileModes[NINESLICE_BOTTOM];
    return NINESLICE_STRETCH;
}

// Tile copies over a target extent: ceil(extent / tile), converted with saturation (2^24 copies
// is already far beyond any screen).
int64_t Copies(float extent, float tile) {
    const float n = std::ceil(extent / tile);
    return n > 0.0f ? static_cast<int64_t>(std::min(n, 16777216.0f)) : 0;
}

bool Drawable(const CSprite& s) {
    return s.type == SPRITE_TYPE_BITMAP && s.frameCount > 0 && s.width > 0 && s.height > 0;
}

} // namespace

void CNineSliceData::Draw(float x, float y, float targetWidth, float targetHeight, float angle,
                          int32_t colour, float alpha, int32_t frame, const CSprite& sprite,
                          bool ignoreOrigin) {
    if (!Drawable(sprite) || !std::isfinite(targetWidth) || !std::isfinite(targetHeight)) return;
    frame = ReducedFrame(frame, sprite.frameCount);
    bool tiled = false;
    for (int32_t mode : tileModes) tiled |= mode != NINESLICE_STRETCH;
    if (tiled) {
        if (meshDirty || meshWidth != targetWidth || meshHeight != targetHeight || meshFrame != frame ||
            meshSpriteIndex != sprite.index)
            BuildMesh(targetWidth, targetHeight, frame, sprite);
        DrawMesh(x, y, angle, colour, alpha, sprite, ignoreOrigin);
        return;
    }
    FrameSource src;
    if (!FindSource(sprite, frame, &src)) return;
    const float W = float(sprite.width), H = float(sprite.height);
    const float tw = std::fabs(targetWidth), th = std::fabs(targetHeight);
    Axis ax = Layout(W, float(left), float(right), tw);
    Axis ay = Layout(H, float(top), float(bottom), th);
    // Only the stored rectangle has pixels: the source edges are clamped into it.
    auto clamp = [](float* s, float from, float extent, float size) {
        for (int i = 0; i < 4; ++i) {
            if (from > 0.0f && s[i] < from) s[i] = from;
            if (from + extent < size && s[i] > from + extent) s[i] = from + extent;
        }
    };
    clamp(ax.s, src.targetX, src.cropWidth, W);
    clamp(ay.s, src.targetY, src.cropHeight, H);
    const float signX = Sign(targetWidth), signY = Sign(targetHeight);
    float px[4], py[4], u[4], v[4];
    px[0] = ax.s[0], px[1] = ax.s[1], px[2] = px[1] + (ax.s[2] - ax.s[1]) * ax.scale,
    px[3] = px[2] + (ax.s[3] - ax.s[2]);
    py[0] = ay.s[0], py[1] = ay.s[1], py[2] = py[1] + (ay.s[2] - ay.s[1]) * ay.scale,
    py[3] = py[2] + (ay.s[3] - ay.s[2]);
    for (int i = 0; i < 4; ++i) {
        px[i] *= signX, py[i] *= signY;
        u[i] = src.U(ax.s[i]), v[i] = src.V(ay.s[i]);
    }
    const float ox = ignoreOrigin ? 0.0f : tw / W * float(sprite.xOrigin) * signX;
    const float oy = ignoreOrigin ? 0.0f : th / H * float(sprite.yOrigin) * signY;
    float gx[4][4], gy[4][4]; // [row][column]
    const float a = angle * kDegreesToRadians;
    const float cs = std::cos(a), sn = std::sin(a);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            if (angle != 0.0f) {
                const float lx = px[i] - ox, ly = py[j] - oy;
                gx[j][i] = lx * cs + ly * sn + x;
                gy[j][i] = -lx * sn + ly * cs + y;
            } else {
                gx[j][i] = px[i] + x - ox;
                gy[j][i] = py[j] + y - oy;
            }
        }
    }
    auto* out =
        static_cast<Vertex*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, src.page->texture, 24, 54));
    if (!out) return;
    const float z = GetCurrentDrawDepth();
    const uint32_t c = VertexColour(colour, alpha);
    // Corner k of a cell: 0 (i, j), 1 (i+1, j), 2 (i, j+1), 3 (i+1, j+1); one mirrored axis swaps
    // the order so that the winding stays the same.
    static constexpr int kSame[6] = {0, 1, 2, 2, 1, 3};
    static constexpr int kMirrored[6] = {2, 1, 0, 3, 1, 2};
    const int* order = (signX < 0) != (signY < 0) ? kMirrored : kSame;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 6; ++k) {
                const int ci = i + (order[k] & 1), cj = j + (order[k] >> 1);
                *out++ = {u[ci], v[cj], c, gx[cj][ci], gy[cj][ci], z};
            }
        }
    }
}

void CNineSliceData::AppendVertex(float x, float y, float u, float v) {
    meshPositions.push_back(x), meshPositions.push_back(y);
    meshUVs.push_back(u), meshUVs.push_back(v);
    ++meshCount;
}

void CNineSliceData::BuildMesh(float targetWidth, float targetHeight, int32_t frame, const CSprite& sprite) {
    meshWidth = targetWidth, meshHeight = targetHeight;
    meshFrame = frame, meshSpriteIndex = sprite.index;
    meshCount = 0;
    meshPositions.clear(), meshUVs.clear();
    meshDirty = false;
    const float W = float(sprite.width), H = float(sprite.height);
    const float tw = std::fabs(targetWidth), th = std::fabs(targetHeight);
    const float signX = Sign(targetWidth), signY = Sign(targetHeight);
    meshXOrigin = tw / W * float(sprite.xOrigin) * signX;
    meshYOrigin = th / H * float(sprite.yOrigin) * signY;
    FrameSource src;
    if (!FindSource(sprite, frame, &src)) return;
    const Axis ax = Layout(W, float(left), float(right), tw);
    const Axis ay = Layout(H, float(top), float(bottom), th);
    const bool mirrored = (signX < 0) != (signY < 0);
    auto quad = [&](float x0, float y0, float x1, float y1, float uL, float vT, float uR, float vB) {
        x0 *= signX, x1 *= signX, y0 *= signY, y1 *= signY;
        if (!mirrored) {
            AppendVertex(x0, y0, uL, vT), AppendVertex(x1, y0, uR, vT), AppendVertex(x0, y1, uL, vB);
            AppendVertex(x0, y1, uL, vB), AppendVertex(x1, y0, uR, vT), AppendVertex(x1, y1, uR, vB);
        } else {
            AppendVertex(x0, y1, uL, vB), AppendVertex(x1, y0, uR, vT), AppendVertex(x0, y0, uL, vT);
            AppendVertex(x1, y1, uR, vB), AppendVertex(x1, y0, uR, vT), AppendVertex(x0, y1, uL, vB);
        }
    };
    const float storedRight = src.targetX + src.cropWidth, storedBottom = src.targetY + src.cropHeight;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int32_t mode = RegionMode(*this, c, r);
            const float s0 = ax.s[c], s1 = ax.s[c + 1], t0 = ay.s[r], t1 = ay.s[r + 1];
            const float d0 = ax.d[c], d1 = ax.d[c + 1], e0 = ay.d[r], e1 = ay.d[r + 1];
            if (mode == NINESLICE_HIDE || !(s1 > s0) || !(t1 > t0)) continue;
            if (s1 < src.targetX || t1 < src.targetY) continue;
            if (mode == NINESLICE_STRETCH || mode < 0 || mode > NINESLICE_HIDE) {
                const float a0 = std::max(s0, src.targetX), a1 = std::min(s1, storedRight);
                const float b0 = std::max(t0, src.targetY), b1 = std::min(t1, storedBottom);
                if (!(a1 > a0) || !(b1 > b0)) continue;
                const float kx = (d1 - d0) / (s1 - s0), ky = (e1 - e0) / (t1 - t0);
                quad(d0 + (a0 - s0) * kx, e0 + (b0 - t0) * ky, d0 + (a1 - s0) * kx, e0 + (b1 - t0) * ky,
                     src.U(a0), src.V(b0), src.U(a1), src.V(b1));
                continue;
            }
            const float sw = s1 - s0, sh = t1 - t0;
            int64_t across = 1, down = 1;
            if (mode != NINESLICE_BLANK_REPEAT) {
                across = Copies(d1 - d0, sw);
                down = Copies(e1 - e0, sh);
            }
            // The tile clipped to the stored rectangle, as offsets inside the tile.
            const float a0 = std::max(s0, src.targetX) - s0, a1 = std::min(s1, storedRight) - s0;
            const float b0 = std::max(t0, src.targetY) - t0, b1 = std::min(t1, storedBottom) - t0;
            if (!(a1 > a0) || !(b1 > b0)) continue;
            for (int64_t j = 0; j < down; ++j) {
                const bool flipY = mode == NINESLICE_MIRROR && (j & 1);
                const float y0 = e0 + float(j) * sh + (flipY ? sh - b1 : b0);
                float y1 = e0 + float(j) * sh + (flipY ? sh - b0 : b1);
                if (y0 >= e1) continue;
                float vT = src.V(t0 + (flipY ? b1 : b0)), vB = src.V(t0 + (flipY ? b0 : b1));
                if (y1 > e1) {
                    vB = vT + (e1 - y0) / (y1 - y0) * (vB - vT);
                    y1 = e1;
                }
                for (int64_t i = 0; i < across; ++i) {
                    const bool flipX = mode == NINESLICE_MIRROR && (i & 1);
                    const float x0 = d0 + float(i) * sw + (flipX ? sw - a1 : a0);
                    float x1 = d0 + float(i) * sw + (flipX ? sw - a0 : a1);
                    if (x0 >= d1) continue;
                    float uL = src.U(s0 + (flipX ? a1 : a0)), uR = src.U(s0 + (flipX ? a0 : a1));
                    if (x1 > d1) {
                        uR = uL + (d1 - x0) / (x1 - x0) * (uR - uL);
                        x1 = d1;
                    }
                    quad(x0, y0, x1, y1, uL, vT, uR, vB);
                }
            }
        }
    }
}

void CNineSliceData::DrawMesh(float x, float y, float angle, int32_t colour, float alpha,
                              const CSprite& sprite, bool ignoreOrigin) {
    FrameSource src;
    if (meshCount == 0 || !FindSource(sprite, meshFrame, &src)) return;
    const uint32_t c = VertexColour(colour, alpha);
    const float ox = ignoreOrigin ? 0.0f : meshXOrigin, oy = ignoreOrigin ? 0.0f : meshYOrigin;
    const bool turned = angle != 0.0f;
    const float a = angle * kDegreesToRadians;
    const float cs = std::cos(a), sn = std::sin(a);
    if (!turned) x -= ox, y -= oy;
    const float z = GetCurrentDrawDepth();
    for (int32_t first = 0; first < meshCount; first += 3 * kMaxRunTriangles) {
        const int32_t n = std::min(meshCount - first, 3 * kMaxRunTriangles);
        auto* out =
            static_cast<Vertex*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, src.page->texture, 24, n));
        if (!out) return;
        for (int32_t k = first; k < first + n; ++k) {
            float px = meshPositions[2 * size_t(k)], py = meshPositions[2 * size_t(k) + 1];
            if (turned) {
                const float lx = px - ox, ly = py - oy;
                px = lx * cs + ly * sn + x;
                py = -lx * sn + ly * cs + y;
            } else {
                px += x, py += y;
            }
            *out++ = {meshUVs[2 * size_t(k)], meshUVs[2 * size_t(k) + 1], c, px, py, z};
        }
    }
}
