// The matrix set: view, projection and world (set by callers) and the two products made from them,
// world-view = world x view and world-view-projection = world-view x projection (row vectors, so a
// point goes through world first). It feeds the built-in shaders through the device-state cache and
// the current user shader through its tx_Matrices uniform (all five, view first).
#pragma once

#include "gfx/matrix.h"

#include <cstdint>

enum MatrixIndex : int {
    MATRIX_VIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_WORLD = 2,
    MATRIX_WORLD_VIEW = 3,
    MATRIX_WORLD_VIEW_PROJECTION = 4,
};

void GR_GetMatrix(int n, Matrix44* out);
// Matrix n in the set (read-only use).
const Matrix44* GR_GetMatrixPointer(int n);
// Sets matrix 0..2: nothing without a device; otherwise flushes the vertex batch (pending vertices
// draw with the old matrices), stores, recomputes both products, writes the five to the current
// user shader and marks the built-in shaders' matrices dirty; a view or projection makes the
// view-projection stale.
void GR_SetMatrix(int n, const Matrix44& m);
// Sets the given matrices (null: keep) at once: world-view is recomputed when world or view was
// given, world-view-projection always.
void GR_SetMatrices(const Matrix44* world, const Matrix44* view, const Matrix44* projection);
// The view and projection for a pixel rectangle (surface copies): a look-at from z = -16000 above
// the rectangle's centre turned by the angle (degrees), an orthographic projection of its width and
// negative height, near 1, far 32000; sprite culling goes off.
void GR_SetOrthoForRect(float x, float y, float width, float height, float angle);
// Back to identity matrices (a new device, tests).
void GR_ResetMatrices();

// view x projection, recomputed only after the view or projection changed.
const Matrix44& GR_ViewProjection();
// Raised whenever the view or projection changes: caches of either compare it.
uint64_t GR_ViewProjectionSerial();
// How many times GR_ViewProjection has recomputed its product (tests).
uint64_t GR_ViewProjectionBuilds();

// The sprite-culling switch: while set, sprites outside the view are still drawn.
extern bool g_SpriteCullOff;
