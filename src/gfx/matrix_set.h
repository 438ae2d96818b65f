// The matrix set: view, projection and world (set by callers) and the two products made from them,
// world-view = world x view and world-view-projection = world-view x projection. It feeds the
// built-in shaders through the device-state cache.
#pragma once

#include "gfx/matrix.h"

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
// draw with the old matrices), stores, recomputes both products and marks the shaders' matrices
// dirty; a view or projection raises the view-projection-stale flag.
void GR_SetMatrix(int n, const Matrix44& m);
// Sets the given matrices (null: keep) at once: world-view is recomputed when world or view was
// given, world-view-projection always.
void GR_SetMatrices(const Matrix44* world, const Matrix44* view, const Matrix44* projection);
// The view-projection-stale flag: set whenever the view or projection changes; the taker clears it.
bool GR_TakeViewProjectionStale();
// Back to identity matrices (a new device, tests).
void GR_ResetMatrices();
