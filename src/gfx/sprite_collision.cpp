// Precise collision tests over the sprite's collision masks: room positions are sampled inside the
// region where the shapes can overlap and mapped into sprite-local pixels (undoing position,
// rotation and scale), where PointInMask decides (nine-slice sprites through their regions at the
// instance's scale).
//
// Two generations of the instance tests live here: the compatibility ones sample integer pixel
// positions of rounded positions, the current ones pixel centres at unrounded positions. Sample
// bounds are converted to integers with saturation, so huge or NaN coordinates sample nothing.
#include <algorithm>
#include <cmath>

#include "gfx/nine_slice.h"
#include "gfx/sprite.h"
#include "runtime/operators.h"

namespace {

constexpr float kPi = 3.1415927f;

float Epsilon() {
    return static_cast<float>(g_MathEpsilon);
}

// (int)v for a sample bound, saturated (NaN gives 0; the tests refuse NaN bounds first).
int64_t SatInt(float v) {
    if (v != v) return 0;
    if (!(v > -2147483648.0f)) return -2147483648LL;
    if (v >= 2147483647.0f) return 2147483647LL;
    return static_cast<int64_t>(v);
}
// floor and ceiling as int(v + 32768) - 32768 and 32768 - int(32768 - v).
int64_t FloorRoom(float v) {
    return SatInt(v + 32768.0f) - 32768;
}
int64_t CeilRoom(float v) {
    return 32768 - SatInt(32768.0f - v);
}

// Room point to sprite-local pixel for one instance: s = sin(-angle), c = cos(-angle).
struct LocalMap {
    float x, y, xscale, yscale, xorigin, yorigin, s = 0, c = 1;
    bool rotated;

    LocalMap(const CSprite& sprite, float refX, float refY, float xs, float ys, float angle, bool rotate)
        : x(refX), y(refY), xscale(xs), yscale(ys), xorigin(static_cast<float>(sprite.xOrigin)),
          yorigin(static_cast<float>(sprite.yOrigin)), rotated(rotate) {
        if (rotate) {
            const float a = -angle * kPi / 180.0f;
            s = std::sin(a);
            c = std::cos(a);
        }
    }
    float LocalX(float px) const { return (px - x) / xscale + xorigin; } // unrotated
    float LocalY(float py) const { return (py - y) / yscale + yorigin; }
    void Map(float px, float py, float* lx, float* ly) const {
        if (!rotated) {
            *lx = LocalX(px);
            *ly = LocalY(py);
            return;
        }
        const float dx = px - x, dy = py - y;
        *lx = (dx * c + dy * s) / xscale + xorigin;
        *ly = (dy * c - dx * s) / yscale + yorigin;
    }
};

// The local range a sample must fall in: the box, or the whole frame for an enabled nine-slice.
struct LocalRange {
    float left, top, right, bottom; // right and bottom exclusive
    explicit LocalRange(const CSprite& s) {
        if (s.nineSlice && s.nineSlice->enabled) {
            left = top = 0;
            right = float(s.width), bottom = float(s.height);
        } else {
            left = s.bboxLeft, top = s.bboxTop, right = s.bboxRight + 1, bottom = s.bboxBottom + 1;
        }
    }
    bool InX(float lx) const { return lx >= left && lx < right; }
    bool InY(float ly) const { return ly >= top && ly < bottom; }
};

bool InFrame(const CSprite& s, float lx, float ly) {
    return lx >= 0 && lx < float(s.width) && ly >= 0 && ly < float(s.height);
}

// No NaN among the box's values: such a box samples nothing.
bool Sane(const SpriteBox& b) {
    return b.left == b.left && b.top == b.top && b.right == b.right && b.bottom == b.bottom;
}

bool ScalesUsable(float xs, float ys) {
    return xs != 0 && ys != 0 && std::isfinite(xs) && std::isfinite(ys);
}

} // namespace

bool CSprite::PointInMask(int32_t frame, float lx, float ly, float xscale, float yscale, bool floor) const {
    return PointInMask(lx, ly, GetMask(frame), xscale, yscale, floor);
}

bool CSprite::PreciseCollisionPoint(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                                    float px, float py) const {
    if (frameCount == 0 || !ScalesUsable(xscale, yscale)) return false;
    LocalMap map(*this, x, y, xscale, yscale, angle, std::fabs(angle) >= 0.0001f);
    float lx, ly;
    map.Map(px, py, &lx, &ly);
    return PointInMask(frame, lx, ly, xscale, yscale, true);
}

