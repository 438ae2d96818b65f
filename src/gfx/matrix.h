// Matrices: 16 floats row by row (m[row * 4 + column]); points are row vectors multiplied on the
// left (p' = p x M), so the translation sits in m[12], m[13], m[14]. Left-handed; projected depth
// runs 0 at the near plane to 1 at the far.
//
// LEAST(gfx): the identity and the orthographic projection the splash uses; the renderer brings
// the other builders.
#pragma once

struct Matrix44 {
    float m[16];
};

void Matrix_Identity(Matrix44* out);
// The identity when width or height is 0 or near equals far.
void Matrix_BuildOrtho(Matrix44* out, float width, float height, float nearZ, float farZ);
