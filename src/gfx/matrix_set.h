// The matrix set: view, projection and world.
//
// LEAST(gfx): the three matrices are stored (identity at start) and read back; the renderer's set
// derives the products and feeds the shaders.
#pragma once

#include "gfx/matrix.h"

enum MatrixIndex : int {
    MATRIX_VIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_WORLD = 2,
};

void GR_GetMatrix(int n, Matrix44* out);
// Sets matrix 0..2 (the vertex batch is flushed first, so pending vertices draw with the old one).
void GR_SetMatrix(int n, const Matrix44& m);
