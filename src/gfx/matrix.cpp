#include "gfx/matrix.h"

#include "gfx/matrix_set.h"

#include <cmath>
#include <cstring>

ViewArea g_ViewArea = {-1, -1, -1, -1, -1};
ViewCullRect g_ViewCullRect = {0, 0, 0, 0};
ProjectionRecord g_DefaultProjection = {true, 1.0f, 32000.0f};

void Matrix_Identity(Matrix44* out) {
    memset(out->m, 0, sizeof out->m);
    out->m[0] = out->m[5] = out->m[10] = out->m[15] = 1.0f;
}

void Matrix_MultiplyNoAlias(Matrix44* out, const Matrix44& a, const Matrix44& b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out->m[r * 4 + c] = a.m[r * 4 + 0] * b.m[0 * 4 + c] + a.m[r * 4 + 1] * b.m[1 * 4 + c] +
                                a.m[r * 4 + 2] * b.m[2 * 4 + c] + a.m[r * 4 + 3] * b.m[3 * 4 + c];
        }
    }
}

void Matrix_Multiply(Matrix44* out, const Matrix44& a, const Matrix44& b) {
    Matrix44 product;
    Matrix_MultiplyNoAlias(&product, a, b);
    *out = product;
}

namespace {

struct Vec3 {
    float x, y, z;
};
Vec3 Normalise(Vec3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

void Matrix_BuildLookAt(Matrix44* out, float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                        float targetZ, float upX, float upY, float upZ) {
    const Vec3 eye{eyeX, eyeY, eyeZ};
    const Vec3 z = Normalise({targetX - eyeX, targetY - eyeY, targetZ - eyeZ});
    const Vec3 u = Normalise({upX, upY, upZ});
    const Vec3 x = Normalise(Cross(u, z));
    const Vec3 y = Normalise(Cross(z, x));
    const float m[16] = {x.x, y.x, z.x, 0, x.y,          y.y,          z.y,          0,
                         x.z, y.z, z.z, 0, -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1};
    memcpy(out->m, m, sizeof m);
}

void Matrix_BuildOrtho(Matrix44* out, float width, float height, float nearZ, float farZ) {
    Matrix_Identity(out);
    if (width == 0.0f || height == 0.0f || nearZ == farZ) return;
    out->m[0] = 2.0f / width;
    out->m[5] = 2.0f / height;
    out->m[10] = 1.0f / (farZ - nearZ);
    out->m[14] = nearZ / (nearZ - farZ);
    out->m[15] = 1.0f;
}

void GR_SetViewBounds(float x, float y, float width, float height, float angle) {
    if (std::fabs(angle) < 0.001f) {
        g_ViewCullRect = {x - 0.999f, y - 0.999f, x + width + 0.999f, y + height + 0.999f};
        return;
    }
    const float radians = angle * 0.017453292f;
    const float c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
    const float w = c * width + s * height, h = s * width + c * height;
    g_ViewCullRect = {x + (width - w) * 0.5f, y + (height - h) * 0.5f, x + (width + w) * 0.5f,
                      y + (height + h) * 0.5f};
}

void GR_D3D_SetView(float x, float y, float width, float height, float angle) {
    g_ViewArea = {x, y, width, height, angle};
    GR_SetViewBounds(x, y, width, height, angle);
    const float cx = x + width * 0.5f, cy = y + height * 0.5f;
    const float r = -angle * 0.017453292f;
    Matrix44 view, projection;
    Matrix_BuildLookAt(&view, cx, cy, -16000.0f, cx, cy, 0.0f, std::sin(r), std::cos(r), 0.0f);
    Matrix_BuildOrtho(&projection, width, -height, 1.0f, 32000.0f);
    g_DefaultProjection = {true, 1.0f, 32000.0f};
    GR_SetMatrices(nullptr, &view, &projection);
}
