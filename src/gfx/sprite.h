// Sprites: the image assets instances draw and collide with.
//
// LEAST(gfx) until the sprite code lands: the fields instances read (frame count, bounding box,
// origin, collision kind, type) and a collision mask that is one solid rectangle per frame. The
// precise tests sample pixels over those rectangles in the way the real masks will be sampled.
#pragma once

#include <cstdint>
#include <vector>

enum SpriteCollisionKind : int32_t {
    SPRITE_COLLISION_BOX = 0,      // bounding box only
    SPRITE_COLLISION_PRECISE = 1,  // per-pixel masks
    SPRITE_COLLISION_ROTATED = 2,  // rotated bounding box
    SPRITE_COLLISION_SKELETON = 3, // skeleton bounds
};

enum SpriteType : int32_t {
    SPRITE_TYPE_BITMAP = 0,
    SPRITE_TYPE_SWF = 1,
    SPRITE_TYPE_SKELETON = 2,
    SPRITE_TYPE_SVG = 3,
};

enum SpriteSpeedType : int32_t {
    SPRITE_SPEED_PER_FRAME = 0,  // playback speed in frames per game frame
    SPRITE_SPEED_PER_SECOND = 1, // playback speed in frames per second
};

// Room-space box (left, top, right, bottom), or a rectangle given the same way.
struct SpriteBox {
    float left, top, right, bottom;
};

// A frame's solid area in frame pixels, edges inclusive.
struct SpriteMaskRect {
    int32_t left, top, right, bottom;
};

class CSprite {
public:
    CSprite() = default;
    virtual ~CSprite() = default;

    // Empty masks mean solid everywhere inside the bounding box; one mask serves every frame when
    // masksPerFrame is 0 or only one is given.
    std::vector<SpriteMaskRect> masks;
    const char* name = nullptr;                                     // owned by the sprite table
    float bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0; // frame pixels, inclusive
    int32_t frameCount = 0;
    int32_t width = 1, height = 1;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t index = 0;
    int32_t type = SPRITE_TYPE_BITMAP;
    int32_t collisionKind = SPRITE_COLLISION_PRECISE;
    uint8_t masksPerFrame = 1;
    float playbackSpeed = 1; // frames per game frame, or per second (playbackSpeedType 1)
    int32_t playbackSpeedType = SPRITE_SPEED_PER_FRAME;

    // The mask of a frame (wrapped into the frame count), or null when the sprite has no masks.
    const SpriteMaskRect* FrameMask(int32_t frame) const;
    // Whether the sprite-local pixel is solid: floored first when asked, then truncated; false
    // outside the bounding box; true without masks.
    bool PointInMask(int32_t frame, float lx, float ly, bool floor) const;

    // Precise tests of an instance showing this sprite (frame, box, position, scales, angle in
    // degrees) against a point, a rectangle, an ellipse, a line and another sprite. The Compat forms
    // are the whole-pixel variants used with integer collision boxes.
    bool PreciseCollisionPoint(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                               float px, float py) const;
    bool PreciseCollisionPointCompat(int32_t frame, int32_t x, int32_t y, float xscale, float yscale,
                                     float angle, int32_t px, int32_t py) const;
    bool PreciseCollisionRectangle(int32_t frame, const SpriteBox& box, float x, float y, float xscale,
                                   float yscale, float angle, const SpriteBox& rect) const;
    bool PreciseCollisionRectangleCompat(int32_t frame, const SpriteBox& box, int32_t x, int32_t y,
                                         float xscale, float yscale, float angle,
                                         const SpriteBox& rect) const;
    bool PreciseCollisionEllipse(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xscale,
                                 float yscale, float angle, const SpriteBox& ellipse) const;
    bool PreciseCollisionLine(int32_t frame, const SpriteBox& box, float x, float y, float xscale,
                              float yscale, float angle, float x1, float y1, float x2, float y2) const;
    bool PreciseCollisionLineCompat(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xscale,
                                    float yscale, float angle, int32_t x1, int32_t y1, int32_t x2,
                                    int32_t y2) const;
    bool PreciseCollision(int32_t frame1, const SpriteBox& box1, float x1, float y1, float xscale1,
                          float yscale1, float angle1, const CSprite* sprite2, int32_t frame2,
                          const SpriteBox& box2, float x2, float y2, float xscale2, float yscale2,
                          float angle2) const;
    bool PreciseCollisionCompat(int32_t frame1, const SpriteBox& box1, float x1, float y1, float xscale1,
                                float yscale1, float angle1, const CSprite* sprite2, int32_t frame2,
                                const SpriteBox& box2, float x2, float y2, float xscale2, float yscale2,
                                float angle2) const;
};

// The sprite table.
// Appends a new empty sprite (named "__newsprite" and its index when no name is given).
int32_t Sprite_AddNew(const char* name);
// The sprite of an index, or null (out of range or freed).
CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
// The number of sprites in the table (debug_event "ResourceCounts").
int32_t Sprite_CountLive();
// Deletes every sprite and empties the table.
void Sprite_FreeAll();
