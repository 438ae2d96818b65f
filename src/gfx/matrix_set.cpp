#include "gfx/matrix_set.h"

#include "gfx/display.h"
#include "gfx/state_cache.h"
#include "gfx/vertex_builder.h"

namespace {

Matrix44 g_Matrices[5];
bool g_ViewProjectionStale = true;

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
    // LEAST(gfx): with shader programs the five matrices also go to the current user shader.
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
    if (n == MATRIX_VIEW || n == MATRIX_PROJECTION) g_ViewProjectionStale = true;
}

void GR_SetMatrices(const Matrix44* world, const Matrix44* view, const Matrix44* projection) {
    if (!GR_D3D_Device) return;
    VertexBuilder_Flush();
    if (world) g_Matrices[MATRIX_WORLD] = *world;
    if (view) g_Matrices[MATRIX_VIEW] = *view;
    if (projection) g_Matrices[MATRIX_PROJECTION] = *projection;
    if (view || projection) g_ViewProjectionStale = true;
    Recompute(world || view);
}

bool GR_TakeViewProjectionStale() {
    const bool stale = g_ViewProjectionStale;
    g_ViewProjectionStale = false;
    return stale;
}

void GR_ResetMatrices() {
    for (Matrix44& m : g_Matrices) Matrix_Identity(&m);
    g_ViewProjectionStale = true;
}
