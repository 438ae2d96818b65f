#include "draw/effects/filter_host.h"

#include <cmath>
#include <string>

#include "draw/camera_manager.h"
#include "draw/draw_clear.h"
#include "draw/draw_entries.h"
#include "draw/effects/effect_instance.h"
#include "draw/effects/effect_type.h"
#include "draw/effects/effects_manager.h"
#include "draw/room_draw_state.h"
#include "draw/shader_select.h"
#include "draw/shader_table.h"
#include "draw/surface_stack.h"
#include "draw/surface_table.h"
#include "gfx/display.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/render_targets.h"
#include "gfx/shader_program.h"
#include "gfx/shader_uniforms.h"
#include "gfx/sprite.h"
#include "gfx/texture_pages.h"
#include "gfx/texture_stages.h"
#include "gfx/texture_value.h"
#include "gfx/vertex_builder.h"
#include "runtime/array.h"
#include "runtime/collector.h"
#include "runtime/conversions.h"
#include "runtime/js_object.h"
#include "runtime/object_table.h"
#include "runtime/script_ref.h"
#include "world/event/event.h"
#include "world/event/event_context.h"
#include "world/room.h"

namespace {

constexpr uint32_t kHiddenFlags = 6; // configurable, writable
constexpr uint32_t kAllChannels = 0xF;

const char* const kUniformNames[FilterHost::U_COUNT] = {"tx_vTime",
                                                        "tx_pTime",
                                                        "tx_pSurfaceDimensions",
                                                        "tx_pSurfaceTexelSize",
                                                        "tx_pCamOffset",
                                                        "tx_pPreMultiplyAlpha"};

BRObjectBase* g_FilterHostPrototype = nullptr;

FilterHost* HostOf(BRObjectBase* self) {
    return self && self->m_objectKind == OBJECT_KIND_FILTER_HOST ? static_cast<FilterHost*>(self) : nullptr;
}

// Methods act only in the Draw event the layer walk publishes.
bool InDrawEvent() {
    return g_EventType == EVENT_DRAW && g_EventNumber == 0;
}

void M_Cleanup(RValue&, BRObjectBase* self, BRObjectBase*, int32_t, RValue*) {
    if (FilterHost* host = HostOf(self)) host->m_tempSurface = -1;
}
void M_Step(RValue&, BRObjectBase* self, BRObjectBase*, int32_t, RValue*) {
    if (FilterHost* host = HostOf(self)) host->StepTime();
}
void M_LayerBegin(RValue&, BRObjectBase* self, BRObjectBase*, int32_t, RValue*) {
    if (FilterHost* host = HostOf(self)) host->LayerBegin();
}
void M_LayerEnd(RValue&, BRObjectBase* self, BRObjectBase*, int32_t, RValue*) {
    if (FilterHost* host = HostOf(self)) host->LayerEnd();
}
void M_RoomStart(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {}
void M_RoomEnd(RValue&, BRObjectBase* self, BRObjectBase*, int32_t, RValue*) {
    FilterHost* host = HostOf(self);
    if (!host) return;
    if (host->m_tempSurface != -1) GR_Surface_Free(host->m_tempSurface, false);
    host->m_tempSurface = -1;
}

BRObjectBase* Prototype() {
    GCObjectContainer* container = GlobalObjectContainer();
    if (!g_FilterHostPrototype || !container->Contains(g_FilterHostPrototype)) {
        BRObjectBase* p = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_PROTOTYPE);
        p->m_prototype = StructPrototype();
        GC_WriteBarrier(p, p->m_prototype);
        p->m_className = "FilterHostPrototype";
        JS_SetDefaultHooks(p);
        container->Add(p);
        g_FilterHostPrototype = p;
    }
    return g_FilterHostPrototype;
}

// The width and height of the current target: its surface, or the back buffer.
void TargetSize(int32_t* w, int32_t* h) {
    const int32_t target = GR_Surface_GetTarget();
    if (target >= 0 && GR_Surface_Exists(target)) {
        *w = GR_Surface_GetWidth(target), *h = GR_Surface_GetHeight(target);
    } else {
        *w = Display_BackBufferWidth(), *h = Display_BackBufferHeight();
    }
}

Matrix44 NegateY(const Matrix44& m) {
    Matrix44 out = m;
    for (int row = 0; row < 4; ++row) out.m[row * 4 + 1] = -out.m[row * 4 + 1];
    return out;
}

Matrix44 Identity() {
    Matrix44 m;
    Matrix_Identity(&m);
    return m;
}

void SetFloats(int32_t handle, double a, double b = 0, int count = 1) {
    if (handle < 0) return;
    const double values[4] = {a, b, 0, 0};
    Shader_SetUniformF(handle, count, values);
}

// The texture a sprite's frame 0 draws from, or null.
GRTexture* SpriteTexture(const CSprite* sprite) {
    const TextureValue t = Texture_Resolve(sprite->GetTexture(0));
    if (t.kind != TextureValueKind::Page && t.kind != TextureValueKind::Entry) return nullptr;
    const TexturePage* page = TexturePage_Get(t.page);
    return page ? page->texture : nullptr;
}

// The scissor of the view being drawn when the room uses views -> false otherwise.
bool ViewScissor(int32_t out[4]) {
    if (!CurrentRoom || !CurrentRoom->m_enableViews) return false;
    const int32_t v = g_RoomDrawState.currentView;
    if (v < 0 || v >= ROOM_VIEW_COUNT) return false;
    const RoomView& view = CurrentRoom->m_views[v];
    if (view.surfaceId != -1 && GR_Surface_Exists(view.surfaceId)) {
        out[0] = out[1] = 0;
        out[2] = GR_Surface_GetWidth(view.surfaceId), out[3] = GR_Surface_GetHeight(view.surfaceId);
    } else {
        const float sx = g_RoomDrawState.portScaleX, sy = g_RoomDrawState.portScaleY;
        out[0] = static_cast<int32_t>(float(view.xport) * sx),
        out[1] = static_cast<int32_t>(float(view.yport) * sy);
        out[2] = static_cast<int32_t>(float(view.wport) * sx),
        out[3] = static_cast<int32_t>(float(view.hport) * sy);
    }
    return true;
}

// Gives a camera the view and (unflipped) projection and applies it; without one the matrices are
// set directly.
void RestoreCamera(int32_t cameraId, const Matrix44& view, const Matrix44& projection) {
    g_CameraManager.SetActiveCamera(cameraId);
    if (CCamera* camera = g_CameraManager.GetActiveCamera()) {
        camera->SetViewMat(view);
        camera->SetProjMat(projection);
        camera->Apply();
    } else {
        const Matrix44 flipped = NegateY(projection);
        GR_SetMatrices(nullptr, &view, &flipped);
    }
}

void DrawCoveringClipSpace(int32_t surface, int32_t w, int32_t h) {
    DrawSurfaceExt(surface, -1.0f, 1.0f, 2.0f / float(w), -2.0f / float(h), 0.0f, 0xFFFFFF, 1.0f);
    VertexBuilder_Flush();
}

} // namespace

