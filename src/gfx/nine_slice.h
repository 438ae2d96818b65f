// A sprite's nine-slice settings: four border widths cut each frame into a 3 x 3 grid whose corners
// keep their size while the edges and the centre stretch or tile to the drawn size; and the
// drawing of such a frame (nine_slice.cpp), with the triangle mesh of tiled layouts cached.
//
// The settings are a collected struct (object kind 20, class "NineSlice", prototype
// "NineSlicePrototype") whose six properties scripts read and write (nine_slice_struct.cpp). A
// sprite holds one through CSprite::SetNineSlice: while the collector is off the sprite owns it;
// while it is on, the sprite's Sprite_GCProxy (kind 7, in the global object container) marks it,
// so an attached struct lives exactly as long as the sprite keeps its proxy.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/object_base.h"

class CSprite;

enum NineSliceTile : int32_t {
    NINESLICE_LEFT = 0,
    NINESLICE_TOP = 1,
    NINESLICE_RIGHT = 2,
    NINESLICE_BOTTOM = 3,
    NINESLICE_CENTRE = 4,
};

enum NineSliceTileMode : int32_t {
    NINESLICE_STRETCH = 0,
    NINESLICE_REPEAT = 1,
    NINESLICE_MIRROR = 2,       // every second copy flipped
    NINESLICE_BLANK_REPEAT = 3, // one copy at its own size, the rest left empty
    NINESLICE_HIDE = 4,
};

class CNineSliceData : public BRObjectBase {
public:
    // Registered in the object table as a built-in struct with its six properties.
    CNineSliceData();
    CNineSliceData(const CNineSliceData&) = delete;
    CNineSliceData& operator=(const CNineSliceData&) = delete;
    // The sizes, flag and tile modes of another (the cached mesh is rebuilt at the next draw).
    void CopySettings(const CNineSliceData& other);

    int32_t left = 0, top = 0, right = 0, bottom = 0; // slice widths in frame pixels
    bool enabled = false;
    int32_t tileModes[5] = {}; // by NineSliceTile
    bool meshDirty = true;     // a setting changed: the cached mesh must be rebuilt

    // The cached mesh of a tiled layout and its key (signed target size, frame, sprite index).
    float meshWidth = 0, meshHeight = 0;
    int32_t meshSpriteIndex = -1;
    int32_t meshFrame = -1;
    float meshXOrigin = 0, meshYOrigin = 0; // the origin scaled to the target, with its signs
    int32_t meshCount = 0;                  // vertices
    std::vector<float> meshPositions;       // x, y pairs relative to the target's top-left corner
    std::vector<float> meshUVs;             // u, v pairs

    // Draws the frame over |targetWidth| x |targetHeight| pixels, mirrored on an axis whose size is
    // negative, turned by angle degrees about (x, y), where the scaled origin (or, with
    // ignoreOrigin, the top-left corner) goes. Nothing for a sprite that is not a bitmap sprite,
    // has no frames, or whose page is not available.
    void Draw(float x, float y, float targetWidth, float targetHeight, float angle, int32_t colour,
              float alpha, int32_t frame, const CSprite& sprite, bool ignoreOrigin);
    void BuildMesh(float targetWidth, float targetHeight, int32_t frame, const CSprite& sprite);
    void DrawMesh(float x, float y, float angle, int32_t colour, float alpha, const CSprite& sprite,
                  bool ignoreOrigin);
    void AppendVertex(float x, float y, float u, float v);
};

// The collected proxy through which a sprite keeps its nine-slice struct alive.
class Sprite_GCProxy : public BRObjectBase {
public:
    // Registered in the object table and added to the global object container.
    explicit Sprite_GCProxy(CSprite* sprite);
    // A proxy freed while its sprite still points at it (a collector reset) is forgotten there,
    // with the struct it no longer keeps alive.
    ~Sprite_GCProxy() override;
    // The base mark, then the sprite's struct when the base marked the proxy.
    bool Mark(uint32_t* markBitmap, uint32_t bitmapBits) override;
    // The sprite is letting go: no sprite, out of the global object container.
    void Detach();

    CSprite* sprite; // null once detached
};
