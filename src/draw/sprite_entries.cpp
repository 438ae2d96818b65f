// The typed sprite entries of compiled scripts and the drawing instance.
#include "draw/draw_entries.h"
#include "draw/draw_state.h"
#include "draw/drawing_instance.h"
#include "gfx/skeleton_instance.h"
#include "gfx/sprite.h"
#include "runtime/error_report.h"
#include "runtime/value.h"
#include "world/instance.h"

CInstance* g_pDrawingInstance = nullptr;

DrawingInstanceScope::DrawingInstanceScope(CInstance* during, CInstance* after)
    : after_(after), skeletonBefore_(g_SkeletonCurrentInstance) {
    g_pDrawingInstance = during;
    g_SkeletonCurrentInstance = during;
}

DrawingInstanceScope::~DrawingInstanceScope() {
    g_pDrawingInstance = after_;
    g_SkeletonCurrentInstance = skeletonBefore_;
}

namespace {

CInstance* AsInstance(BRObjectBase* self) {
    return self && self->m_objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

// A frame below 0 becomes the calling instance's image index -> false after the report when self
// is not an instance. -0.0 and NaN are not below 0.
bool ResolveFrame(BRObjectBase* self, float* frame, const char* text) {
    if (!(*frame < 0.0f)) return true;
    CInstance* instance = AsInstance(self);
    if (!instance) {
        ReportRuntimeErrorText(text);
        return false;
    }
    *frame = instance->GetImageIndex();
    return true;
}

const CSprite* SpriteToDraw(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) ReportRuntimeError("Unable to render sprite %d\n", index);
    return sprite;
}

} // namespace

void DrawSpriteExt(BRObjectBase* self, int32_t sprite, float frame, float x, float y, float xScale,
                   float yScale, float angle, int32_t colour, float alpha) {
    if (!ResolveFrame(self, &frame,
                      "draw_sprite_ext() can only be called with a negative index from an instance\n"))
        return;
    const CSprite* s = SpriteToDraw(sprite);
    if (!s) return;
    CInstance* instance = AsInstance(self);
    const DrawingInstanceScope scope(instance && instance->i_spriteindex == sprite ? instance : nullptr,
                                     g_pDrawingInstance);
    s->Draw(frame, x, y, xScale, yScale, angle, colour & 0xFFFFFF, alpha);
}

void DrawSprite(BRObjectBase* self, int32_t sprite, float frame, float x, float y) {
    if (!ResolveFrame(self, &frame,
                      "draw_sprite() can only be called with a negative index from an instance\n"))
        return;
    if (const CSprite* s = SpriteToDraw(sprite)) s->DrawSimple(frame, x, y);
}

void DrawSelf(BRObjectBase* self) {
    CInstance* instance = AsInstance(self);
    if (!instance) {
        ReportRuntimeErrorText("draw_self() can only be called from an instance\n");
        return;
    }
    const CSprite* s = Sprite_Get(instance->i_spriteindex);
    if (!s) return;
    const float frame = instance->GetImageIndex() + instance->i_imagewrapoffset;
    instance->i_imagewrapoffset = 0;
    const DrawingInstanceScope scope(instance, nullptr);
    s->Draw(frame, instance->i_x, instance->i_y, instance->i_imagescalex, instance->i_imagescaley,
            instance->i_imageangle, static_cast<int32_t>(instance->i_imageblend), instance->i_imagealpha);
}

void DrawSpritePart(BRObjectBase* self, int32_t sprite, float frame, float left, float top, float width,
                    float height, float x, float y) {
    if (!ResolveFrame(self, &frame,
                      "draw_sprite_part() can only be called with a negative index from an instance\n"))
        return;
    if (const CSprite* s = SpriteToDraw(sprite))
        s->DrawPart(frame, left, top, width, height, x, y, 1.0f, 1.0f, 0xFFFFFF, GR_Draw_GetAlpha());
}

RValue& SpriteGetTexture(RValue& result, int32_t sprite, int32_t frame) {
    const CSprite* s = Sprite_Get(sprite);
    if (!s) {
        ReportRuntimeErrorText("Trying to get texture from non-existing sprite.");
        return result;
    }
    if (s->type == SPRITE_TYPE_SWF || s->type == SPRITE_TYPE_SVG)
        ReportRuntimeErrorText("sprite_get_texture: not supported for vector sprites");
    else if (s->type == SPRITE_TYPE_SKELETON)
        ReportRuntimeErrorText("sprite_get_texture: not supported for skeleton based sprites");
    RValue_Release(&result);
    RValue_InitPtr(&result, reinterpret_cast<void*>(s->GetTexture(frame)));
    return result;
}