bool CSprite::PreciseCollisionPointCompat(int32_t frame, int32_t x, int32_t y, float xscale, float yscale,
                                          float angle, int32_t px, int32_t py) const {
    if (frameCount == 0 || !ScalesUsable(xscale, yscale)) return false;
    LocalMap map(*this, float(x) - 0.5f, float(y) - 0.5f, xscale, yscale, angle, std::fabs(angle) >= 0.0001f);
    float lx, ly;
    map.Map(float(px), float(py), &lx, &ly);
    return PointInMask(frame, lx, ly, xscale, yscale, true);
}

bool CSprite::PreciseCollisionRectangle(int32_t frame, const SpriteBox& box, float x, float y, float xscale,
                                        float yscale, float angle, const SpriteBox& rect) const {
    if (!GetMask(frame)) return true;
    if (frameCount == 0 || !ScalesUsable(xscale, yscale) || !Sane(box) || !Sane(rect)) return false;
    const LocalMap map(*this, x, y, xscale, yscale, angle, std::fabs(angle) > Epsilon());
    const LocalRange range(*this);
    const int64_t x0 = FloorRoom(std::max(box.left, rect.left)),
                  x1 = CeilRoom(std::min(box.right, rect.right));
    const int64_t y0 = FloorRoom(std::max(box.top, rect.top)),
                  y1 = CeilRoom(std::min(box.bottom, rect.bottom));
    for (int64_t i = x0; float(i) + 0.5f < float(x1); ++i) {
        const float sx = float(i) + 0.5f;
        if (sx < rect.left || sx > rect.right) continue;
        const float columnX = map.LocalX(sx);
        if (!map.rotated && !range.InX(columnX)) continue;
        for (int64_t j = y0; float(j) + 0.5f < float(y1); ++j) {
            const float sy = float(j) + 0.5f;
            float lx = columnX, ly;
            if (map.rotated) {
                map.Map(sx, sy, &lx, &ly);
                if (!range.InX(lx)) continue;
            } else {
                ly = map.LocalY(sy);
            }
            if (!range.InY(ly)) continue;
            if (PointInMask(frame, lx, ly, xscale, yscale, false) && sy >= rect.top && sy <= rect.bottom)
                return true;
        }
    }
    return false;
}

bool CSprite::PreciseCollisionRectangleCompat(int32_t frame, const SpriteBox& box, int32_t x, int32_t y,
                                              float xscale, float yscale, float angle,
                                              const SpriteBox& rect) const {
    if (!GetMask(frame)) return true;
    if (frameCount == 0 || !ScalesUsable(xscale, yscale) || !Sane(box) || !Sane(rect)) return false;
    const bool plain = xscale == 1 && yscale == 1 && std::fabs(angle) < 0.0001f;
    const LocalMap map(*this, float(x) - 0.5f, float(y) - 0.5f, xscale, yscale, angle, true);
    const int64_t i0 = SatInt(std::max(box.left, rect.left)), i1 = SatInt(std::min(box.right, rect.right));
    const int64_t j0 = SatInt(std::max(box.top, rect.top)), j1 = SatInt(std::min(box.bottom, rect.bottom));
    for (int64_t i = i0; i <= i1; ++i) {
        for (int64_t j = j0; j <= j1; ++j) {
            if (plain) {
                if (PointInMask(frame, float(i - x) + 0.5f + float(xOrigin),
                                float(j - y) + 0.5f + float(yOrigin), 1.0f, 1.0f, false))
                    return true;
            } else {
                float lx, ly;
                map.Map(float(i), float(j), &lx, &ly);
                if (PointInMask(frame, lx, ly, xscale, yscale, true)) return true;
            }
        }
    }
    return false;
}

