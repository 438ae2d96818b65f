#include "draw/draw_functions.h"

#include <algorithm>
#include <cstring>

#include "base/memory_manager.h"
#include "draw/colour.h"
#include "draw/draw_clear.h"
#include "draw/draw_entries.h"
#include "draw/draw_state.h"
#include "draw/drawing_instance.h"
#include "draw/primitives.h"
#include "draw/room_draw_state.h"
#include "draw/surface_table.h"
#include "draw/texel_values.h"
#include "draw/user_primitive.h"
#include "draw/view_ports.h"
#include "gfx/display.h"
#include "gfx/image/png_writer.h"
#include "gfx/quad_colours.h"
#include "gfx/render_targets.h"
#include "gfx/sprite.h"
#include "gfx/sprite_draw_flags.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/array_values.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"
#include "world/instance.h"
#include "world/room.h"

#define DRAW_BUILTIN(name)                                                                                   \
    void name(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t argc, RValue* args)

namespace {

float F(const RValue* args, int i) {
    return Arg_GetFloat(args, i);
}
int32_t I(const RValue* args, int i) {
    return Arg_GetInt32(args, i);
}
// The primitives draw an outline for exactly 1.
uint8_t Outline(const RValue* args, int i) {
    return Arg_GetBool(args, i) ? 1 : 0;
}
uint8_t OutlineAboveZero(const RValue* args, int i) {
    return Arg_GetFloat(args, i) > 0.0f ? 1 : 0;
}
bool Given(int32_t argc, const RValue* args, int i) {
    return argc > i && (args[i].kind & KIND_MASK) != VALUE_UNDEFINED;
}

} // namespace

// ---- Draw state -------------------------------------------------------------------------------------

DRAW_BUILTIN(F_DrawSetColour) {
    if (argc < 1) return;
    DrawSetColour(I(args, 0));
}
DRAW_BUILTIN(F_DrawSetAlpha) {
    if (argc < 1) return;
    DrawSetAlpha(F(args, 0));
}
DRAW_BUILTIN(F_DrawGetColour) {
    RValue_AssignReal(&result, GR_Draw_GetColour() & 0xFFFFFFu);
}
DRAW_BUILTIN(F_DrawGetAlpha) {
    RValue_AssignReal(&result, GR_Draw_GetAlpha());
}
DRAW_BUILTIN(F_DrawSetCirclePrecision) {
    if (argc < 1) return;
    GR_Draw_SetCirclePrecision(I(args, 0));
}
DRAW_BUILTIN(F_DrawGetCirclePrecision) {
    RValue_AssignReal(&result, GR_Draw_GetCirclePrecision());
}

// ---- Clears -----------------------------------------------------------------------------------------

DRAW_BUILTIN(F_DrawClear) {
    if (argc < 1) return;
    GR_Draw_Clear(static_cast<uint32_t>(I(args, 0)) | 0xFF000000u);
}
DRAW_BUILTIN(F_DrawClearAlpha) {
    if (argc < 2) return;
    GR_Draw_ClearAlpha(static_cast<uint32_t>(I(args, 0)), F(args, 1));
}
DRAW_BUILTIN(F_DrawClearDepth) {
    if (argc != 1) {
        ReportRuntimeError("draw_clear_depth() - should be passed a single parameter");
        return;
    }
    GR_Draw_ClearDepth(F(args, 0));
}
DRAW_BUILTIN(F_DrawClearStencil) {
    if (argc != 1) {
        ReportRuntimeError("draw_clear_stencil() - should be passed a single parameter");
        return;
    }
    GR_Draw_ClearStencil(I(args, 0));
}
DRAW_BUILTIN(F_DrawClearExt) {
    const bool colourGiven = Given(argc, args, 0), alphaGiven = Given(argc, args, 1);
    if (colourGiven && !alphaGiven) {
        ReportRuntimeError(
            "draw_clear_ext() - argument alpha must be specified if argument col is not undefined");
        return;
    }
    if (alphaGiven && !colourGiven) {
        ReportRuntimeError(
            "draw_clear_ext() - argument col must be specified if argument alpha is not undefined");
        return;
    }
    uint32_t colour = 0;
    if (colourGiven) colour = ColourWithAlpha(static_cast<uint32_t>(I(args, 0)), AlphaToByte(F(args, 1)));
    const bool depthGiven = Given(argc, args, 2), stencilGiven = Given(argc, args, 3);
    GR_Draw_ClearExt(colourGiven, colour, depthGiven, depthGiven ? F(args, 2) : 0.0f, stencilGiven,
                     stencilGiven ? I(args, 3) : 0);
}

