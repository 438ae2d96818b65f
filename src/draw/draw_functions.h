// The drawing built-ins of the graphics table: the draw state, the clears, the primitives and the
// user primitive, the pixel reads and screen captures, the sprite and surface drawing wrappers and
// the drawing flags. Each is named in its rows of graphics_functions.cpp.
#pragma once

#include <cstdint>

#include "runtime/function_types.h"

struct RValue;

// The pixel at memory p of a surface format as a value: surface_rgba8unorm the 32-bit number (red
// low, alpha top); r16float and r32float one real; rgba4unorm the four 4-bit fields widened into
// the colour layout; r8unorm the byte; rg8unorm the 16-bit value; rgba16float and rgba32float an
// array of four reals -> 1, or -1 with the result left alone for any other format.
int32_t ReadPixelAsValue(RValue* result, const uint8_t* p, int32_t format);

#define DRAW_FUNCTION(name)                                                                                  \
    void name(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
// Draw state
DRAW_FUNCTION(F_DrawSetColour)
DRAW_FUNCTION(F_DrawSetAlpha)
DRAW_FUNCTION(F_DrawGetColour)
DRAW_FUNCTION(F_DrawGetAlpha)
DRAW_FUNCTION(F_DrawSetCirclePrecision)
DRAW_FUNCTION(F_DrawGetCirclePrecision)
// Clears
DRAW_FUNCTION(F_DrawClear)
DRAW_FUNCTION(F_DrawClearAlpha)
DRAW_FUNCTION(F_DrawClearDepth)
DRAW_FUNCTION(F_DrawClearStencil)
DRAW_FUNCTION(F_DrawClearExt)
// Primitives
DRAW_FUNCTION(F_DrawPoint)
DRAW_FUNCTION(F_DrawPointColour)
DRAW_FUNCTION(F_DrawLine)
DRAW_FUNCTION(F_DrawLineColour)
DRAW_FUNCTION(F_DrawLineWidth)
DRAW_FUNCTION(F_DrawLineWidthColour)
DRAW_FUNCTION(F_DrawRectangle)
DRAW_FUNCTION(F_DrawRectangleColour)
DRAW_FUNCTION(F_DrawRoundRect)
DRAW_FUNCTION(F_DrawRoundRectExt)
DRAW_FUNCTION(F_DrawRoundRectColour)
DRAW_FUNCTION(F_DrawRoundRectColourExt)
DRAW_FUNCTION(F_DrawTriangle)
DRAW_FUNCTION(F_DrawTriangleColour)
DRAW_FUNCTION(F_DrawCircle)
DRAW_FUNCTION(F_DrawCircleColour)
DRAW_FUNCTION(F_DrawEllipse)
DRAW_FUNCTION(F_DrawEllipseColour)
DRAW_FUNCTION(F_DrawArrow)
DRAW_FUNCTION(F_DrawButton)
DRAW_FUNCTION(F_DrawHealthbar)
DRAW_FUNCTION(F_DrawPrimitiveBegin)
DRAW_FUNCTION(F_DrawPrimitiveBeginTexture)
DRAW_FUNCTION(F_DrawPrimitiveEnd)
DRAW_FUNCTION(F_DrawVertex)
DRAW_FUNCTION(F_DrawVertexColour)
DRAW_FUNCTION(F_DrawVertexTexture)
DRAW_FUNCTION(F_DrawVertexTextureColour)
// Pixel reads and screen captures
DRAW_FUNCTION(F_DrawGetPixel)
DRAW_FUNCTION(F_DrawGetPixelExt)
DRAW_FUNCTION(F_ScreenSave)
DRAW_FUNCTION(F_ScreenSavePart)
// Sprite drawing
DRAW_FUNCTION(F_DrawSprite)
DRAW_FUNCTION(F_DrawSelf)
DRAW_FUNCTION(F_DrawSpriteExt)
DRAW_FUNCTION(F_DrawSpriteGeneral)
DRAW_FUNCTION(F_DrawSpritePart)
DRAW_FUNCTION(F_DrawSpritePartExt)
DRAW_FUNCTION(F_DrawSpritePos)
DRAW_FUNCTION(F_DrawSpriteStretched)
DRAW_FUNCTION(F_DrawSpriteStretchedExt)
DRAW_FUNCTION(F_DrawSpriteTiled)
DRAW_FUNCTION(F_DrawSpriteTiledExt)
// Surface drawing
DRAW_FUNCTION(F_DrawSurface)
DRAW_FUNCTION(F_DrawSurfaceExt)
DRAW_FUNCTION(F_DrawSurfaceStretched)
DRAW_FUNCTION(F_DrawSurfaceStretchedExt)
DRAW_FUNCTION(F_DrawSurfacePart)
DRAW_FUNCTION(F_DrawSurfacePartExt)
DRAW_FUNCTION(F_DrawSurfaceGeneral)
DRAW_FUNCTION(F_DrawSurfaceTiled)
DRAW_FUNCTION(F_DrawSurfaceTiledExt)
// Drawing flags
DRAW_FUNCTION(F_ShaderEnableCornerId)
DRAW_FUNCTION(F_DrawEnableSwfAA)
DRAW_FUNCTION(F_DrawEnableSvgAA)
DRAW_FUNCTION(F_DrawSetSwfAALevel)
DRAW_FUNCTION(F_DrawSetSvgAALevel)
DRAW_FUNCTION(F_DrawGetSwfAALevel)
DRAW_FUNCTION(F_DrawGetSvgAALevel)
DRAW_FUNCTION(F_DrawEnableSkeletonBlendModes)
DRAW_FUNCTION(F_DrawGetEnableSkeletonBlendModes)
DRAW_FUNCTION(F_DrawEnableSkeletonBlendOverride)
DRAW_FUNCTION(F_DrawGetEnableSkeletonBlendOverride)
#undef DRAW_FUNCTION
