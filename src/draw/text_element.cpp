#include "draw/text_element.h"

#include <vector>

#include "draw/draw_entries.h"
#include "draw/draw_state.h"
#include "gfx/matrix.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/text/text.h"
#include "gfx/vertex_builder.h"
#include "world/layers/layer_records.h"

namespace {

// Comparison and stencil-operation codes of the render states.
constexpr uint32_t kCompareEqual = 3, kCompareLessEqual = 4, kCompareGreater = 5;
constexpr uint32_t kStencilZero = 2, kStencilReplace = 3, kStencilIncrementWrap = 7;

StencilClipRecord g_BaseRecord;                // the states found before the first level
std::vector<StencilClipRecord>& ClipLevels() { // one record per level, innermost last
    static auto* levels = new std::vector<StencilClipRecord>();
    return *levels;
}

void Set(int n, uint32_t value) {
    RenderStateManager::SetRenderState(n, value);
}

void AlphaTestOn() {
    Set(RS_ALPHATESTENABLE, 1);
    Set(RS_ALPHAREF, 0);
    Set(RS_ALPHAFUNC, kCompareGreater);
}

// The frame's area, one pixel larger each way, white and untextured at the draw depth.
void DrawFrameQuad(float width, float height) {
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    const float z = GetCurrentDrawDepth(), r = width + 1.0f, b = height + 1.0f;
    if (auto* v = static_cast<Vertex*>(VertexBuilder_AllocVertices(PRIM_TRIANGLESTRIP, nullptr, 16, 4))) {
        v[0] = {0.0f, 0.0f, z, 0xFFFFFFFFu};
        v[1] = {r, 0.0f, z, 0xFFFFFFFFu};
        v[2] = {0.0f, b, z, 0xFFFFFFFFu};
        v[3] = {r, b, z, 0xFFFFFFFFu};
    }
    VertexBuilder_Flush();
}

// Indices into StencilClipRecord::values.
enum { kRef, kEnable, kFunc, kPass, kColourWrite, kDepthWrite, kAlphaTest, kAlphaRef, kAlphaFunc };

} // namespace

void StencilClipRecord::Save() {
    for (int i = 0; i < 9; ++i) values[i] = RenderStateManager::GetRenderState(kStates[i]);
}

void StencilClipRecord::Restore() const {
    for (int i = 0; i < 9; ++i) {
        if (values[i] != kNotSaved) Set(kStates[i], values[i]);
    }
}

int32_t Text_ClipLevelCount() {
    return static_cast<int32_t>(ClipLevels().size());
}