// ---- Primitives -------------------------------------------------------------------------------------

DRAW_BUILTIN(F_DrawPoint) {
    if (argc < 2) return;
    GR_Draw_Point(F(args, 0), F(args, 1));
}
DRAW_BUILTIN(F_DrawPointColour) {
    if (argc < 3) return;
    DrawPointColour(F(args, 0), F(args, 1), I(args, 2));
}
DRAW_BUILTIN(F_DrawLine) {
    if (argc < 4) return;
    GR_Draw_Line(F(args, 0), F(args, 1), F(args, 2), F(args, 3));
}
DRAW_BUILTIN(F_DrawLineColour) {
    if (argc < 6) return;
    GR_Draw_LineColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), I(args, 4), I(args, 5));
}
DRAW_BUILTIN(F_DrawLineWidth) {
    if (argc < 5) return;
    GR_Draw_LineWidth(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
DRAW_BUILTIN(F_DrawLineWidthColour) {
    if (argc < 7) return;
    GR_Draw_LineWidthColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), I(args, 5),
                            I(args, 6));
}
DRAW_BUILTIN(F_DrawRectangle) {
    if (argc < 5) return;
    DrawRectangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), Outline(args, 4));
}
DRAW_BUILTIN(F_DrawRectangleColour) {
    if (argc < 9) return;
    GR_Draw_RectangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), I(args, 4), I(args, 5),
                            I(args, 6), I(args, 7), Outline(args, 8));
}
DRAW_BUILTIN(F_DrawRoundRect) {
    if (argc < 5) return;
    GR_Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), 10.0f, 10.0f, Outline(args, 4));
}
DRAW_BUILTIN(F_DrawRoundRectExt) {
    if (argc < 7) return;
    GR_Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                      OutlineAboveZero(args, 6));
}
DRAW_BUILTIN(F_DrawRoundRectColour) {
    if (argc < 7) return;
    GR_Draw_RoundRectColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), 10.0f, 10.0f, I(args, 4),
                            I(args, 5), Outline(args, 6));
}
DRAW_BUILTIN(F_DrawRoundRectColourExt) {
    if (argc < 9) return;
    GR_Draw_RoundRectColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                            I(args, 6), I(args, 7), Outline(args, 8));
}
DRAW_BUILTIN(F_DrawTriangle) {
    if (argc < 7) return;
    GR_Draw_Triangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                     OutlineAboveZero(args, 6));
}
DRAW_BUILTIN(F_DrawTriangleColour) {
    if (argc < 10) return;
    GR_Draw_TriangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6),
                           I(args, 7), I(args, 8), Outline(args, 9));
}
DRAW_BUILTIN(F_DrawCircle) {
    if (argc < 4) return;
    GR_Draw_Circle(F(args, 0), F(args, 1), F(args, 2), Outline(args, 3));
}
DRAW_BUILTIN(F_DrawCircleColour) {
    if (argc < 6) return;
    GR_Draw_CircleColour(F(args, 0), F(args, 1), F(args, 2), I(args, 3), I(args, 4), Outline(args, 5));
}
DRAW_BUILTIN(F_DrawEllipse) {
    if (argc < 5) return;
    GR_Draw_Ellipse(F(args, 0), F(args, 1), F(args, 2), F(args, 3), Outline(args, 4));
}
DRAW_BUILTIN(F_DrawEllipseColour) {
    if (argc < 7) return;
    GR_Draw_EllipseColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), I(args, 4), I(args, 5),
                          Outline(args, 6));
}
DRAW_BUILTIN(F_DrawArrow) {
    if (argc < 5) return;
    GR_Draw_Arrow(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
DRAW_BUILTIN(F_DrawButton) {
    if (argc < 5) return;
    GR_Draw_Button(F(args, 0), F(args, 1), F(args, 2), F(args, 3), Outline(args, 4));
}
DRAW_BUILTIN(F_DrawHealthbar) {
    if (argc < 11) return;
    const int32_t minColour = I(args, 6), maxColour = I(args, 7);
    const int32_t mid = static_cast<int32_t>(
        MergeColour(static_cast<uint32_t>(minColour), static_cast<uint32_t>(maxColour), 0.5f));
    GR_Draw_Healthbar(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), I(args, 5), minColour, mid,
                      maxColour, I(args, 8), Outline(args, 9), Outline(args, 10));
}
DRAW_BUILTIN(F_DrawPrimitiveBegin) {
    if (argc < 1) return;
    GR_Draw_PrimitiveBegin(I(args, 0), -1);
}
DRAW_BUILTIN(F_DrawPrimitiveBeginTexture) {
    if (argc < 2) return;
    GR_Draw_PrimitiveBegin(I(args, 0), Arg_GetPtrOrNumber(args, 1));
}
DRAW_BUILTIN(F_DrawPrimitiveEnd) {
    GR_Draw_PrimitiveEnd();
}
DRAW_BUILTIN(F_DrawVertex) {
    if (argc < 2) return;
    GR_Draw_Vertex(F(args, 0), F(args, 1));
}
DRAW_BUILTIN(F_DrawVertexColour) {
    if (argc < 4) return;
    GR_Draw_VertexColour(F(args, 0), F(args, 1), I(args, 2), F(args, 3));
}
DRAW_BUILTIN(F_DrawVertexTexture) {
    if (argc < 4) return;
    GR_Draw_VertexTexture(F(args, 0), F(args, 1), F(args, 2), F(args, 3));
}
DRAW_BUILTIN(F_DrawVertexTextureColour) {
    if (argc < 6) return;
    GR_Draw_VertexTextureColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), I(args, 4), F(args, 5));
}

