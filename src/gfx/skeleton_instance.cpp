#include "gfx/skeleton_instance.h"

#include <algorithm>
#include <cmath>

CSkeletonInstance::CSkeletonInstance(const CSprite* sprite)
    : m_animationLength(sprite ? sprite->frameCount : 0),
      m_hasBounds(sprite != nullptr), m_localBounds{0, 0, 0, 0} {
    if (sprite) {
        m_localBounds =
            SpriteBox{sprite->bboxLeft - sprite->xOrigin, sprite->bboxTop - sprite->yOrigin,
                      sprite->bboxRight - sprite->xOrigin + 1, sprite->bboxBottom - sprite->yOrigin + 1};
    }
}

bool CSkeletonInstance::GetBounds(float, float x, float y, float xscale, float yscale, float angle,
                                  SpriteBox* out) const {
    if (!m_hasBounds) return false;
    float a = angle * 3.14159265f / 180.0f;
    float c = std::cos(a), s = std::sin(a);
    const float xs[2] = {m_localBounds.left * xscale, m_localBounds.right * xscale};
    const float ys[2] = {m_localBounds.top * yscale, m_localBounds.bottom * yscale};
    SpriteBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (float px : xs) {
        for (float py : ys) {
            float rx = px * c + py * s, ry = -px * s + py * c;
            box.left = std::min(box.left, rx);
            box.right = std::max(box.right, rx);
            box.top = std::min(box.top, ry);
            box.bottom = std::max(box.bottom, ry);
        }
    }
    *out = SpriteBox{box.left + x, box.top + y, box.right + x, box.bottom + y};
    return true;
}

bool CSkeletonInstance::CollidePoint(float frame, float x, float y, float xscale, float yscale, float angle,
                                     float px, float py) const {
    SpriteBox b;
    if (!GetBounds(frame, x, y, xscale, yscale, angle, &b)) return false;
    return px >= b.left && px < b.right && py >= b.top && py < b.bottom;
}

bool CSkeletonInstance::CollideRectangle(float frame, float x, float y, float xscale, float yscale,
                                         float angle, const SpriteBox& rect) const {
    SpriteBox b;
    if (!GetBounds(frame, x, y, xscale, yscale, angle, &b)) return false;
    return rect.left < b.right && rect.right >= b.left && rect.top < b.bottom && rect.bottom >= b.top;
}
