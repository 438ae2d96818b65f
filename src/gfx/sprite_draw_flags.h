// Switches the drawing built-ins set for the sprite kinds the vector and skeleton drawing read:
// anti-aliasing of SWF and SVG sprites with its level, and the blending of skeleton slots.
#pragma once

struct SpriteDrawFlags {
    bool swfAntiAlias = false;
    bool svgAntiAlias = false;
    float swfAntiAliasLevel = 1.0f; // 0..1
    float svgAntiAliasLevel = 1.0f;
    bool skeletonBlendModes = false;   // slots use their own blend modes
    bool skeletonBlendOverride = true; // skeleton drawing may override the blend state
};
extern SpriteDrawFlags g_SpriteDrawFlags;