// ---- Pixel reads and screen captures ----------------------------------------------------------------

namespace {

// A 4-bit field scaled to a byte (truncated).
uint32_t Widen4(uint32_t n) {
    return n * 255u / 15u;
}

// draw_getpixel_ext into result.
void GetPixel(RValue& result, const RValue* args) {
    RValue_AssignReal(&result, 0);
    int32_t px = 0, py = 0;
    RoomToWindowForView(g_RoomDrawState.currentView, F(args, 0), F(args, 1), &px, &py);
    GRTexture* target = GR_RenderTargetTop().colours[0];
    if (!target) target = GR_ScreenTexture();
    if (!target) return;
    VertexBuilder_Flush();
    uint8_t* p = GR_Texture_ReadRect(target, px, py, 1, 1);
    if (!p) return;
    ReadPixelAsValue(&result, p, target->format);
    MemMgr_Free(p);
}

// The rectangle of the back buffer written as a PNG with every alpha 255.
void SaveScreenRect(const char* file, int32_t x, int32_t y, int32_t w, int32_t h, const char* unsupported) {
    VertexBuilder_Flush();
    int32_t format = 0;
    uint8_t* pixels = GR_Screen_GrabRect(x, y, w, h, &format);
    if (!pixels) return;
    if (format == TEXFMT_RGBA8) {
        const size_t count = size_t(w) * size_t(h);
        for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 0xFF;
        // The name resolves in the save area like every written file.
        write_png_file(file, pixels, w, h, -1);
    } else {
        ReportRuntimeError(unsupported, GR_Surface_FormatName(format));
    }
    MemMgr_Free(pixels);
}

} // namespace

