#include "gfx/matrix_set.h"

#include "gfx/display.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "gfx/shader_uniforms.h"
#include "gfx/state_cache.h"
#include "gfx/vertex_builder.h"

#include <cmath>
#include <cstring>

bool g_SpriteCullOff = false;

namespace {

Matrix44 g_Matrices[5];
uint64_t g_ViewProjectionSerial = 1;
Matrix44 g_ViewProjection;
uint64_t g_ViewProjectionBuiltFrom = 0;
uint64_t g_ViewProjectionBuilds = 0;

struct Identity {
    Identity() { GR_ResetMatrices(); }
} g_Identity;

void Recompute(bool worldView) {
    if (worldView) {
        Matrix_MultiplyNoAlias(&g_Matrices[MATRIX_WORLD_VIEW], g_Matrices[MATRIX_WORLD],
                               g_Matrices[MATRIX_VIEW]);
    }
    Matrix_MultiplyNoAlias(&g_Matrices[MATRIX_WORLD_VIEW_PROJECTION], g_Matrices[MATRIX_WORLD_VIEW],
                           g_Matrices[MATRIX_PROJECTION]);
    // The current user shader's matrix uniform takes all five, in their order (320 bytes).
    if (const CShader* shader = GR_Shader_Current()) {
        float five[5 * 16];
        memcpy(five, g_Matrices, sizeof five);
        Shader_SetUniformMatrices(shader->builtinUniforms[SHADER_U_MATRICES], 5, five);
    }
    D3DStateCache_MarkDirty(kStateMatrices);
}

} // namespace

void GR_GetMatrix(int n, Matrix44* out) {
    if (n >= 0 && n < 5) *out = g_Matrices[n];
}

const Matrix44* GR_GetMatrixPointer(int n) {
    return n >= 0 && n < 5 ? &g_Matrices[n] : nullptr;
}

void GR_SetMatrix(int n, const Matrix44& m) {
    if (!GR_D3D_Device || n < 0 || n > 2) return;
    VertexBuilder_Flush();
    g_Matrices[n] = m;
    Recompute(true);
    if (n == MATRIX_VIEW || n == MATRIX_PROJECTION) ++g_ViewProjectionSerial;
}

void GR_SetMatrices(const Matrix44* world, const Matrix44* view, const Matrix44* projection) {
    if (!GR_D3D_Device) return;
    VertexBuilder_Flush();
    if (world) g_Matrices[MATRIX_WORLD] = *world;
    if (view) g_Matrices[MATRIX_VIEW] = *view;
    if (projection) g_Matrices[MATRIX_PROJECTION] = *projection;
    if (view || projection) ++g_ViewProjectionSerial;
    Recompute(world || view);
}

void GR_SetOrthoForRect(float x, float y, float width, float height, float angle) {
    const float theta = -angle * 3.14159265358979323846f / 180.0f;
    const float cx = x + width / 2, cy = y + height / 2;
    Matrix44 view, projection;
    Matrix_BuildLookAt(&view, cx, cy, -16000.0f, cx, cy, 0.0f, std::sin(theta), std::cos(theta), 0.0f);
    GR_SetMatrix(MATRIX_VIEW, view);
    g_DefaultProjection = {true, 1.0f, 32000.0f};
    // The display's vertical flip factor is 1 on this back end.
    Matrix_BuildOrtho(&projection, width, -height, 1.0f, 32000.0f);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    g_SpriteCullOff = true;
}

void GR_ResetMatrices() {
    for (Matrix44& m : g_Matrices) Matrix_Identity(&m);
    ++g_ViewProjectionSerial;
}

const Matrix44& GR_ViewProjection() {
    if (g_ViewProjectionBuiltFrom != g_ViewProjectionSerial) {
        Matrix_MultiplyNoAlias(&g_ViewProjection, g_Matrices[MATRIX_VIEW], g_Matrices[MATRIX_PROJECTION]);
        g_ViewProjectionBuiltFrom = g_ViewProjectionSerial;
        ++g_ViewProjectionBuilds;
    }
    return g_ViewProjection;
}

uint64_t GR_ViewProjectionSerial() {
    return g_ViewProjectionSerial;
}

uint64_t GR_ViewProjectionBuilds() {
    return g_ViewProjectionBuilds;
}
