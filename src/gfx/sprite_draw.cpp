// Sprite drawing: the frame chosen from the subimage, culling against the view, and each frame
// handed to the texture-page quad drawers (bitmap sprites) by entry or, for sprites without frame
// records, by page. A frame that cannot be drawn prints its line and the game goes on.
#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "base/profiler_hook.h"
#include "gfx/matrix_set.h"
#include "gfx/nine_slice.h"
#include "gfx/skeleton_instance.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "gfx/sprite_internal.h"
#include "gfx/texture_draw.h"
#include "gfx/tpage_entry.h"
#include "gfx/vertex_builder.h"
#include "gfx/view_frustum.h"
#include "runtime/error_report.h"

using sprite_detail::FrameIndex;

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// Whether the sphere around the drawing position can be seen (always, with culling off).
bool InView(float x, float y, float radius) {
    if (g_SpriteCullOff) return true;
    const float point[3] = {x, y, GetCurrentDrawDepth()};
    return Sprite_SphereInView(point, radius, true);
}

void NotLoaded(const CSprite& s) {
    g_pDebugConsole->Output("Error: Texture page for %s is not loaded\n", s.name ? s.name : "");
}

void Failed(const CSprite& s, int path) {
    if (path < 0)
        g_pDebugConsole->Output("Error attempting to draw sprite %s\n", s.name ? s.name : "");
    else
        g_pDebugConsole->Output("Error attempting to draw sprite (%d) %s\n", path, s.name ? s.name : "");
}

void RefuseNineSlice() {
    ReportRuntimeError("This function can't be used to draw sprites that have nine-slice drawing enabled");
}

bool NineSliceOn(const CSprite& s) {
    return s.type == SPRITE_TYPE_BITMAP && s.nineSlice && s.nineSlice->enabled;
}

// The frame's entry, or null past the records; *page the frame's page for sprites without records.
TPageEntry* FrameEntry(const CSprite& s, int32_t frame) {
    return size_t(frame) < s.frames.size() ? s.frames[size_t(frame)] : nullptr;
}
int32_t FramePage(const CSprite& s, int32_t frame) {
    return size_t(frame) < s.textureIds.size() ? s.textureIds[size_t(frame)] : -1;
}

// The frame drawn through its nine-slice settings (which keep the cached mesh of tiled layouts).
void DrawNineSlice(const CSprite& s, int32_t frame, float x, float y, float targetWidth, float targetHeight,
                   float angleDegrees, int32_t colour, float alpha, bool useOrigin) {
    s.nineSlice->Draw(x, y, targetWidth, targetHeight, angleDegrees, colour, alpha, frame, s, !useOrigin);
}

// The subimage truncated to an integer (as vector frames are chosen), within the int range.
int32_t Truncated(float subimage) {
    if (!std::isfinite(subimage)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(double(subimage)), -2147483648.0, 2147483647.0));
}

// A vector frame with the sprite's origin (or none, for stretched draws).
void DrawVector(const CSprite& s, int32_t frame, float x, float y, float xScale, float yScale, float angle,
                int32_t colour, float alpha, bool useOrigin = true) {
    const float xo = useOrigin ? float(s.xOrigin) : 0.0f, yo = useOrigin ? float(s.yOrigin) : 0.0f;
    if (s.type == SPRITE_TYPE_SWF)
        s.DrawSWF(frame, xo, yo, x, y, xScale, yScale, angle, colour, alpha);
    else
        s.DrawSVG(frame, xo, yo, x, y, xScale, yScale, angle, colour, alpha);
}

// A skeleton sprite posed for the subimage itself (not reduced to a frame) and drawn.
void DrawSkeleton(const CSprite& s, float subimage, float x, float y, float xScale, float yScale, float angle,
                  int32_t colour, float alpha) {
    if (s.skeleton) s.skeleton->DrawForSprite(subimage, x, y, xScale, yScale, angle, colour, alpha, &s);
}

// The instance published as the current skeleton instance for one draw, the one before put back.
class CurrentSkeletonInstance {
public:
    explicit CurrentSkeletonInstance(BRObjectBase* instance) : before_(g_SkeletonCurrentInstance) {
        g_SkeletonCurrentInstance = instance;
    }
    ~CurrentSkeletonInstance() { g_SkeletonCurrentInstance = before_; }
    CurrentSkeletonInstance(const CurrentSkeletonInstance&) = delete;
    CurrentSkeletonInstance& operator=(const CurrentSkeletonInstance&) = delete;

private:
    BRObjectBase* before_;
};