float Filter_TimeModulate(float value, float period, double seconds) {
    if (!(period > 0) || value == 0) return value;
    const double cycle = double(period) / std::fabs(double(value));
    const float phase = static_cast<float>(std::fmod(seconds, cycle) / cycle);
    return value < 0 ? -phase : phase;
}

FilterHost::FilterHost(int32_t shader, const EffectType* type)
    : BRObjectBase(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET), m_shader(shader), m_type(type) {
    BRObjectBase_Register(this, OBJECT_KIND_FILTER_HOST);
    JS_SetDefaultHooks(this);
    m_className = "FilterHost";
    m_prototype = Prototype();
    GC_WriteBarrier(this, m_prototype);
    struct Row {
        const char* name;
        BuiltinFunction routine;
        int32_t arguments;
    };
    static const Row kMethods[] = {{"cleanup", M_Cleanup, 0},        {"step", M_Step, 0},
                                   {"layer_begin", M_LayerBegin, 1}, {"layer_end", M_LayerEnd, 1},
                                   {"room_start", M_RoomStart, 0},   {"room_end", M_RoomEnd, 0},
                                   {"@@Dispose@@", M_Cleanup, 0}};
    for (const Row& row : kMethods)
        AddObjectByName(row.name, JS_CreateFunctionObject(row.routine, row.arguments, false), kHiddenFlags);
    Matrix_Identity(&m_savedWorld);
    m_savedView = m_savedProjection = m_savedWorld;

    const CShader* asset = Shader_Get(shader);
    for (int u = 0; u < U_COUNT; ++u)
        m_uniforms[u] = asset ? Shader_GetUniformIndex(asset, kUniformNames[u]) : -1;
    const size_t count = type ? type->parameters.size() : 0;
    m_paramHandles.assign(count, -1);
    m_dimensionHandles.assign(count, -1);
    m_texelHandles.assign(count, -1);
    for (size_t i = 0; i < count && asset; ++i) {
        const EffectParameter& p = type->parameters[i];
        if (p.valueKind == EFFECT_VALUE_SAMPLER) {
            m_paramHandles[i] = Shader_GetSamplerIndex(asset, p.name.c_str());
            m_dimensionHandles[i] = Shader_GetUniformIndex(asset, (p.name + "Dimensions").c_str());
            m_texelHandles[i] = Shader_GetUniformIndex(asset, (p.name + "TexelSize").c_str());
        } else {
            m_paramHandles[i] = Shader_GetUniformIndex(asset, p.name.c_str());
        }
    }
}

