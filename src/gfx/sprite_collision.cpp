// Precise collision tests over the sprite's collision masks: room positions are sampled inside the
// region where the shapes can overlap and mapped into sprite-local pixels (undoing position,
// rotation and scale), where PointInMask decides.
#include <algorithm>
#include <cmath>

#include "gfx/sprite.h"

namespace {

constexpr float kEpsilon = 0.00001f;
constexpr float kPi = 3.1415927f;

// Room point to sprite-local pixel for one instance: s = sin(-angle), c = cos(-angle).
struct LocalMap {
    float x, y, xscale, yscale, xorigin, yorigin, s, c;
    bool rotated;

    LocalMap(const CSprite& sprite, float refX, float refY, float xs, float ys, float angle, bool rotate)
        : x(refX), y(refY), xscale(xs), yscale(ys), xorigin(static_cast<float>(sprite.xOrigin)),
          yorigin(static_cast<float>(sprite.yOrigin)), s(0), c(1), rotated(rotate) {
        if (rotate) {
            float a = -angle * kPi / 180.0f;
            s = std::sin(a);
            c = std::cos(a);
        }
    }
    void Map(float px, float py, float* lx, float* ly) const {
        float dx = px - x, dy = py - y;
        if (rotated) {
            *lx = (dx * c + dy * s) / xscale + xorigin;
            *ly = (dy * c - dx * s) / yscale + yorigin;
        } else {
            *lx = dx / xscale + xorigin;
            *ly = dy / yscale + yorigin;
        }
    }
};

bool InLocalRange(const CSprite& sprite, float lx, float ly) {
    return lx >= sprite.bboxLeft && lx < sprite.bboxRight + 1 && ly >= sprite.bboxTop &&
           ly < sprite.bboxBottom + 1;
}

bool ScalesUsable(float xs, float ys) {
    return xs != 0 && ys != 0 && std::isfinite(xs) && std::isfinite(ys);
}

// Sample walks step by one pixel in single precision, which stops advancing at 2^24 (and never
// ends for NaN): regions outside that range are not sampled.
bool Walkable(float from, float to) {
    return std::fabs(from) < 16777216.0f && std::fabs(to) < 16777216.0f;
}

// Samples along a segment (ordered by the caller's walk) one pixel apart on its longer axis.
bool WalkLine(const CSprite& sprite, int32_t frame, const SpriteBox& box, const LocalMap& map, float x1,
              float y1, float x2, float y2) {
    float lx, ly;
    if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) {
        if (x2 < x1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        float slope = (y2 - y1) / (x2 - x1);
        if (!Walkable(std::max(box.left, x1), std::min(box.right, x2))) return false;
        for (float sx = std::max(box.left, x1); sx <= std::min(box.right, x2); sx += 1.0f) {
            map.Map(sx, (sx - x1) * slope + y1, &lx, &ly);
            if (sprite.PointInMask(frame, lx, ly, true)) return true;
        }
    } else {
        if (y2 < y1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        float slope = (x2 - x1) / (y2 - y1);
        if (!Walkable(std::max(box.top, y1), std::min(box.bottom, y2))) return false;
        for (float sy = std::max(box.top, y1); sy <= std::min(box.bottom, y2); sy += 1.0f) {
            map.Map((sy - y1) * slope + x1, sy, &lx, &ly);
            if (sprite.PointInMask(frame, lx, ly, true)) return true;
        }
    }
    return false;
}

} // namespace

bool CSprite::PreciseCollisionPoint(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                                    float px, float py) const {
    if (frameCount == 0 || !ScalesUsable(xscale, yscale)) return false;
    LocalMap map(*this, x, y, xscale, yscale, angle, std::fabs(angle) >= 0.0001f);
    float lx, ly;
    map.Map(px, py, &lx, &ly);
    return PointInMask(frame, lx, ly, true);
}

bool CSprite::PreciseCollisionPointCompat(int32_t frame, int32_t x, int32_t y, float xscale, float yscale,
                                          float angle, int32_t px, int32_t py) const {
    if (frameCount == 0 || !ScalesUsable(xscale, yscale)) return false;
    LocalMap map(*this, static_cast<float>(x) - 0.5f, static_cast<float>(y) - 0.5f, xscale, yscale, angle,
                 std::fabs(angle) >= 0.0001f);
    float lx, ly;
    map.Map(static_cast<float>(px), static_cast<float>(py), &lx, &ly);
    return PointInMask(frame, lx, ly, true);
}

bool CSprite::PreciseCollisionRectangle(int32_t frame, const SpriteBox& box, float x, float y, float xscale,
                                        float yscale, float angle, const SpriteBox& rect) const {
    if (maskRects.empty()) return true;
    if (frameCount == 0 || !ScalesUsable(xscale, yscale)) return false;
    LocalMap map(*this, x, y, xscale, yscale, angle, std::fabs(angle) > kEpsilon);
    float xEnd = std::ceil(std::min(box.right, rect.right));
    float yEnd = std::ceil(std::min(box.bottom, rect.bottom));
    if (!Walkable(std::max(box.left, rect.left), xEnd) || !Walkable(std::max(box.top, rect.top), yEnd))
        return false;
    for (float sx = std::floor(std::max(box.left, rect.left)) + 0.5f; sx < xEnd; sx += 1.0f) {
        if (sx < rect.left || sx > rect.right) continue;
        for (float sy = std::floor(std::max(box.top, rect.top)) + 0.5f; sy < yEnd; sy += 1.0f) {
            if (sy < rect.top || sy > rect.bottom) continue;
            float lx, ly;
            map.Map(sx, sy, &lx, &ly);
            if (InLocalRange(*this, lx, ly) && PointInMask(frame, lx, ly, false)) return true;
        }
    }
    return false;
}

bool CSprite::PreciseCollisionRectangleCompat(int32_t frame, const SpriteBox& box, int32_t x, int32_t y,
                                              float xscale, float yscale, float angle,
                                              const SpriteBox& rect) const {
    if (maskRects.empty()) return true;
    if (frameCount == 0 || !ScalesUsable(xscale, yscale)) return false;
    bool plain = xscale == 1 && yscale == 1 && std::fabs(angle) < 0.0001f;
    LocalMap map(*this, static_cast<float>(x) - 0.5f, static_cast<float>(y) - 0.5f, xscale, yscale, angle,
                 !plain);
    if (!Walkable(std::max(box.left, rect.left), std::min(box.right, rect.right)) ||
        !Walkable(std::max(box.top, rect.top), std::min(box.bottom, rect.bottom)))
        return false;
    int32_t i0 = static_cast<int32_t>(std::max(box.left, rect.left));
    int32_t i1 = static_cast<int32_t>(std::min(box.right, rect.right));
    int32_t j0 = static_cast<int32_t>(std::max(box.top, rect.top));
    int32_t j1 = static_cast<int32_t>(std::min(box.bottom, rect.bottom));
    for (int32_t i = i0; i <= i1; ++i) {
        for (int32_t j = j0; j <= j1; ++j) {
            if (plain) {
                if (PointInMask(frame, static_cast<float>(i - x + xOrigin) + 0.5f,
                                static_cast<float>(j - y + yOrigin) + 0.5f, false))
                    return true;
            } else {
                float lx, ly;
                map.Map(static_cast<float>(i), static_cast<float>(j), &lx, &ly);
                if (PointInMask(frame, lx, ly, true)) return true;
            }
        }
    }
    return false;
}

bool CSprite::PreciseCollisionEllipse(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xscale,
                                      float yscale, float angle, const SpriteBox& ellipse) const {
    if (maskRects.empty()) return true;
    if (frameCount == 0 || !ScalesUsable(xscale, yscale)) return false;
    float cx = (ellipse.left + ellipse.right) / 2, rx = (ellipse.right - ellipse.left) / 2;
    float cy = (ellipse.top + ellipse.bottom) / 2, ry = (ellipse.bottom - ellipse.top) / 2;
    if (!(rx > 0 && ry > 0))
        return PreciseCollisionRectangleCompat(frame, box, x, y, xscale, yscale, angle, ellipse);
    bool plain = xscale == 1 && yscale == 1 && std::fabs(angle) < 0.0001f;
    LocalMap map(*this, static_cast<float>(x) - 0.5f, static_cast<float>(y) - 0.5f, xscale, yscale, angle,
                 !plain);
    if (!Walkable(std::max(box.left, ellipse.left), std::min(box.right, ellipse.right)) ||
        !Walkable(std::max(box.top, ellipse.top), std::min(box.bottom, ellipse.bottom)))
        return false;
    int32_t i0 = static_cast<int32_t>(std::max(box.left, ellipse.left));
    int32_t i1 = static_cast<int32_t>(std::min(box.right, ellipse.right));
    int32_t j0 = static_cast<int32_t>(std::max(box.top, ellipse.top));
    int32_t j1 = static_cast<int32_t>(std::min(box.bottom, ellipse.bottom));
    for (int32_t i = i0; i <= i1; ++i) {
        for (int32_t j = j0; j <= j1; ++j) {
            float ex = (static_cast<float>(i) - cx) / rx, ey = (static_cast<float>(j) - cy) / ry;
            if (ex * ex + ey * ey > 1) continue;
            if (plain) {
                if (PointInMask(frame, static_cast<float>(xOrigin + i - x),
                                static_cast<float>(yOrigin + j - y), false))
                    return true;
            } else {
                float lx, ly;
                map.Map(static_cast<float>(i), static_cast<float>(j), &lx, &ly);
                if (PointInMask(frame, lx, ly, true)) return true;
            }
        }
    }
    return false;
}

bool CSprite::PreciseCollisionLine(int32_t frame, const SpriteBox& box, float x, float y, float xscale,
                                   float yscale, float angle, float x1, float y1, float x2, float y2) const {
    if (maskRects.empty()) return true;
    if (frameCount == 0 || !ScalesUsable(xscale, yscale)) return false;
    if (x1 == x2 && y1 == y2) {
        return PreciseCollisionPoint(frame, std::trunc(x), std::trunc(y), xscale, yscale, angle, x1, y1);
    }
    LocalMap map(*this, x, y, xscale, yscale, angle, true);
    return WalkLine(*this, frame, box, map, x1, y1, x2, y2);
}

bool CSprite::PreciseCollisionLineCompat(int32_t frame, const SpriteBox& box, int32_t x, int32_t y,
                                         float xscale, float yscale, float angle, int32_t x1, int32_t y1,
                                         int32_t x2, int32_t y2) const {
    if (maskRects.empty()) return true;
    if (frameCount == 0 || !ScalesUsable(xscale, yscale)) return false;
    if (x1 == x2 || y1 == y2) {
        SpriteBox rect{static_cast<float>(x1), static_cast<float>(std::min(y1, y2)), static_cast<float>(x2),
                       static_cast<float>(std::max(y1, y2))};
        return PreciseCollisionRectangleCompat(frame, box, x, y, xscale, yscale, angle, rect);
    }
    LocalMap map(*this, static_cast<float>(x) - 0.5f, static_cast<float>(y) - 0.5f, xscale, yscale, angle,
                 true);
    return WalkLine(*this, frame, box, map, static_cast<float>(x1), static_cast<float>(y1),
                    static_cast<float>(x2), static_cast<float>(y2));
}

bool CSprite::PreciseCollision(int32_t frame1, const SpriteBox& box1, float x1, float y1, float xscale1,
                               float yscale1, float angle1, const CSprite* sprite2, int32_t frame2,
                               const SpriteBox& box2, float x2, float y2, float xscale2, float yscale2,
                               float angle2) const {
    if (!sprite2 || frameCount == 0 || sprite2->frameCount == 0) return false;
    if (!ScalesUsable(xscale1, yscale1) || !ScalesUsable(xscale2, yscale2)) return false;
    LocalMap map1(*this, x1, y1, xscale1, yscale1, angle1, std::fabs(angle1) > kEpsilon);
    LocalMap map2(*sprite2, x2, y2, xscale2, yscale2, angle2, std::fabs(angle2) > kEpsilon);
    float xEnd = std::ceil(std::min(box1.right, box2.right));
    float yEnd = std::ceil(std::min(box1.bottom, box2.bottom));
    if (!Walkable(std::max(box1.left, box2.left), xEnd) || !Walkable(std::max(box1.top, box2.top), yEnd))
        return false;
    for (float sx = std::floor(std::max(box1.left, box2.left)) + 0.5f; sx < xEnd; sx += 1.0f) {
        for (float sy = std::floor(std::max(box1.top, box2.top)) + 0.5f; sy < yEnd; sy += 1.0f) {
            float lx, ly;
            map1.Map(sx, sy, &lx, &ly);
            if (!InLocalRange(*this, lx, ly) || !PointInMask(frame1, lx, ly, false)) continue;
            map2.Map(sx, sy, &lx, &ly);
            if (InLocalRange(*sprite2, lx, ly) && sprite2->PointInMask(frame2, lx, ly, false)) return true;
        }
    }
    return false;
}

bool CSprite::PreciseCollisionCompat(int32_t frame1, const SpriteBox& box1, float x1, float y1, float xscale1,
                                     float yscale1, float angle1, const CSprite* sprite2, int32_t frame2,
                                     const SpriteBox& box2, float x2, float y2, float xscale2, float yscale2,
                                     float angle2) const {
    // Whole pixels: the positions are rounded before the sampling.
    return PreciseCollision(frame1, box1, std::nearbyint(x1), std::nearbyint(y1), xscale1, yscale1, angle1,
                            sprite2, frame2, box2, std::nearbyint(x2), std::nearbyint(y2), xscale2, yscale2,
                            angle2);
}

const SpriteMaskRect* CSprite::FrameMask(int32_t frame) const {
    if (maskRects.empty()) return nullptr;
    if (!masksPerFrame || maskRects.size() == 1) return &maskRects[0];
    const auto n = static_cast<int32_t>(maskRects.size());
    int32_t i = frame % n;
    if (i < 0) i += n;
    return &maskRects[static_cast<size_t>(i)];
}

bool CSprite::PointInMask(int32_t frame, float lx, float ly, bool floor) const {
    if (floor) {
        lx = std::floor(lx);
        ly = std::floor(ly);
    }
    // Truncation as the mask rows are indexed; values far outside cannot be solid anyway.
    if (!(lx > -1e9f && lx < 1e9f && ly > -1e9f && ly < 1e9f)) return false;
    const auto px = static_cast<int32_t>(lx);
    const auto py = static_cast<int32_t>(ly);
    if (px < bboxLeft || px > bboxRight || py < bboxTop || py > bboxBottom) return false;
    const SpriteMaskRect* mask = FrameMask(frame);
    if (!mask) return true;
    return px >= mask->left && px <= mask->right && py >= mask->top && py <= mask->bottom;
}