bool CSprite::PreciseCollisionEllipse(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xscale,
                                      float yscale, float angle, const SpriteBox& ellipse) const {
    if (!GetMask(frame)) return true;
    if (frameCount == 0 || !ScalesUsable(xscale, yscale) || !Sane(box) || !Sane(ellipse)) return false;
    const float cx = (ellipse.left + ellipse.right) / 2, rx = (ellipse.right - ellipse.left) / 2;
    const float cy = (ellipse.top + ellipse.bottom) / 2, ry = (ellipse.bottom - ellipse.top) / 2;
    // An ellipse of no width or height is the rectangle it spans (its inside test would divide by 0).
    if (!(rx > 0 && ry > 0))
        return PreciseCollisionRectangleCompat(frame, box, x, y, xscale, yscale, angle, ellipse);
    const bool plain = xscale == 1 && yscale == 1 && std::fabs(angle) < 0.0001f;
    const LocalMap map(*this, float(x) - 0.5f, float(y) - 0.5f, xscale, yscale, angle, true);
    const int64_t i0 = SatInt(std::max(box.left, ellipse.left)),
                  i1 = SatInt(std::min(box.right, ellipse.right));
    const int64_t j0 = SatInt(std::max(box.top, ellipse.top)),
                  j1 = SatInt(std::min(box.bottom, ellipse.bottom));
    for (int64_t i = i0; i <= i1; ++i) {
        for (int64_t j = j0; j <= j1; ++j) {
            const float ex = (float(i) - cx) / rx, ey = (float(j) - cy) / ry;
            if (ex * ex + ey * ey > 1) continue;
            if (plain) {
                if (PointInMask(frame, float(xOrigin + i - x), float(yOrigin + j - y), 1.0f, 1.0f, false))
                    return true;
            } else {
                float lx, ly;
                map.Map(float(i), float(j), &lx, &ly);
                if (PointInMask(frame, lx, ly, xscale, yscale, true)) return true;
            }
        }
    }
    return false;
}

bool CSprite::PreciseCollisionLine(int32_t frame, const SpriteBox& box, float x, float y, float xscale,
                                   float yscale, float angle, float x1, float y1, float x2, float y2) const {
    if (!GetMask(frame)) return true;
    if (frameCount == 0 || !ScalesUsable(xscale, yscale)) return false;
    if (x1 == x2 && y1 == y2)
        return PreciseCollisionPoint(frame, std::trunc(x), std::trunc(y), xscale, yscale, angle, x1, y1);
    if (!Sane(box) || !Sane(SpriteBox{x1, y1, x2, y2})) return false;
    const LocalMap map(*this, x, y, xscale, yscale, angle, true);
    float lx, ly;
    if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) {
        if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
        const float slope = (y2 - y1) / (x2 - x1);
        const float from = std::max(box.left, x1), to = std::min(box.right, x2);
        // Steps of one pixel in single precision: counted, so a walk past 2^24 still ends.
        const int64_t steps = SatInt(to - from);
        for (int64_t k = 0; k <= steps; ++k) {
            const float sx = from + float(k);
            map.Map(sx, (sx - x1) * slope + y1, &lx, &ly);
            if (PointInMask(frame, lx, ly, xscale, yscale, true)) return true;
        }
    } else {
        if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
        const float slope = (x2 - x1) / (y2 - y1);
        const float from = std::max(box.top, y1), to = std::min(box.bottom, y2);
        const int64_t steps = SatInt(to - from);
        for (int64_t k = 0; k <= steps; ++k) {
            const float sy = from + float(k);
            map.Map((sy - y1) * slope + x1, sy, &lx, &ly);
            if (PointInMask(frame, lx, ly, xscale, yscale, true)) return true;
        }
    }
    return false;
}

bool CSprite::PreciseCollisionLineCompat(int32_t frame, const SpriteBox& box, int32_t x, int32_t y,
                                         float xscale, float yscale, float angle, int32_t x1, int32_t y1,
                                         int32_t x2, int32_t y2) const {
    if (!GetMask(frame)) return true;
    if (frameCount == 0 || !ScalesUsable(xscale, yscale)) return false;
    if (x1 == x2 || y1 == y2) {
        const SpriteBox rect{float(x1), float(std::min(y1, y2)), float(x2), float(std::max(y1, y2))};
        return PreciseCollisionRectangleCompat(frame, box, x, y, xscale, yscale, angle, rect);
    }
    if (!Sane(box)) return false;
    const LocalMap map(*this, float(x) - 0.5f, float(y) - 0.5f, xscale, yscale, angle, true);
    float lx, ly;
    if (std::abs(int64_t(x2) - x1) < std::abs(int64_t(y2) - y1)) {
        // Along y from the lower end: x at the lower end plus the rows walked times the slope.
        if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
        const float slope = float(x2 - x1) / float(y2 - y1);
        const int64_t j0 = SatInt(std::max(box.top, float(y1))), j1 = SatInt(std::min(box.bottom, float(y2)));
        for (int64_t j = j0; j <= j1; ++j) {
            map.Map(float(x1) + float(j - y1) * slope, float(j), &lx, &ly);
            if (PointInMask(frame, lx, ly, xscale, yscale, true)) return true;
        }
    } else {
        if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
        const float slope = float(y2 - y1) / float(x2 - x1);
        const int64_t i0 = SatInt(std::max(box.left, float(x1))), i1 = SatInt(std::min(box.right, float(x2)));
        for (int64_t i = i0; i <= i1; ++i) {
            map.Map(float(i), float(y1) + float(i - x1) * slope, &lx, &ly);
            if (PointInMask(frame, lx, ly, xscale, yscale, true)) return true;
        }
    }
    return false;
}

