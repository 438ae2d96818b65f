#include "draw/shader_select.h"

#include <cstring>

#include "draw/light_table.h"
#include "draw/shader_table.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "gfx/shader_uniforms.h"
#include "gfx/vertex_builder.h"
#include "runtime/error_report.h"
#include "world/event/event_context.h"

namespace {

CShader* g_Pending = nullptr;
bool g_Dirty = false;

// The error report of a shader that did not link names it as a shader compilation; the event the
// script was running in is back once the report is over.
class ShaderErrorContext {
public:
    explicit ShaderErrorContext(const CShader* shader) : savedType_(g_EventType) {
        g_EventType = EVENT_TYPE_SHADER;
        g_ShaderErrorName = shader->name;
        g_ShaderErrorIsFragment = shader->errorStage == 1;
    }
    ~ShaderErrorContext() { g_EventType = savedType_; }
    ShaderErrorContext(const ShaderErrorContext&) = delete;
    ShaderErrorContext& operator=(const ShaderErrorContext&) = delete;

private:
    int32_t savedType_;
};

void SetF(const CShader* s, int which, int count, double a, double b = 0, double c = 0, double d = 0) {
    const double values[4] = {a, b, c, d};
    Shader_SetUniformF(s->builtinUniforms[which], count, values);
}

void SetI(const CShader* s, int which, int32_t value) {
    const double values[4] = {double(value), 0, 0, 0};
    Shader_SetUniformI(s->builtinUniforms[which], 1, values);
}

// The four bytes of a colour word, red (the low byte) first: the ambient colour's each / 255, the
// fog colour's each x 0.003921569 (as floats).
void SetColour(const CShader* s, int which, uint32_t colour, bool fog) {
    double v[4];
    for (int k = 0; k < 4; ++k) {
        const uint32_t byte = (colour >> (8 * k)) & 0xFF;
        v[k] = fog ? static_cast<float>(byte) * 0.003921569f : byte / 255.0;
    }
    SetF(s, which, 4, v[0], v[1], v[2], v[3]);
}

// The uniforms the runner feeds a committed shader (each write does nothing for a handle of -1).
void UploadBuiltinUniforms(const CShader* s) {
    float five[5 * 16];
    for (int n = 0; n < 5; ++n) GR_GetMatrix(n, reinterpret_cast<Matrix44*>(five + 16 * n));
    Shader_SetUniformMatrices(s->builtinUniforms[SHADER_U_MATRICES], 5, five);

    const int lights[3] = {s->builtinUniforms[SHADER_U_LIGHTS_DIRECTION],
                           s->builtinUniforms[SHADER_U_LIGHTS_POSRANGE],
                           s->builtinUniforms[SHADER_U_LIGHTS_COLOUR]};
    if (lights[0] >= 0 || lights[1] >= 0 || lights[2] >= 0) { // most shaders declare none of the three
        float direction[32], posRange[32], colour[32];
        LightTable_ShaderArrays(direction, posRange, colour);
        Shader_SetUniformFArray(lights[0], 32, direction);
        Shader_SetUniformFArray(lights[1], 32, posRange);
        Shader_SetUniformFArray(lights[2], 32, colour);
    }
    SetColour(s, SHADER_U_AMBIENT_COLOUR, static_cast<uint32_t>(g_LightTable.ambientColour), false);
    SetI(s, SHADER_U_LIGHTING_ENABLED, g_LightTable.lighting ? 1 : 0);

    const bool fog = RenderStateManager::GetRenderState(RS_FOGENABLE) != 0;
    SetI(s, SHADER_U_VS_FOG_ENABLED, fog ? 1 : 0);
    SetI(s, SHADER_U_PS_FOG_ENABLED, fog ? 1 : 0);
    const float start = RenderStateManager::GetRenderStateFloat(RS_FOGSTART);
    const float range = RenderStateManager::GetRenderStateFloat(RS_FOGEND) - start;
    SetF(s, SHADER_U_FOG_START, 1, start);
    SetF(s, SHADER_U_RCP_FOG_RANGE, 1, range > 0.0f ? 1.0f / range : 1.0f);
    SetColour(s, SHADER_U_FOG_COLOUR, RenderStateManager::GetRenderState(RS_FOGCOLOR), true);
    SetI(s, SHADER_U_ALPHA_TEST_ENABLED,
         static_cast<int32_t>(RenderStateManager::GetRenderState(RS_ALPHATESTENABLE)));
    SetF(s, SHADER_U_ALPHA_REF_VALUE, 1, RenderStateManager::GetRenderState(RS_ALPHAREF) / 255.0);
}

} // namespace

void GR_Shader_SetPending(CShader* shader) {
    if (shader == g_Pending) return;
    g_Pending = shader;
    g_Dirty = shader != GR_Shader_Current();
}

CShader* GR_Shader_Pending() {
    return g_Pending;
}

bool GR_Shader_IsDirty() {
    return g_Dirty;
}

void GR_Shader_CommitPending() {
    VertexBuilder_Flush();
    g_Dirty = false;
    CShader* shader = g_Pending;
    GR_Shader_SetCurrent(shader);
    if (!shader) return; // the base-texture stage is 0 without a shader
    if (shader->errorText) {
        ShaderErrorContext context(shader);
        Shader_ReportLinkError(shader);
    }
    UploadBuiltinUniforms(shader);
}

int32_t Shader_GetCurrentIndex() {
    return g_Pending ? g_Pending->index : -1;
}

void Shader_Select(int32_t index) {
    if (index == -1) {
        g_Pending = nullptr;
        g_Dirty = GR_Shader_Current() != nullptr;
    } else if (index < 0 || index >= Shader_Count()) {
        ReportRuntimeError("Illegal shader handle");
        return;
    } else if (CShader* shader = Shader_Get(index); shader && shader != g_Pending) {
        g_Pending = shader;
        g_Dirty = shader != GR_Shader_Current();
    }
    if (g_Dirty) GR_Shader_CommitPending();
}

void Shader_ResetSelection() {
    VertexBuilder_Flush();
    Shader_Select(-1);
}

void Shader_PrepareUniformWrite() {
    VertexBuilder_Flush();
    if (g_Dirty) GR_Shader_CommitPending();
}

void ShaderSelection_Clear() {
    g_Pending = nullptr;
    g_Dirty = false;
    GR_Shader_SetCurrent(nullptr);
}