int32_t ReadPixelAsValue(RValue* result, const uint8_t* p, int32_t format) {
    double values[4];
    switch (format) {
    case TEXFMT_RGBA8:
        RValue_AssignReal(result, double(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                         uint32_t(p[3]) << 24));
        return 1;
    case TEXFMT_R16F:
        RValue_AssignReal(result, HalfAt(p));
        return 1;
    case TEXFMT_R32F:
        RValue_AssignReal(result, FloatAt(p));
        return 1;
    case TEXFMT_RGBA4: {
        const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        const uint32_t n = Widen4(v & 15) << 16 | Widen4((v >> 4) & 15) << 8 | Widen4((v >> 8) & 15) |
                           Widen4((v >> 12) & 15) << 24;
        RValue_AssignReal(result, double(n));
        return 1;
    }
    case TEXFMT_R8:
        RValue_AssignReal(result, p[0]);
        return 1;
    case TEXFMT_RG8:
        RValue_AssignReal(result, double(uint32_t(p[0]) | uint32_t(p[1]) << 8));
        return 1;
    case TEXFMT_RGBA16F:
        for (int i = 0; i < 4; ++i) values[i] = HalfAt(p + 2 * i);
        CreateRealArrayFrom(result, values, 4);
        return 1;
    case TEXFMT_RGBA32F:
        for (int i = 0; i < 4; ++i) values[i] = FloatAt(p + 4 * i);
        CreateRealArrayFrom(result, values, 4);
        return 1;
    default:
        return -1;
    }
}

DRAW_BUILTIN(F_DrawGetPixelExt) {
    if (argc < 2) return;
    GetPixel(result, args);
}

DRAW_BUILTIN(F_DrawGetPixel) {
    if (argc < 2) return;
    GetPixel(result, args);
    if ((result.kind & KIND_MASK) == VALUE_REAL) {
        RValue_AssignReal(&result, double(static_cast<uint32_t>(result.val) & 0xFFFFFFu));
    } else if ((result.kind & KIND_MASK) == VALUE_ARRAY && result.pArray->length > 3) {
        Array_SetLength(result.pArray, 3);
    }
}

DRAW_BUILTIN(F_ScreenSave) {
    if (argc < 1) return;
    const char* file = Arg_GetString(args, 0);
    int32_t x1, y1, x2, y2;
    AppSurface_GetDrawRect(&x1, &y1, &x2, &y2);
    if (x2 - x1 <= 0 || y2 - y1 <= 0) return;
    SaveScreenRect(file, x1, y1, x2 - x1, y2 - y1,
                   "screen_save() trying to save screen from surface with unsupported format %s");
}

DRAW_BUILTIN(F_ScreenSavePart) {
    if (argc < 5) return;
    const char* file = Arg_GetString(args, 0);
    int64_t x = I(args, 1), y = I(args, 2), w = I(args, 3), h = I(args, 4);
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    // The window's client size, which is also the size asked for when drawing offscreen.
    w = std::min<int64_t>(w, Display_ClientWidth() - x);
    h = std::min<int64_t>(h, Display_ClientHeight() - y);
    if (w <= 0 || h <= 0) return;
    SaveScreenRect(file, int32_t(x), int32_t(y), int32_t(w), int32_t(h),
                   "screen_save_part() trying to save screen from surface with unsupported format %s");
}

// ---- Sprite drawing ---------------------------------------------------------------------------------

namespace {

// The sprite argument checked against the sprite table (reported when out of range or deleted).
int32_t SpriteArg(const RValue* args, int i) {
    return Arg_GetRefChecked(args, i, REFTYPE_SPRITE, &Sprite_Exists);
}

// A negative frame drawn from an instance is the instance's own image.
float FrameArg(BRObjectBase* self, const RValue* args, int i) {
    const float frame = F(args, i);
    if (frame < 0.0f && self && self->m_objectKind == OBJECT_KIND_INSTANCE)
        return static_cast<CInstance*>(self)->GetImageIndex();
    return frame;
}

// The sprite, or null after "Unable to render sprite %d\n".
const CSprite* RenderableSprite(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) ReportRuntimeError("Unable to render sprite %d\n", index);
    return sprite;
}