bool CSprite::PreciseCollision(int32_t frame1, const SpriteBox& box1, float x1, float y1, float xscale1,
                               float yscale1, float angle1, const CSprite* sprite2, int32_t frame2,
                               const SpriteBox& box2, float x2, float y2, float xscale2, float yscale2,
                               float angle2) const {
    if (!sprite2 || frameCount == 0 || sprite2->frameCount == 0) return false;
    if (!ScalesUsable(xscale1, yscale1) || !ScalesUsable(xscale2, yscale2)) return false;
    if (!Sane(box1) || !Sane(box2)) return false;
    const float eps = Epsilon();
    const LocalMap map1(*this, x1, y1, xscale1, yscale1, angle1, std::fabs(angle1) > eps);
    const LocalMap map2(*sprite2, x2, y2, xscale2, yscale2, angle2, std::fabs(angle2) > eps);
    const LocalRange range1(*this), range2(*sprite2);
    const uint8_t* bits1 = GetMask(frame1);
    const uint8_t* bits2 = sprite2->GetMask(frame2);
    const bool neither = !map1.rotated && !map2.rotated;
    const int64_t i0 = FloorRoom(std::max(box1.left, box2.left)),
                  i1 = CeilRoom(std::min(box1.right, box2.right));
    const int64_t j0 = FloorRoom(std::max(box1.top, box2.top)),
                  j1 = CeilRoom(std::min(box1.bottom, box2.bottom));
    for (int64_t i = i0; float(i) + 0.5f < float(i1); ++i) {
        const float sx = float(i) + 0.5f;
        // Unrotated instances give a column's local x once; columns outside their range are skipped.
        const float column1 = map1.LocalX(sx), column2 = map2.LocalX(sx);
        if (!map1.rotated && !range1.InX(column1)) continue;
        if (!map2.rotated && !range2.InX(column2)) continue;
        for (int64_t j = j0; float(j) + 0.5f < float(j1); ++j) {
            const float sy = float(j) + 0.5f;
            float lx, ly;
            if (map1.rotated)
                map1.Map(sx, sy, &lx, &ly);
            else
                lx = column1, ly = map1.LocalY(sy);
            if (!range1.InX(lx) || !range1.InY(ly)) continue;
            if (!PointInMask(lx, ly, bits1, xscale1, yscale1, false)) continue;
            if (map2.rotated)
                map2.Map(sx, sy, &lx, &ly);
            else
                lx = column2, ly = map2.LocalY(sy);
            if (!range2.InX(lx) || !range2.InY(ly)) continue;
            if (neither) ly = static_cast<float>(SatInt(ly));
            if (sprite2->PointInMask(lx, ly, bits2, xscale2, yscale2, false)) return true;
        }
    }
    return false;
}