void FilterHost::StepTime() {
    const int64_t now = g_EffectsManager.Now();
    if (m_firstStepTime < 0)
        m_firstStepTime = now;
    else
        m_elapsed = now - m_firstStepTime;
}

void FilterHost::LayerBegin() {
    if (!InDrawEvent()) return;
    bool found = false;
    const RValue* single = Struct_GetVariableIfPresent(this, "txAffectsSingleLayerOnly", &found);
    if (!found || !RValue_ToBool(single)) return;
    // 1.
    int32_t w = 0, h = 0;
    TargetSize(&w, &h);
    const int32_t temp = g_EffectsManager.AcquireTempSurface(w, h);
    if (temp < 0) return;
    m_tempSurface = temp;
    // 2.
    GR_GetMatrix(MATRIX_WORLD, &m_savedWorld);
    GR_GetMatrix(MATRIX_VIEW, &m_savedView);
    Matrix44 projection;
    GR_GetMatrix(MATRIX_PROJECTION, &projection);
    m_savedProjection = NegateY(projection);
    const CCamera* active = g_CameraManager.GetActiveCamera();
    m_savedCamera = active ? active->GetId() : -1;
    // 3.
    VertexBuilder_Flush();
    GR_Surface_SetTarget(0, temp, -1);
    GR_Draw_ClearExt(true, 0x00000000u, false, 0, false, 0);
    GR_SetMatrix(MATRIX_WORLD, m_savedWorld);
    if (CCamera* camera = g_CameraManager.GetActiveCamera()) {
        camera->SetViewMat(m_savedView);
        camera->SetProjMat(m_savedProjection);
        camera->Apply();
    }
    // 4. Alpha accumulates under what is drawn so the colour ends premultiplied.
    RenderStateManager::PushStates();
    if (RenderStateManager::GetRenderState(RS_SEPALPHAENABLE) == 0 &&
        RenderStateManager::GetRenderState(RS_SRCBLEND) == BLEND_SRCALPHA &&
        RenderStateManager::GetRenderState(RS_DESTBLEND) == BLEND_INVSRCALPHA) {
        RenderStateManager::SetRenderState(RS_SEPALPHAENABLE, 1);
        RenderStateManager::SetRenderState(RS_SRCBLENDALPHA, BLEND_INVDESTALPHA);
        RenderStateManager::SetRenderState(RS_DESTBLENDALPHA, BLEND_ONE);
    }
}