// The full quad of a bitmap frame with origin, scale and angle (degrees); `entryPath` and
// `pagePath` number the failure lines (-1: the unnumbered one).
void DrawBitmapFrame(const CSprite& s, int32_t frame, float xOrigin, float yOrigin, float x, float y,
                     float xScale, float yScale, float angleDegrees, int32_t colour, float alpha,
                     int entryPath, int pagePath) {
    const float angle = angleDegrees * kDegreesToRadians;
    if (!s.frames.empty()) {
        TPageEntry* e = FrameEntry(s, frame);
        if (!e) return NotLoaded(s);
        if (!GR_Texture_DrawEntry(e, xOrigin, yOrigin, x, y, xScale, yScale, angle, colour, alpha))
            Failed(s, entryPath);
        return;
    }
    if (!GR_Texture_Draw(FramePage(s, frame), xOrigin, yOrigin, x, y, xScale, yScale, angle, colour, alpha))
        Failed(s, pagePath);
}

// The unscaled white frame with its top-left at (x, y) and the draw alpha.
void DrawBitmapSimple(const CSprite& s, int32_t frame, float x, float y, int entryPath, int pagePath) {
    if (!s.frames.empty()) {
        TPageEntry* e = FrameEntry(s, frame);
        if (!e) return NotLoaded(s);
        if (!GR_Texture_DrawEntrySimple(e, x, y)) Failed(s, entryPath);
        return;
    }
    if (!GR_Texture_DrawSimple(FramePage(s, frame), x, y)) Failed(s, pagePath);
}

} // namespace

void CSprite::Draw(float subimage, float x, float y, float xScale, float yScale, float angle, int32_t colour,
                   float alpha) const {
    if (frameCount < 1 || (sequence && subimage < 0.0f)) return;
    const ProfilerScope profile(PROFILE_KIND_STAGE, PROFILE_STAGE_SPRITE_DRAW);
    if (type != SPRITE_TYPE_SKELETON) {
        const float radius =
            std::max(std::fabs(float(cullRadius) * xScale), std::fabs(float(cullRadius) * yScale));
        if (!InView(x, y, radius)) return;
    }
    const int32_t frame = FrameIndex(subimage, frameCount, false);
    switch (type) {
    case SPRITE_TYPE_SWF:
    case SPRITE_TYPE_SVG:
        return DrawVector(*this, frame, x, y, xScale, yScale, angle, colour, alpha);
    case SPRITE_TYPE_SKELETON:
        return DrawSkeleton(*this, subimage, x, y, xScale, yScale, angle, colour, alpha);
    default:
        break;
    }
    if (NineSliceOn(*this))
        return DrawNineSlice(*this, frame, x, y, float(width) * xScale, float(height) * yScale, angle, colour,
                             alpha, true);
    DrawBitmapFrame(*this, frame, float(xOrigin), float(yOrigin), x, y, xScale, yScale, angle, colour, alpha,
                    -1, -1);
}

void CSprite::DrawInstance(const SpriteInstanceView& v) const {
    if (frameCount <= 0) return;
    const ProfilerScope profile(PROFILE_KIND_STAGE, PROFILE_STAGE_SPRITE_DRAW);
    if (type != SPRITE_TYPE_SKELETON) {
        const float radius =
            std::max(std::fabs(float(cullRadius) * v.xScale), std::fabs(float(cullRadius) * v.yScale));
        if (!InView(v.x, v.y, radius)) return;
    }
    const int32_t frame = FrameIndex(v.imageIndex, frameCount, false);
    switch (type) {
    case SPRITE_TYPE_SWF:
    case SPRITE_TYPE_SVG:
        return DrawVector(*this, frame, v.x, v.y, v.xScale, v.yScale, v.angle, v.blend, v.alpha);
    case SPRITE_TYPE_SKELETON: {
        const CurrentSkeletonInstance current(v.instance);
        return DrawSkeleton(*this, v.imageIndex, v.x, v.y, v.xScale, v.yScale, v.angle, v.blend, v.alpha);
    }
    default:
        break;
    }
    if (NineSliceOn(*this))
        return DrawNineSlice(*this, frame, v.x, v.y, float(width) * v.xScale, float(height) * v.yScale,
                             v.angle, v.blend, v.alpha, true);
    DrawBitmapFrame(*this, frame, float(xOrigin), float(yOrigin), v.x, v.y, v.xScale, v.yScale, v.angle,
                    v.blend, v.alpha, 3, 4);
}