bool CSprite::PreciseCollisionCompat(int32_t frame1, const SpriteBox& box1, float x1, float y1, float xscale1,
                                     float yscale1, float angle1, const CSprite* sprite2, int32_t frame2,
                                     const SpriteBox& box2, float x2, float y2, float xscale2, float yscale2,
                                     float angle2) const {
    if (!sprite2 || frameCount == 0 || sprite2->frameCount == 0) return false;
    if (!ScalesUsable(xscale1, yscale1) || !ScalesUsable(xscale2, yscale2)) return false;
    if (!Sane(box1) || !Sane(box2)) return false;
    const float eps = Epsilon();
    const uint8_t* bits1 = GetMask(frame1);
    const uint8_t* bits2 = sprite2->GetMask(frame2);
    const int64_t i0 = SatInt(std::max(box1.left, box2.left)), i1 = SatInt(std::min(box1.right, box2.right));
    const int64_t j0 = SatInt(std::max(box1.top, box2.top)), j1 = SatInt(std::min(box1.bottom, box2.bottom));
    auto unit = [eps](float s) { return std::fabs(s - 1.0f) <= eps; };
    const bool rotated1 = std::fabs(angle1) > eps, rotated2 = std::fabs(angle2) > eps;
    if (unit(xscale1) && unit(yscale1) && unit(xscale2) && unit(yscale2) && !rotated1 && !rotated2) {
        // Whole pixels: the positions are rounded (half to even) before the sampling.
        const float X1 = std::nearbyint(x1), Y1 = std::nearbyint(y1);
        const float X2 = std::nearbyint(x2), Y2 = std::nearbyint(y2);
        for (int64_t i = i0; i <= i1; ++i) {
            for (int64_t j = j0; j <= j1; ++j) {
                if (!PointInMask(float(xOrigin) + float(i) - X1, float(yOrigin) + float(j) - Y1, bits1, 1.0f,
                                 1.0f, false))
                    continue;
                if (sprite2->PointInMask(float(sprite2->xOrigin) + float(i) - X2,
                                         float(sprite2->yOrigin) + float(j) - Y2, bits2, 1.0f, 1.0f, false))
                    return true;
            }
        }
        return false;
    }
    // A mirrored axis is referred to the pixel before the position.
    const bool rotate = rotated1 || rotated2;
    const LocalMap map1(*this, xscale1 < 0 ? x1 - 1 : x1, yscale1 < 0 ? y1 - 1 : y1, xscale1, yscale1, angle1,
                        rotate);
    const LocalMap map2(*sprite2, xscale2 < 0 ? x2 - 1 : x2, yscale2 < 0 ? y2 - 1 : y2, xscale2, yscale2,
                        angle2, rotate);
    for (int64_t i = i0; i <= i1; ++i) {
        for (int64_t j = j0; j <= j1; ++j) {
            float lx, ly;
            map1.Map(float(i), float(j), &lx, &ly);
            if (rotate && !InFrame(*this, lx, ly)) continue;
            if (!PointInMask(lx, ly, bits1, xscale1, yscale1, false)) continue;
            map2.Map(float(i), float(j), &lx, &ly);
            if (rotate && !InFrame(*sprite2, lx, ly)) continue;
            if (sprite2->PointInMask(lx, ly, bits2, xscale2, yscale2, false)) return true;
        }
    }
    return false;
}

bool Sprite_EllipseInCell(const SpritePoint cell[4], float x1, float y1, float x2, float y2) {
    const float left = cell[0].x, top = cell[0].y, right = cell[2].x, bottom = cell[2].y;
    const float mx = (x1 + x2) / 2, my = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    // Starts are floor + 0.5 truncated: one more than the floor at -1 and below.
    const int64_t i0 = SatInt(float(FloorRoom(std::max(x1, left))) + 0.5f),
                  i1 = CeilRoom(std::min(x2, right));
    const int64_t j0 = SatInt(float(FloorRoom(std::max(y1, top))) + 0.5f),
                  j1 = CeilRoom(std::min(y2, bottom));
    for (int64_t px = i0; px <= i1; ++px) {
        const float ex = (float(px) - mx) / rx;
        for (int64_t py = j0; py <= j1; ++py) {
            const float ey = (float(py) - my) / ry;
            if (ex * ex + ey * ey <= 1.0f) return true;
        }
    }
    return false;
}

bool Sprite_SegmentInCell(const SpritePoint cell[4], float x1, float y1, float x2, float y2) {
    const float left = cell[0].x, top = cell[0].y, right = cell[1].x, bottom = cell[2].y;
    const float dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0) return left <= x1 && x1 < right && top <= y2 && y2 < bottom;
    if (std::fabs(dx) >= std::fabs(dy)) {
        const int64_t i0 = SatInt(std::max(left, x1)), i1 = SatInt(std::min(right, x2));
        if (!(float(i0) >= left && float(i0) <= right)) return false;
        const float step = dy / dx;
        float y = (float(i0) - x1) / dx * dy + y1;
        for (int64_t i = i0; i <= i1; ++i, y += step)
            if (y >= top && y <= bottom) return true;
        return false;
    }
    if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
    const int64_t j0 = SatInt(std::max(top, y1)), j1 = SatInt(std::min(bottom, y2));
    if (!(float(j0) >= top && float(j0) <= bottom)) return false;
    const float step = (x2 - x1) / (y2 - y1);
    float x = (float(j0) - y1) / (y2 - y1) * (x2 - x1) + x1;
    for (int64_t j = j0; j <= j1; ++j, x += step)
        if (x >= left && x <= right) return true;
    return false;
}

