// SDF switching and spread, the effect parameters, and the SDF passes.
#include "gfx/font/font_sdf.h"

#include <algorithm>

#include "base/console.h"
#include "gfx/font/font.h"
#include "gfx/font/font_freetype.h"
#include "gfx/render_state.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "runtime/conversions.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/value.h"

FontShaderHooks g_FontShaderHooks;

namespace {

enum SdfUniform {
    U_DIST_UV,
    U_DRAW_GLOW,
    U_GLOW_MINMAX,
    U_GLOW_COL,
    U_DRAW_OUTLINE,
    U_OUTLINE_THRESH,
    U_OUTLINE_COL,
    U_CORE_THRESH,
    U_CORE_COL,
    U_BLUR_MINMAX,
    U_BLUR_COL,
    U_COUNT
};

struct SdfShader {
    void* shader = nullptr;
    int32_t uniforms[U_COUNT];
};

struct SdfState {
    SdfShader shaders[3];
    int32_t active = -1;
    int32_t stage = 0;
    uint32_t savedMag = 0, savedMin = 0;
} g_Sdf;

bool UserShaderCurrent() {
    return g_FontShaderHooks.userShaderCurrent && g_FontShaderHooks.userShaderCurrent();
}

void Set(const SdfShader& s, SdfUniform u, std::initializer_list<float> values) {
    if (s.uniforms[u] < 0 || !g_FontShaderHooks.setUniformF) return;
    g_FontShaderHooks.setUniformF(s.uniforms[u], static_cast<int32_t>(values.size()), values.begin());
}

void SetColour(const SdfShader& s, SdfUniform u, uint32_t colour, float alpha) {
    Set(s, u,
        {float(colour & 0xFF) / 255.0f, float(colour >> 8 & 0xFF) / 255.0f,
         float(colour >> 16 & 0xFF) / 255.0f, alpha});
}

// ---- Effect parameter keys ----

float Clamp(float v, float lo, float hi) {
    if (!(v < hi)) return hi;
    if (!(v > lo)) return lo;
    return v;
}

RValue* Member(BRObjectBase* object, const char* name) {
    RValue* v = BRObjectBase_FindVarByName(object, name);
    return v && v->kind != VALUE_UNSET ? v : nullptr;
}

void ReadFloat(BRObjectBase* o, const char* key, float* out, float lo, float hi) {
    if (RValue* v = Member(o, key)) *out = Clamp(static_cast<float>(RValue_AsReal(v)), lo, hi);
}
void ReadBool(BRObjectBase* o, const char* key, bool* out) {
    if (RValue* v = Member(o, key)) *out = RValue_AsBool(v);
}
void ReadColour(BRObjectBase* o, const char* key, const char* american, uint32_t* out) {
    RValue* v = Member(o, key);
    if (!v) v = Member(o, american);
    if (v) *out = static_cast<uint32_t>(RValue_AsInt64(v));
}

} // namespace

void CFontTX::EnableSDF(bool on) {
    if (!IsFreeType()) return;
    sdfEnabled = on;
    if (cache.sdf != sdfEnabled) {
        cache.sdf = sdfEnabled;
        cache.Rebuild(*this);
    }
}

void CFontTX::SetSDFSpread(int32_t spread) {
    if (!IsFreeType()) return;
    sdfSpread = spread;
    if (cache.spread != spread) {
        cache.spread = spread;
        if (cache.sdf) cache.Rebuild(*this);
    }
}