void Text_DrawFramed(const char* text, int32_t font, uint32_t colour, float alpha, float frameWidth,
                     float frameHeight, int32_t alignment, bool wrap, int32_t wrapMode, float charSpacing,
                     float lineSpacing, float paragraphSpacing) {
    const int32_t savedFont = Text_GetFont();
    const uint32_t savedColour = g_DrawState.colour;
    const int32_t savedAlpha = g_DrawState.alpha;
    DrawSetFont(font);
    DrawSetColour(static_cast<int32_t>(colour & 0xFFFFFFu));
    DrawSetAlpha(alpha);

    TStringList lines;
    float width = 0, height = 0;
    Text_LayoutParagraphs(text, &lines, static_cast<int32_t>(frameWidth), static_cast<int32_t>(frameHeight),
                          alignment, wrap, wrapMode, charSpacing, lineSpacing, paragraphSpacing, &width,
                          &height);
    const bool clip = wrap && (width > frameWidth + 2.0f || height > frameHeight + 2.0f);
    bool alphaTestWasOff = false;
    if (clip) {
        std::vector<StencilClipRecord>& levels = ClipLevels();
        if (levels.empty()) {
            g_BaseRecord.Save();
            Set(RS_STENCILENABLE, 1);
        }
        StencilClipRecord record;
        record.Save();
        levels.push_back(record);
        alphaTestWasOff = record.values[kAlphaTest] == 0;
        Set(RS_STENCILREF, static_cast<uint32_t>(levels.size()));
        Set(RS_STENCILFUNC, kCompareGreater);
        Set(RS_STENCILPASS, kStencilReplace);
        Set(RS_COLORWRITEENABLE, 0);
        Set(RS_ZWRITEENABLE, 0);
        if (alphaTestWasOff) AlphaTestOn();
        DrawFrameQuad(frameWidth, frameHeight);
        Set(RS_STENCILPASS, kStencilIncrementWrap);
        Set(RS_STENCILFUNC, kCompareLessEqual);
        Set(RS_COLORWRITEENABLE, record.values[kColourWrite]);
        Set(RS_ZWRITEENABLE, record.values[kDepthWrite]);
        if (alphaTestWasOff) {
            Set(RS_ALPHATESTENABLE, 0);
            Set(RS_ALPHAREF, record.values[kAlphaRef]);
            Set(RS_ALPHAFUNC, record.values[kAlphaFunc]);
        }
    }

    Text_DrawLines(0.0f, 0.0f, &lines, charSpacing, nullptr);

    if (clip) {
        if (alphaTestWasOff) AlphaTestOn();
        Set(RS_STENCILPASS, kStencilZero);
        Set(RS_STENCILFUNC, kCompareEqual);
        Set(RS_COLORWRITEENABLE, 0);
        Set(RS_ZWRITEENABLE, 0);
        DrawFrameQuad(frameWidth, frameHeight);
        std::vector<StencilClipRecord>& levels = ClipLevels();
        levels.back().Restore();
        levels.pop_back();
        if (levels.empty()) g_BaseRecord.Restore();
    }

    DrawSetFont(savedFont);
    g_DrawState.colour = savedColour;
    g_DrawState.alpha = savedAlpha;
    lines.Clear();
}

void Layer_DrawTextElement(const RoomLayer*, const LayerTextElement* e) {
    if (!e->text || !e->text[0]) return;
    float ox = e->xorigin, oy = e->yorigin;
    if (e->origin != 0) {
        float width = e->frame_width, height = e->frame_height;
        if (!e->wrap)
            Text_MeasureWithFont(e->text, e->font_index, e->char_spacing, e->line_spacing,
                                 e->paragraph_spacing, &width, &height);
        ox += float(e->origin % 3) * width * 0.5f;
        oy += float(e->origin / 3) * height * 0.5f;
    }
    Matrix44 local, step, product;
    Matrix_Identity(&local);
    bool used = false;
    auto apply = [&](const Matrix44& m) {
        Matrix_MultiplyNoAlias(&product, local, m);
        local = product;
        used = true;
    };
    if (ox != 0 || oy != 0) {
        Matrix_Identity(&step);
        step.m[12] = -ox, step.m[13] = -oy;
        apply(step);
    }
    if (e->xscale != 1 || e->yscale != 1) {
        Matrix_Identity(&step);
        step.m[0] = e->xscale, step.m[5] = e->yscale;
        apply(step);
    }
    if (e->angle != 0) {
        Matrix_BuildRotationZ(&step, e->angle);
        apply(step);
    }
    if (e->x != 0 || e->y != 0) {
        Matrix_Identity(&step);
        step.m[12] = e->x, step.m[13] = e->y;
        apply(step);
    }
    Matrix44 world;
    if (used) {
        GR_GetMatrix(MATRIX_WORLD, &world);
        Matrix_MultiplyNoAlias(&product, local, world);
        GR_SetMatrix(MATRIX_WORLD, product);
    }
    Text_DrawFramed(e->text, e->font_index, e->blend, e->alpha, e->frame_width, e->frame_height,
                    static_cast<int32_t>(e->alignment), e->wrap, e->wrap_mode, e->char_spacing,
                    e->line_spacing, e->paragraph_spacing);
    if (used) GR_SetMatrix(MATRIX_WORLD, world);
}