bool IsVector(const CSprite* sprite) {
    return sprite->type == SPRITE_TYPE_SWF || sprite->type == SPRITE_TYPE_SVG;
}

// Refuses vector and skeleton sprites with the built-in's texts -> whether the draw may go on.
bool BitmapOnly(const CSprite* sprite, const char* name) {
    if (IsVector(sprite)) {
        ReportRuntimeError("%s: not supported for vector sprites", name);
        return false;
    }
    if (sprite->type == SPRITE_TYPE_SKELETON) {
        ReportRuntimeError("%s: not supported for skeleton based sprites", name);
        return false;
    }
    return true;
}

// Reports a skeleton sprite; the draw goes on.
void NoteSkeleton(const CSprite* sprite, const char* name) {
    if (sprite->type == SPRITE_TYPE_SKELETON)
        ReportRuntimeError("%s: not supported for skeleton based sprites", name);
}

void DrawTiled(BRObjectBase* self, const RValue* args, bool ext, const char* name) {
    const int32_t index = SpriteArg(args, 0);
    if (!CurrentRoom) return;
    const float frame = FrameArg(self, args, 1);
    const CSprite* sprite = RenderableSprite(index);
    if (!sprite) return;
    NoteSkeleton(sprite, name);
    const float xScale = ext ? F(args, 4) : 1.0f, yScale = ext ? F(args, 5) : 1.0f;
    const int32_t colour = ext ? I(args, 6) : 0xFFFFFF;
    const float alpha = ext ? F(args, 7) : GR_Draw_GetAlpha();
    sprite->DrawTiled(frame, F(args, 2), F(args, 3), xScale, yScale, true, true, 0.0f, 0.0f,
                      float(CurrentRoom->m_width), float(CurrentRoom->m_height), colour, alpha);
}

} // namespace

DRAW_BUILTIN(F_DrawSprite) {
    if (argc < 4) return;
    const int32_t index = SpriteArg(args, 0);
    const float frame = FrameArg(self, args, 1);
    if (const CSprite* sprite = RenderableSprite(index)) sprite->DrawSimple(frame, F(args, 2), F(args, 3));
}

DRAW_BUILTIN(F_DrawSelf) {
    DrawSelf(self);
}

DRAW_BUILTIN(F_DrawSpriteExt) {
    if (argc < 9) return;
    const int32_t index = SpriteArg(args, 0);
    const float frame = FrameArg(self, args, 1);
    const CSprite* sprite = RenderableSprite(index);
    if (!sprite) return;
    auto* instance =
        self && self->m_objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
    const DrawingInstanceScope scope(instance && instance->i_spriteindex == index ? instance : nullptr,
                                     g_pDrawingInstance);
    sprite->Draw(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), I(args, 7), F(args, 8));
}

DRAW_BUILTIN(F_DrawSpriteGeneral) {
    if (argc < 16) return;
    const int32_t index = SpriteArg(args, 0);
    const float frame = FrameArg(self, args, 1);
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite || !BitmapOnly(sprite, "draw_sprite_general")) return;
    sprite->DrawGeneral(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                        F(args, 8), F(args, 9), F(args, 10), I(args, 11), I(args, 12), I(args, 13),
                        I(args, 14), F(args, 15));
}

DRAW_BUILTIN(F_DrawSpritePart) {
    if (argc < 8) return;
    const int32_t index = SpriteArg(args, 0);
    const float frame = FrameArg(self, args, 1);
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite || !BitmapOnly(sprite, "draw_sprite_part")) return;
    sprite->DrawPart(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), 1.0f,
                     1.0f, 0xFFFFFF, GR_Draw_GetAlpha());
}