void CFontTX::SetEffectParams(const RValue& params) {
    if (params.kind != VALUE_OBJECT || !params.pObj) return;
    BRObjectBase* o = params.pObj;
    FontEffectParams& e = effects;
    ReadFloat(o, "thickness", &e.thickness, -32, 32);
    ReadColour(o, "coreColour", "coreColor", &e.coreColour);
    ReadFloat(o, "coreAlpha", &e.coreAlpha, 0, 1);
    ReadBool(o, "glowEnable", &e.glowEnable);
    ReadFloat(o, "glowStart", &e.glowStart, 0, 64);
    ReadFloat(o, "glowEnd", &e.glowEnd, 0, 64);
    ReadColour(o, "glowColour", "glowColor", &e.glowColour);
    ReadFloat(o, "glowAlpha", &e.glowAlpha, 0, 1);
    ReadBool(o, "outlineEnable", &e.outlineEnable);
    ReadFloat(o, "outlineDistance", &e.outlineDistance, 0, 64);
    ReadColour(o, "outlineColour", "outlineColor", &e.outlineColour);
    ReadFloat(o, "outlineAlpha", &e.outlineAlpha, 0, 1);
    ReadBool(o, "dropShadowEnable", &e.dropShadowEnable);
    ReadFloat(o, "dropShadowSoftness", &e.dropShadowSoftness, 0, 64);
    ReadFloat(o, "dropShadowOffsetX", &e.dropShadowOffsetX, -3.4e38f, 3.4e38f);
    ReadFloat(o, "dropShadowOffsetY", &e.dropShadowOffsetY, -3.4e38f, 3.4e38f);
    ReadColour(o, "dropShadowColour", "dropShadowColor", &e.dropShadowColour);
    ReadFloat(o, "dropShadowAlpha", &e.dropShadowAlpha, 0, 1);
}

void CFontTX::GetEffectParams(RValue* out) const {
    BRObjectBase* o = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    RValue_AssignObject(out, o);
    SetupStructObject(out);
    const FontEffectParams& e = effects;
    auto real = [o](const char* key, double v) { RValue_AssignReal(BRObjectBase_VarByName(o, key), v); };
    auto flag = [o](const char* key, bool v) { RValue_AssignBool(BRObjectBase_VarByName(o, key), v); };
    real("thickness", e.thickness);
    real("coreColour", e.coreColour);
    real("coreAlpha", e.coreAlpha);
    flag("glowEnable", e.glowEnable);
    real("glowStart", e.glowStart);
    real("glowEnd", e.glowEnd);
    real("glowColour", e.glowColour);
    real("glowAlpha", e.glowAlpha);
    flag("outlineEnable", e.outlineEnable);
    real("outlineDistance", e.outlineDistance);
    real("outlineColour", e.outlineColour);
    real("outlineAlpha", e.outlineAlpha);
    flag("dropShadowEnable", e.dropShadowEnable);
    real("dropShadowSoftness", e.dropShadowSoftness);
    real("dropShadowOffsetX", e.dropShadowOffsetX);
    real("dropShadowOffsetY", e.dropShadowOffsetY);
    real("dropShadowColour", e.dropShadowColour);
    real("dropShadowAlpha", e.dropShadowAlpha);
}

void Font_InitSDFShaders() {
    static const char* const kNames[3] = {"__br_sdf_shader", "__br_sdf_effect_shader",
                                          "__br_sdf_blur_shader"};
    static const char* const kUniforms[U_COUNT] = {
        "tx_SDF_Dist_UV",     "tx_SDF_DrawGlow",       "tx_SDF_Glow_MinMax", "tx_SDF_Glow_Col",
        "tx_SDF_DrawOutline", "tx_SDF_Outline_Thresh", "tx_SDF_Outline_Col", "tx_SDF_Core_Thresh",
        "tx_SDF_Core_Col",    "tx_SDF_Blur_MinMax",    "tx_SDF_Blur_Col"};
    static const int kUsed[3][2] = {
        {U_DIST_UV, U_DIST_UV + 1}, {U_DIST_UV, U_CORE_COL + 1}, {U_BLUR_MINMAX, U_COUNT}};
    const FontShaderHooks& h = g_FontShaderHooks;
    for (int k = 0; k < 3; ++k) {
        SdfShader& s = g_Sdf.shaders[k];
        std::fill(std::begin(s.uniforms), std::end(s.uniforms), -1);
        s.shader = h.findShader ? h.findShader(kNames[k]) : nullptr;
        if (!s.shader || !h.uniformIndex) continue;
        for (int u = kUsed[k][0]; u < kUsed[k][1]; ++u)
            s.uniforms[u] = h.uniformIndex(s.shader, kUniforms[u]);
    }
    g_Sdf.active = -1;
}