// ---- Tiles ----

namespace {

// Room point to tileset pixel through a tile's room and source quads; degenerate quads map nothing.
struct TileMap {
    float x0, y0, sx0, sy0, dudx, dvdx, dudy, dvdy;
    float umin, umax, vmin, vmax;
    bool valid;

    TileMap(const SpritePoint room[4], const SpritePoint source[4]) {
        x0 = room[0].x, y0 = room[0].y, sx0 = source[0].x, sy0 = source[0].y;
        const float w = room[1].x - room[0].x, h = room[3].y - room[0].y;
        valid = w != 0 && h != 0 && std::isfinite(w) && std::isfinite(h);
        dudx = valid ? (source[1].x - source[0].x) / w : 0;
        dvdx = valid ? (source[1].y - source[0].y) / w : 0;
        dudy = valid ? (source[3].x - source[0].x) / h : 0;
        dvdy = valid ? (source[3].y - source[0].y) / h : 0;
        umin = std::min({source[0].x, source[1].x, source[2].x});
        umax = std::max({source[0].x, source[1].x, source[2].x});
        vmin = std::min({source[0].y, source[1].y, source[2].y});
        vmax = std::max({source[0].y, source[1].y, source[2].y});
    }
    void Map(float px, float py, float* u, float* v) const {
        *u = sx0 + (px - x0) * dudx + (py - y0) * dudy;
        *v = sy0 + (px - x0) * dvdx + (py - y0) * dvdy;
    }
    bool InSource(float u, float v) const { return u >= umin && u < umax && v >= vmin && v < vmax; }
};

bool TilePixel(const CSprite* tileset, const uint8_t* bits, float u, float v) {
    if (!bits) return true;
    return tileset && tileset->PointInMask(u, v, bits, 1.0f, 1.0f, false);
}

bool SaneQuad(const SpritePoint q[4]) {
    for (int i = 0; i < 4; ++i)
        if (q[i].x != q[i].x || q[i].y != q[i].y) return false;
    return true;
}

} // namespace

bool CSprite::PreciseCollisionTile(int32_t frame, const SpriteBox& box, float x, float y, float xscale,
                                   float yscale, float angle, const SpritePoint room[4],
                                   const SpritePoint source[4], const uint8_t* tileBits,
                                   const CSprite* tileset) const {
    const TileMap tile(room, source);
    if (!tile.valid || !ScalesUsable(xscale, yscale) || !Sane(box) || !SaneQuad(room)) return false;
    LocalRange range(*this);
    if (collisionKind == SPRITE_COLLISION_PRECISE) {
        range.left = std::max(range.left, 0.0f), range.top = std::max(range.top, 0.0f);
        range.right = std::min(range.right, float(width)),
        range.bottom = std::min(range.bottom, float(height));
    }
    const uint8_t* bits = frameCount > 0 ? GetMask(frame) : nullptr;
    const LocalMap map(*this, x, y, xscale, yscale, angle, std::fabs(angle) > Epsilon());
    const int64_t i0 = FloorRoom(std::max(box.left, room[0].x)),
                  i1 = CeilRoom(std::min(box.right, room[2].x));
    const int64_t j0 = FloorRoom(std::max(box.top, room[0].y)),
                  j1 = CeilRoom(std::min(box.bottom, room[2].y));
    for (int64_t i = i0; float(i) + 0.5f < float(i1); ++i) {
        const float sx = float(i) + 0.5f;
        const float columnX = map.LocalX(sx);
        if (!map.rotated && !range.InX(columnX)) continue;
        for (int64_t j = j0; float(j) + 0.5f < float(j1); ++j) {
            const float sy = float(j) + 0.5f;
            float lx = columnX, ly;
            if (map.rotated) {
                map.Map(sx, sy, &lx, &ly);
                if (!range.InX(lx) || !range.InY(ly)) continue;
                if (!PointInMask(lx, ly, bits, xscale, yscale, false)) continue;
            } else if (bits) {
                ly = map.LocalY(sy);
                if (!range.InY(ly) || !PointInMask(lx, ly, bits, xscale, yscale, false)) continue;
            }
            if (!tileBits) return true;
            float u, v;
            tile.Map(sx, sy, &u, &v);
            if (tile.InSource(u, v) && TilePixel(tileset, tileBits, u, v)) return true;
        }
    }
    return false;
}

