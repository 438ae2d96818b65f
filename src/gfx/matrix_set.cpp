#include "gfx/matrix_set.h"

#include "gfx/vertex_builder.h"

namespace {
Matrix44 MakeIdentity() {
    Matrix44 m;
    Matrix_Identity(&m);
    return m;
}
Matrix44 g_Matrices[3] = {MakeIdentity(), MakeIdentity(), MakeIdentity()};
} // namespace

void GR_GetMatrix(int n, Matrix44* out) {
    if (n >= 0 && n < 3) *out = g_Matrices[n];
}

void GR_SetMatrix(int n, const Matrix44& m) {
    if (n < 0 || n >= 3) return;
    VertexBuilder_Flush();
    g_Matrices[n] = m;
}