void FilterHost::LayerEnd() {
    if (!InDrawEvent()) return;
    const int32_t source = GR_Surface_GetTarget();
    if (source < 0 || !GR_Surface_Exists(source)) return;
    // 1.
    const int32_t w = GR_Surface_GetWidth(source), h = GR_Surface_GetHeight(source);
    const bool single = m_tempSurface != -1;
    int32_t temp = m_tempSurface;
    if (single) {
        VertexBuilder_Flush();
        RenderStateManager::PopStates(false);
        SurfaceResetTarget();
        GR_SetMatrix(MATRIX_WORLD, m_savedWorld);
        // The drawing after the layer expects the view of the time before "layer_begin": back to the
        // camera that was active then.
        RestoreCamera(m_savedCamera, m_savedView, m_savedProjection);
    } else {
        temp = g_EffectsManager.AcquireTempSurface(w, h);
        if (temp < 0) return;
    }
    // 2.
    CShader* const rememberedCurrent = GR_Shader_Current();
    CShader* const rememberedPending = GR_Shader_Pending();
    RenderStateManager::PushStates();
    Matrix44 world, view, projection;
    GR_GetMatrix(MATRIX_WORLD, &world);
    GR_GetMatrix(MATRIX_VIEW, &view);
    GR_GetMatrix(MATRIX_PROJECTION, &projection);
    const float depth = GetCurrentDrawDepth();
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    const float camX = camera ? camera->GetViewX() : 0.0f, camY = camera ? camera->GetViewY() : 0.0f;
    int32_t savedScissor[4];
    GR_GetScissor(&savedScissor[0], &savedScissor[1], &savedScissor[2], &savedScissor[3]);
    // 3.
    VertexBuilder_Flush();
    if (!single) GR_Surface_SetTarget(0, temp, -1);
    // 4.
    GR_Shader_SetPending(Shader_Get(m_shader));
    GR_Shader_CommitPending();
    RenderStateManager::SetRenderState(RS_ZTESTENABLE, 0);
    RenderStateManager::SetRenderState(RS_ZWRITEENABLE, 0);
    RenderStateManager::SetRenderState(RS_BLENDENABLE, 0);
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, kAllChannels);
    RenderStateManager::SetRenderState(RS_CULLMODE, 0);
    const Matrix44 identity = Identity();
    GR_SetMatrices(&identity, &identity, &identity);
    // 5.
    const double seconds = double(m_elapsed) / 1000000.0;
    SetFloats(m_uniforms[U_VTIME], seconds);
    SetFloats(m_uniforms[U_PTIME], seconds);
    SetFloats(m_uniforms[U_DIMENSIONS], w, h, 2);
    SetFloats(m_uniforms[U_TEXEL_SIZE], w < 1 ? 0.0 : 1.0 / w, h < 1 ? 0.0 : 1.0 / h, 2);
    SetFloats(m_uniforms[U_CAM_OFFSET], camX, camY, 2);
    SetFloats(m_uniforms[U_PREMULTIPLY], single ? 1.0 : 0.0);
    // 6.
    SetParameterUniforms();
    // 7. Premultiplied alpha.
    if (single) {
        RenderStateManager::SetRenderState(RS_BLENDENABLE, 1);
        RenderStateManager::SetRenderState(RS_SEPALPHAENABLE, 0);
        RenderStateManager::SetRenderState(RS_SRCBLEND, BLEND_ONE);
        RenderStateManager::SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    }
    // 8.
    SetCurrentDrawDepth(0.0f);
    int32_t scissor[4];
    const bool scissored = ViewScissor(scissor);
    if (scissored) GR_SetScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    // 9.
    DrawCoveringClipSpace(single ? temp : source, w, h);
    // 10.
    if (single) {
        g_EffectsManager.ReleaseTempSurface(temp);
        m_tempSurface = -1;
    } else {
        SurfaceResetTarget();
        int32_t viewport[4];
        GR_D3D_GetViewPort(viewport);
        GR_D3D_SetViewPort(0, 0, w, h);
        // Only the view's area holds the filtered picture; the rest of the pooled surface is stale.
        if (scissored) GR_SetScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
        GR_SetMatrices(&identity, &identity, &identity);
        GR_Shader_SetPending(nullptr);
        GR_Shader_CommitPending();
        DrawCoveringClipSpace(temp, w, h);
        g_EffectsManager.ReleaseTempSurface(temp);
        GR_D3D_SetViewPort(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    // 11.
    RenderStateManager::PopStates(true);
    GR_Shader_SetPending(rememberedCurrent);
    GR_Shader_CommitPending();
    GR_Shader_SetPending(rememberedPending);
    SetCurrentDrawDepth(depth);
    GR_SetMatrices(&world, &view, &projection);
    GR_SetScissor(savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3]);
}