DRAW_BUILTIN(F_DrawSpritePartExt) {
    if (argc < 12) return;
    const int32_t index = SpriteArg(args, 0);
    const float frame = FrameArg(self, args, 1);
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite || !BitmapOnly(sprite, "draw_sprite_part_ext")) return;
    sprite->DrawPart(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                     F(args, 8), F(args, 9), I(args, 10), F(args, 11));
}

DRAW_BUILTIN(F_DrawSpritePos) {
    if (argc < 11) return;
    const int32_t index = SpriteArg(args, 0);
    const float frame = FrameArg(self, args, 1);
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) {
        ReportRuntimeError("Trying to draw non-existing sprite.");
        return;
    }
    if (!BitmapOnly(sprite, "draw_sprite_pos")) return;
    sprite->DrawPos(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8),
                    F(args, 9), F(args, 10));
}

DRAW_BUILTIN(F_DrawSpriteStretched) {
    if (argc < 6) return;
    const int32_t index = SpriteArg(args, 0);
    const float frame = FrameArg(self, args, 1);
    const CSprite* sprite = RenderableSprite(index);
    if (!sprite) return;
    NoteSkeleton(sprite, "draw_sprite_stretched");
    sprite->DrawStretched(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), 0xFFFFFF,
                          GR_Draw_GetAlpha());
}

DRAW_BUILTIN(F_DrawSpriteStretchedExt) {
    if (argc < 8) return;
    const int32_t index = SpriteArg(args, 0);
    const float frame = FrameArg(self, args, 1);
    const CSprite* sprite = RenderableSprite(index);
    if (!sprite) return;
    NoteSkeleton(sprite, "draw_sprite_stretched_ext");
    sprite->DrawStretched(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6), F(args, 7));
}

DRAW_BUILTIN(F_DrawSpriteTiled) {
    if (argc < 4) return;
    DrawTiled(self, args, false, "draw_sprite_tiled");
}

DRAW_BUILTIN(F_DrawSpriteTiledExt) {
    if (argc < 8) return;
    DrawTiled(self, args, true, "draw_sprite_tiled_ext");
}

// ---- Surface drawing --------------------------------------------------------------------------------

namespace {

// The surface argument -> -1 after "Trying to use non-existing surface." when there is none.
int32_t ExistingSurface(const RValue* args) {
    const int32_t id = Arg_GetRefChecked(args, 0, REFTYPE_SURFACE, nullptr);
    if (GR_Surface_Exists(id)) return id;
    ReportRuntimeError("Trying to use non-existing surface.");
    return -1;
}

void DrawSurfaceTiledArgs(const RValue* args, bool ext) {
    const int32_t id = ExistingSurface(args);
    if (id < 0 || !CurrentRoom) return;
    DrawSurfaceTiled(id, F(args, 1), F(args, 2), ext ? F(args, 3) : 1.0f, ext ? F(args, 4) : 1.0f, true, true,
                     0.0f, 0.0f, float(CurrentRoom->m_width), float(CurrentRoom->m_height),
                     ext ? I(args, 5) : 0xFFFFFF, ext ? F(args, 6) : GR_Draw_GetAlpha());
}

} // namespace