void CSprite::DrawSimple(float subimage, float x, float y) const {
    const ProfilerScope profile(PROFILE_KIND_STAGE, PROFILE_STAGE_SPRITE_DRAW_SIMPLE);
    if (frameCount < 1 || (sequence && subimage < 0.0f)) return;
    const int32_t frame = type == SPRITE_TYPE_SKELETON ? 0 : FrameIndex(subimage, frameCount, false);
    if (type != SPRITE_TYPE_SKELETON && !InView(x, y, float(cullRadius))) return;
    switch (type) {
    case SPRITE_TYPE_SWF:
    case SPRITE_TYPE_SVG:
        return DrawVector(*this, frame, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    case SPRITE_TYPE_SKELETON:
        return DrawSkeleton(*this, subimage, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    default:
        break;
    }
    if (NineSliceOn(*this))
        return DrawNineSlice(*this, frame, x, y, float(width), float(height), 0.0f, 0xFFFFFF, 1.0f, true);
    DrawBitmapSimple(*this, frame, x - float(xOrigin), y - float(yOrigin), 7, 6);
}

void CSprite::DrawSimpleInstance(const SpriteInstanceView& v) const {
    const ProfilerScope profile(PROFILE_KIND_STAGE, PROFILE_STAGE_SPRITE_DRAW_SIMPLE);
    if (type != SPRITE_TYPE_SKELETON && !InView(v.x, v.y, float(cullRadius))) return;
    if (frameCount <= 0) return;
    const int32_t frame = FrameIndex(v.imageIndex, frameCount, true);
    switch (type) {
    case SPRITE_TYPE_SWF:
    case SPRITE_TYPE_SVG:
        return DrawVector(*this, frame, v.x, v.y, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    case SPRITE_TYPE_SKELETON: {
        const CurrentSkeletonInstance current(v.instance);
        return DrawSkeleton(*this, v.imageIndex, v.x, v.y, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    }
    default:
        break;
    }
    if (NineSliceOn(*this)) {
        // The index brought into [0, n) first, then truncated.
        double wrapped =
            std::isfinite(v.imageIndex) ? std::fmod(double(v.imageIndex), double(frameCount)) : 0.0;
        wrapped = std::fmod(wrapped + double(frameCount), double(frameCount));
        return DrawNineSlice(*this, static_cast<int32_t>(wrapped), v.x, v.y, float(width), float(height),
                             0.0f, 0xFFFFFF, 1.0f, true);
    }
    DrawBitmapSimple(*this, frame, v.x - float(xOrigin), v.y - float(yOrigin), 9, 8);
}

void CSprite::DrawGeneral(float subimage, float left, float top, float w, float h, float x, float y,
                          float xScale, float yScale, float angle, int32_t colour1, int32_t colour2,
                          int32_t colour3, int32_t colour4, float alpha) const {
    if (frameCount < 1 || (sequence && subimage < 0.0f) || type != SPRITE_TYPE_BITMAP) return;
    const int32_t frame = FrameIndex(subimage, frameCount, false);
    if (!g_SpriteCullOff) {
        const double sw = double(w) * xScale, sh = double(h) * yScale;
        const double radians = double(angle) * kDegreesToRadians;
        const double c = std::cos(radians), s = std::sin(radians);
        const float point[3] = {float(x + (sw * c + sh * s) / 2.0), float(y + (sh * c - sw * s) / 2.0),
                                GetCurrentDrawDepth()};
        if (!Sprite_SphereInView(point, float(std::sqrt(sw * sw + sh * sh) / 2.0), true)) return;
    }
    if (NineSliceOn(*this)) return RefuseNineSlice();
    const float radians = angle * kDegreesToRadians;
    if (!frames.empty()) {
        TPageEntry* e = FrameEntry(*this, frame);
        if (!e) return NotLoaded(*this);
        if (!GR_Texture_DrawEntryGeneral(e, left, top, w, h, x, y, xScale, yScale, radians, colour1, colour2,
                                         colour3, colour4, alpha))
            Failed(*this, 14);
        return;
    }
    if (!GR_Texture_DrawGeneral(FramePage(*this, frame), left, top, w, h, x, y, xScale, yScale, radians,
                                colour1, colour2, colour3, colour4, alpha))
        Failed(*this, 15);
}

void CSprite::DrawPart(float subimage, float left, float top, float w, float h, float x, float y,
                       float xScale, float yScale, int32_t colour, float alpha) const {
    if (frameCount < 1 || (sequence && subimage < 0.0f) || type != SPRITE_TYPE_BITMAP) return;
    const int32_t frame = FrameIndex(subimage, frameCount, false);
    if (NineSliceOn(*this)) return RefuseNineSlice();
    if (!frames.empty()) {
        TPageEntry* e = FrameEntry(*this, frame);
        if (!e) return NotLoaded(*this);
        if (!GR_Texture_DrawEntryPart(e, left, top, w, h, x, y, xScale, yScale, 0.0f, colour, alpha))
            Failed(*this, 12);
        return;
    }
    if (!GR_Texture_DrawPart(FramePage(*this, frame), left, top, w, h, x, y, xScale, yScale, 0.0f, colour,
                             alpha))
        Failed(*this, 13);
}

void CSprite::DrawPos(float subimage, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                      float y4, float alpha) const {
    // Only bitmap frames are records of frames (a skeleton sprite's are its atlas pages).
    if (frameCount < 1 || (sequence && subimage < 0.0f) || type != SPRITE_TYPE_BITMAP) return;
    const int32_t frame = FrameIndex(subimage, frameCount, false);
    if (NineSliceOn(*this)) return RefuseNineSlice();
    if (frames.empty()) return;
    TPageEntry* e = FrameEntry(*this, frame);
    if (!e) return NotLoaded(*this);
    if (!GR_Texture_DrawEntryCorners(e, x1, y1, x2, y2, x3, y3, x4, y4, 0xFFFFFF, alpha)) Failed(*this, 5);
}

void CSprite::DrawStretched(float subimage, float x, float y, float w, float h, int32_t colour,
                            float alpha) const {
    if (frameCount < 1 || !(w > 0.0f) || !(h > 0.0f) || width <= 0 || height <= 0 ||
        (sequence && subimage < 0.0f))
        return;
    const float sx = w / float(width), sy = h / float(height);
    switch (type) {
    case SPRITE_TYPE_SWF:
        return DrawVector(*this, Truncated(subimage), x, y, sx, sy, 0.0f, colour, alpha, false);
    case SPRITE_TYPE_SVG:
        return DrawVector(*this, FrameIndex(subimage, frameCount, false), x, y, sx, sy, 0.0f, colour, alpha,
                          false);
    case SPRITE_TYPE_SKELETON:
        return; // not drawn stretched
    default:
        break;
    }
    const int32_t frame = FrameIndex(subimage, frameCount, false);
    if (NineSliceOn(*this)) return DrawNineSlice(*this, frame, x, y, w, h, 0.0f, colour, alpha, false);
    DrawBitmapFrame(*this, frame, 0.0f, 0.0f, x, y, sx, sy, 0.0f, colour, alpha, 10, 11);
}

void CSprite::DrawTiled(float subimage, float x, float y, float xScale, float yScale, bool tileHorizontal,
                        bool tileVertical, float regionLeft, float regionTop, float regionWidth,
                        float regionHeight, int32_t colour, float alpha) const {
    if (frameCount < 1 || (sequence && subimage < 0.0f)) return;
    switch (type) {
    case SPRITE_TYPE_SWF:
        return DrawSWFTiled(Truncated(subimage), x, y, xScale, yScale, tileHorizontal, tileVertical,
                            regionLeft, regionTop, regionWidth, regionHeight, colour, alpha);
    case SPRITE_TYPE_SVG:
        return DrawSVGTiled(FrameIndex(subimage, frameCount, false), x, y, xScale, yScale, tileHorizontal,
                            tileVertical, regionLeft, regionTop, regionWidth, regionHeight, colour, alpha);
    case SPRITE_TYPE_SKELETON:
        return; // not drawn tiled
    default:
        break;
    }
    if (NineSliceOn(*this)) return RefuseNineSlice();
    const int32_t frame = FrameIndex(subimage, frameCount, false);
    if (!frames.empty()) {
        TPageEntry* e = FrameEntry(*this, frame);
        if (!e) return NotLoaded(*this);
        if (!GR_Texture_DrawEntryTiled(e, float(xOrigin), float(yOrigin), x, y, xScale, yScale,
                                       tileHorizontal, tileVertical, colour, alpha))
            Failed(*this, 16);
        return;
    }
    if (!GR_Texture_DrawTiled(FramePage(*this, frame), float(xOrigin), float(yOrigin), x, y, xScale, yScale,
                              tileHorizontal, tileVertical, regionLeft, regionTop, regionWidth, regionHeight,
                              colour, alpha))
        Failed(*this, 17);
}