bool Font_NeedsShadowPass(const CFontTX* font, const FontEffectParams* params) {
    if (!font || UserShaderCurrent() || !font->IsSDF()) return false;
    const FontEffectParams& p = params ? *params : font->effects;
    return p.enabled && p.dropShadowEnable;
}

void Font_BeginSDFDraw(CFontTX* font, bool shadowPass, const FontEffectParams* params) {
    if (!font) return;
    const int32_t pageIndex = font->pageEntry ? font->pageEntry->page : font->texture;
    const TexturePage* page = pageIndex >= 0 ? TexturePage_Find(pageIndex) : nullptr;
    if (!page || page->width == 0 || page->height == 0) return;
    if (font->IsFreeType() && font->sdfSpread != FreeType_Spread() && !FreeType_SetSpread(font->sdfSpread)) {
        g_pDebugConsole->Output("Could not set spread value of %d for SDF rendering of font %s\n",
                                font->sdfSpread, font->fontName.empty() ? "unknown" : font->fontName.c_str());
    }
    const FontEffectParams& p = params ? *params : font->effects;
    if (UserShaderCurrent()) return;
    const int32_t kind = !p.enabled ? 0 : (shadowPass && p.dropShadowEnable) ? 2 : 1;
    const SdfShader& s = g_Sdf.shaders[kind];
    if (!s.shader || g_Sdf.active >= 0 || !g_FontShaderHooks.setPendingShader) return;
    g_FontShaderHooks.setPendingShader(s.shader);

    const float spread = static_cast<float>(font->sdfSpread);
    const float k = 0.4f / spread;
    auto threshold = [spread](float d) { return std::clamp(0.5f - d / (2 * spread), 0.001f, 0.9999f); };
    if (kind < 2) Set(s, U_DIST_UV, {float(page->width) * k, float(page->height) * k});
    if (kind == 1) {
        Set(s, U_DRAW_GLOW, {p.glowEnable ? 1.0f : 0.0f});
        Set(s, U_GLOW_MINMAX, {threshold(p.thickness + p.glowEnd), threshold(p.thickness + p.glowStart)});
        SetColour(s, U_GLOW_COL, p.glowColour, p.glowAlpha);
        Set(s, U_DRAW_OUTLINE, {p.outlineEnable ? 1.0f : 0.0f});
        Set(s, U_OUTLINE_THRESH, {threshold(p.thickness + p.outlineDistance)});
        SetColour(s, U_OUTLINE_COL, p.outlineColour, p.outlineAlpha);
        Set(s, U_CORE_THRESH, {threshold(p.thickness)});
        SetColour(s, U_CORE_COL, p.coreColour, p.coreAlpha);
    } else if (kind == 2) {
        const float o = p.dropShadowSoftness * 0.5f;
        Set(s, U_BLUR_MINMAX, {threshold(p.thickness + o), 0.5f - (p.thickness - o) / (2 * spread)});
        SetColour(s, U_BLUR_COL, p.dropShadowColour, p.dropShadowAlpha);
    }
    g_Sdf.stage = g_FontShaderHooks.baseTextureStage ? g_FontShaderHooks.baseTextureStage(s.shader) : 0;
    g_Sdf.savedMag = RenderStateManager::GetSamplerState(g_Sdf.stage, SS_MAGFILTER);
    g_Sdf.savedMin = RenderStateManager::GetSamplerState(g_Sdf.stage, SS_MINFILTER);
    RenderStateManager::SetSamplerState(g_Sdf.stage, SS_MAGFILTER, 1);
    RenderStateManager::SetSamplerState(g_Sdf.stage, SS_MINFILTER, 1);
    g_Sdf.active = kind;
}

void Font_EndSDFDraw() {
    if (g_Sdf.active < 0) return;
    RenderStateManager::SetSamplerState(g_Sdf.stage, SS_MAGFILTER, g_Sdf.savedMag);
    RenderStateManager::SetSamplerState(g_Sdf.stage, SS_MINFILTER, g_Sdf.savedMin);
    if (g_FontShaderHooks.setPendingShader) g_FontShaderHooks.setPendingShader(nullptr);
    g_Sdf.active = -1;
}

int32_t Font_ActiveSDFShader() {
    return g_Sdf.active;
}