DRAW_BUILTIN(F_DrawSurface) {
    if (argc < 3) return;
    const int32_t id = ExistingSurface(args);
    if (id >= 0) DrawSurface(id, F(args, 1), F(args, 2));
}
DRAW_BUILTIN(F_DrawSurfaceExt) {
    if (argc < 8) return;
    const int32_t id = ExistingSurface(args);
    if (id >= 0)
        DrawSurfaceExt(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6),
                       F(args, 7));
}
DRAW_BUILTIN(F_DrawSurfaceStretched) {
    if (argc < 5) return;
    const int32_t id = ExistingSurface(args);
    if (id >= 0)
        DrawSurfaceStretched(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), 0xFFFFFF,
                             GR_Draw_GetAlpha());
}
DRAW_BUILTIN(F_DrawSurfaceStretchedExt) {
    if (argc < 7) return;
    const int32_t id = ExistingSurface(args);
    if (id >= 0)
        DrawSurfaceStretched(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), I(args, 5), F(args, 6));
}
DRAW_BUILTIN(F_DrawSurfacePart) {
    if (argc < 7) return;
    const int32_t id = ExistingSurface(args);
    if (id >= 0)
        DrawSurfacePartExt(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), 1.0f,
                           1.0f, 0xFFFFFF, GR_Draw_GetAlpha());
}
DRAW_BUILTIN(F_DrawSurfacePartExt) {
    if (argc < 11) return;
    const int32_t id = ExistingSurface(args);
    if (id >= 0)
        DrawSurfacePartExt(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6),
                           F(args, 7), F(args, 8), I(args, 9), F(args, 10));
}
DRAW_BUILTIN(F_DrawSurfaceGeneral) {
    if (argc < 15) return;
    const int32_t id = ExistingSurface(args);
    if (id >= 0)
        DrawSurfaceGeneral(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6),
                           F(args, 7), F(args, 8), F(args, 9), I(args, 10), I(args, 11), I(args, 12),
                           I(args, 13), F(args, 14));
}
DRAW_BUILTIN(F_DrawSurfaceTiled) {
    if (argc < 3) return;
    DrawSurfaceTiledArgs(args, false);
}
DRAW_BUILTIN(F_DrawSurfaceTiledExt) {
    if (argc < 7) return;
    DrawSurfaceTiledArgs(args, true);
}

// ---- Drawing flags ----------------------------------------------------------------------------------

DRAW_BUILTIN(F_ShaderEnableCornerId) {
    if (argc < 1) return;
    g_CornerIdMarking = Arg_GetBool(args, 0);
}
DRAW_BUILTIN(F_DrawEnableSwfAA) {
    if (argc < 1) return;
    g_SpriteDrawFlags.swfAntiAlias = Arg_GetBool(args, 0);
}
DRAW_BUILTIN(F_DrawEnableSvgAA) {
    if (argc < 1) return;
    g_SpriteDrawFlags.svgAntiAlias = Arg_GetBool(args, 0);
}
DRAW_BUILTIN(F_DrawSetSwfAALevel) {
    if (argc < 1) return;
    g_SpriteDrawFlags.swfAntiAliasLevel = std::clamp(F(args, 0), 0.0f, 1.0f);
}
DRAW_BUILTIN(F_DrawSetSvgAALevel) {
    if (argc < 1) return;
    g_SpriteDrawFlags.svgAntiAliasLevel = std::clamp(F(args, 0), 0.0f, 1.0f);
}
DRAW_BUILTIN(F_DrawGetSwfAALevel) {
    RValue_AssignReal(&result, g_SpriteDrawFlags.swfAntiAliasLevel);
}
DRAW_BUILTIN(F_DrawGetSvgAALevel) {
    RValue_AssignReal(&result, g_SpriteDrawFlags.svgAntiAliasLevel);
}
DRAW_BUILTIN(F_DrawEnableSkeletonBlendModes) {
    if (argc < 1) return;
    g_SpriteDrawFlags.skeletonBlendModes = Arg_GetBool(args, 0);
}
DRAW_BUILTIN(F_DrawGetEnableSkeletonBlendModes) {
    RValue_AssignBool(&result, g_SpriteDrawFlags.skeletonBlendModes);
}
DRAW_BUILTIN(F_DrawEnableSkeletonBlendOverride) {
    if (argc < 1) return;
    g_SpriteDrawFlags.skeletonBlendOverride = Arg_GetBool(args, 0);
}
DRAW_BUILTIN(F_DrawGetEnableSkeletonBlendOverride) {
    RValue_AssignBool(&result, g_SpriteDrawFlags.skeletonBlendOverride);
}
