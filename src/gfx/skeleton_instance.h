// Skeleton instances: the posed skeleton of a skeleton sprite that an instance draws or collides
// with.
//
// LEAST(gfx) until the skeleton code lands: the skeleton's shape is its sprite's bounding box
// (relative to the origin), posed by position, scales and angle; its animation is the sprite's
// frames. Bounds and collision tests answer from that posed rectangle.
#pragma once

#include <cstdint>

#include "gfx/sprite.h"

class CSkeletonInstance {
public:
    explicit CSkeletonInstance(const CSprite* sprite);
    CSkeletonInstance* Clone() const { return new CSkeletonInstance(*this); }

    int32_t GetAnimationLength() const { return m_animationLength; } // frames
    float GetFrame() const { return m_frame; }
    void SetFrame(float frame) { m_frame = frame; }

    // Room-space bounds of the pose at a frame; false when the skeleton has no bounds.
    bool GetBounds(float frame, float x, float y, float xscale, float yscale, float angle,
                   SpriteBox* out) const;
    bool CollidePoint(float frame, float x, float y, float xscale, float yscale, float angle, float px,
                      float py) const;
    bool CollideRectangle(float frame, float x, float y, float xscale, float yscale, float angle,
                          const SpriteBox& rect) const;

    int32_t m_animationLength;
    float m_frame = 0;
    bool m_hasBounds;        // a skeleton without attachments has none
    SpriteBox m_localBounds; // relative to the origin, unscaled
};