void FilterHost::SetParameterUniforms() {
    if (!m_type) return;
    const double seconds = double(m_elapsed) / 1000000.0;
    for (size_t i = 0; i < m_type->parameters.size() && i < m_paramHandles.size(); ++i) {
        const EffectParameter& p = m_type->parameters[i];
        const int32_t handle = m_paramHandles[i];
        if (handle < 0) continue;
        bool found = false;
        RValue* value = Struct_GetVariableIfPresent(this, p.name.c_str(), &found);
        if (!found) continue;
        if ((value->kind & KIND_MASK) == VALUE_ARRAY) {
            const RValueArray* array = value->pArray;
            const int32_t n = array ? array->length : 0;
            if (n <= 0) continue;
            if (p.valueKind == EFFECT_VALUE_FLOAT) {
                std::vector<float> floats(static_cast<size_t>(n));
                for (int32_t k = 0; k < n; ++k)
                    floats[size_t(k)] =
                        Filter_TimeModulate(float(RValue_ToReal(&array->items[k])), p.timePeriod, seconds);
                Shader_SetUniformFArray(handle, n, floats.data());
            } else if (p.valueKind == EFFECT_VALUE_INT || p.valueKind == EFFECT_VALUE_BOOL) {
                std::vector<int32_t> ints(static_cast<size_t>(n));
                for (int32_t k = 0; k < n; ++k)
                    ints[size_t(k)] = static_cast<int32_t>(RValue_ToReal(&array->items[k]));
                Shader_SetUniformIArray(handle, n, ints.data());
            }
            continue;
        }
        switch (p.valueKind) {
        case EFFECT_VALUE_FLOAT:
            SetFloats(handle, Filter_TimeModulate(float(RValue_ToReal(value)), p.timePeriod, seconds));
            break;
        case EFFECT_VALUE_INT:
        case EFFECT_VALUE_BOOL: {
            const double whole[4] = {double(static_cast<int32_t>(RValue_ToReal(value))), 0, 0, 0};
            Shader_SetUniformI(handle, 1, whole);
            break;
        }
        case EFFECT_VALUE_SAMPLER: {
            const CSprite* sprite = Sprite_Get(static_cast<int32_t>(RValue_ToReal(value)));
            if (!sprite || sprite->type == SPRITE_TYPE_SWF || sprite->type == SPRITE_TYPE_SKELETON ||
                sprite->type == SPRITE_TYPE_SVG)
                break;
            GRTexture* texture = SpriteTexture(sprite);
            if (!texture) break;
            GR_SetTexture(handle, texture);
            SetFloats(m_dimensionHandles[i], sprite->width, sprite->height, 2);
            SetFloats(m_texelHandles[i], sprite->width < 1 ? 0.0 : 1.0 / sprite->width,
                      sprite->height < 1 ? 0.0 : 1.0 / sprite->height, 2);
            const uint32_t address = p.repeat ? 0 : 1;
            const uint32_t filter = p.filter ? 1 : 0;
            RenderStateManager::SetSamplerState(handle, SS_ADDRESSU, address);
            RenderStateManager::SetSamplerState(handle, SS_ADDRESSV, address);
            RenderStateManager::SetSamplerState(handle, SS_MAGFILTER, filter);
            RenderStateManager::SetSamplerState(handle, SS_MINFILTER, filter);
            break;
        }
        default:
            break;
        }
    }
}
