#include "gfx/matrix.h"

void Matrix_Identity(Matrix44* out) {
    for (int i = 0; i < 16; ++i) out->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Matrix_BuildOrtho(Matrix44* out, float width, float height, float nearZ, float farZ) {
    Matrix_Identity(out);
    if (width == 0 || height == 0 || nearZ == farZ) return;
    out->m[0] = 2.0f / width;
    out->m[5] = 2.0f / height;
    out->m[10] = 1.0f / (farZ - nearZ);
    out->m[14] = nearZ / (nearZ - farZ);
}