bool TileMask_CollideRectangle(const CSprite* tileset, const uint8_t* tileBits, const SpritePoint room[4],
                               const SpritePoint source[4], float x1, float y1, float x2, float y2) {
    const TileMap tile(room, source);
    if (!tile.valid || !SaneQuad(room) || !Sane(SpriteBox{x1, y1, x2, y2})) return false;
    const int64_t i0 = FloorRoom(std::max(x1, room[0].x)), i1 = CeilRoom(std::min(x2, room[2].x));
    const int64_t j0 = FloorRoom(std::max(y1, room[0].y)), j1 = CeilRoom(std::min(y2, room[2].y));
    for (int64_t i = i0; float(i) + 0.5f < float(i1); ++i) {
        for (int64_t j = j0; float(j) + 0.5f < float(j1); ++j) {
            float u, v;
            tile.Map(float(i) + 0.5f, float(j) + 0.5f, &u, &v);
            if (tile.InSource(u, v) && TilePixel(tileset, tileBits, u, v)) return true;
        }
    }
    return false;
}

bool TileMask_CollideEllipse(const CSprite* tileset, const uint8_t* tileBits, const SpritePoint room[4],
                             const SpritePoint source[4], float x1, float y1, float x2, float y2) {
    const TileMap tile(room, source);
    if (!tile.valid || !SaneQuad(room) || !Sane(SpriteBox{x1, y1, x2, y2})) return false;
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    const int64_t i0 = FloorRoom(std::max(x1, room[0].x)), i1 = CeilRoom(std::min(x2, room[2].x));
    const int64_t j0 = FloorRoom(std::max(y1, room[0].y)), j1 = CeilRoom(std::min(y2, room[2].y));
    for (int64_t i = i0; float(i) + 0.5f <= float(i1); ++i) {
        const float sx = float(i) + 0.5f, ex = (sx - cx) / rx;
        for (int64_t j = j0; float(j) + 0.5f <= float(j1); ++j) {
            const float sy = float(j) + 0.5f, ey = (sy - cy) / ry;
            if (!(ex * ex + ey * ey <= 1.0f)) continue;
            float u, v;
            tile.Map(sx, sy, &u, &v);
            if (tile.InSource(u, v) && TilePixel(tileset, tileBits, u, v)) return true;
        }
    }
    return false;
}

bool TileMask_CollideLine(const CSprite* tileset, const uint8_t* tileBits, const SpritePoint room[4],
                          const SpritePoint source[4], float x1, float y1, float x2, float y2) {
    const TileMap tile(room, source);
    if (!tile.valid || !SaneQuad(room) || !Sane(SpriteBox{x1, y1, x2, y2})) return false;
    // One point, bounds inclusive; a coordinate on the far bound reads the last pixel.
    auto test = [&](float px, float py) {
        float u, v;
        tile.Map(px, py, &u, &v);
        if (!(v >= tile.vmin && v <= tile.vmax && u >= tile.umin && u <= tile.umax)) return false;
        if (SatInt(u) == SatInt(tile.umax)) u = tile.umax - 1;
        if (SatInt(v) == SatInt(tile.vmax)) v = tile.vmax - 1;
        return TilePixel(tileset, tileBits, float(SatInt(u)), float(SatInt(v)));
    };
    if (x1 == x2 && y1 == y2) return test(x1, y1);
    if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) {
        const int64_t i0 = SatInt(std::max(room[0].x, x1)), i1 = SatInt(std::min(room[1].x, x2));
        const float step = (y1 - y2) / (x1 - x2);
        float y = (float(i0) - x1) / (x2 - x1) * (y2 - y1) + y1;
        for (int64_t i = i0; i <= i1; ++i, y += step)
            if (test(float(i), y)) return true;
        return false;
    }
    if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
    const float from = std::max(room[0].y, y1), to = std::min(room[2].y, y2);
    const float step = (x2 - x1) / (y2 - y1);
    float x = (from - y1) * step + x1;
    const int64_t steps = SatInt(to - from);
    for (int64_t k = 0; k <= steps; ++k, x += step)
        if (test(x, from + float(k))) return true;
    return false;
}
