#include "gfx/matrix.h"

#include "gfx/matrix_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ViewArea g_ViewArea = {-1, -1, -1, -1, -1};
namespace {
ViewRoomSizeSource g_RoomSize = nullptr;
Frustum g_Frustum = {};
} // namespace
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

void Matrix_BuildPerspective(Matrix44* out, float width, float height, float nearZ, float farZ) {
    Matrix_Identity(out);
    if (width == 0.0f || height == 0.0f || nearZ == farZ) return;
    memset(out->m, 0, sizeof out->m);
    out->m[0] = 2.0f * nearZ / width;
    out->m[5] = 2.0f * nearZ / height;
    out->m[10] = farZ / (farZ - nearZ);
    out->m[11] = 1.0f;
    out->m[14] = -nearZ * farZ / (farZ - nearZ);
}

void Matrix_BuildPerspectiveFov(Matrix44* out, float fieldOfView, float aspect, float nearZ, float farZ) {
    Matrix_Identity(out);
    if (fieldOfView == 0.0f || aspect == 0.0f || nearZ == farZ) return;
    const float scale = 1.0f / std::tan(fieldOfView * 0.5f);
    memset(out->m, 0, sizeof out->m);
    out->m[0] = scale / aspect;
    out->m[5] = scale;
    out->m[10] = farZ / (farZ - nearZ);
    out->m[11] = 1.0f;
    out->m[14] = -nearZ * farZ / (farZ - nearZ);
}

void Matrix_BuildRotationZ(Matrix44* out, float degrees) {
    const float r = degrees * 0.017453292f;
    const float c = std::cos(r), s = std::sin(r);
    memset(out->m, 0, sizeof out->m);
    out->m[0] = c;
    out->m[1] = -s;
    out->m[4] = s;
    out->m[5] = c;
    out->m[10] = 1.0f;
    out->m[15] = 1.0f;
}

bool Matrix_Inverse(Matrix44* matrix) {
    const float* a = matrix->m;
    // 2x2 determinants of the top two rows (s) and of the bottom two rows (c).
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    const float c0 = a[8] * a[13] - a[12] * a[9];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float adj[16] = {
        a[5] * c5 - a[6] * c4 + a[7] * c3,     -a[1] * c5 + a[2] * c4 - a[3] * c3,
        a[13] * s5 - a[14] * s4 + a[15] * s3,  -a[9] * s5 + a[10] * s4 - a[11] * s3,
        -a[4] * c5 + a[6] * c2 - a[7] * c1,    a[0] * c5 - a[2] * c2 + a[3] * c1,
        -a[12] * s5 + a[14] * s2 - a[15] * s1, a[8] * s5 - a[10] * s2 + a[11] * s1,
        a[4] * c4 - a[5] * c2 + a[7] * c0,     -a[0] * c4 + a[1] * c2 - a[3] * c0,
        a[12] * s4 - a[13] * s2 + a[15] * s0,  -a[8] * s4 + a[9] * s2 - a[11] * s0,
        -a[4] * c3 + a[5] * c1 - a[6] * c0,    a[0] * c3 - a[1] * c1 + a[2] * c0,
        -a[12] * s3 + a[13] * s1 - a[14] * s0, a[8] * s3 - a[9] * s1 + a[10] * s0,
    };
    // Along the first row: row 0 of the matrix times column 0 of its adjugate.
    const float determinant = a[0] * adj[0] + a[1] * adj[4] + a[2] * adj[8] + a[3] * adj[12];
    if (determinant == 0.0f) return false;
    const float reciprocal = 1.0f / determinant;
    for (int i = 0; i < 16; ++i) matrix->m[i] = adj[i] * reciprocal;
    return true;
}

void Matrix_TransformPoint(const Matrix44& m, float x, float y, float z, float out[4]) {
    for (int c = 0; c < 4; ++c) out[c] = x * m.m[c] + y * m.m[4 + c] + z * m.m[8 + c] + m.m[12 + c];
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

void GR_SetViewRoomSizeSource(ViewRoomSizeSource source) {
    g_RoomSize = source;
}

void GR_ViewFromMatrices(const Matrix44& view, const Matrix44& projection, const Matrix44* inverseView,
                         const Matrix44* inverseViewProjection) {
    if (projection.m[11] != 0.0f) {
        // A perspective camera sees no rectangle of the room: cull against the whole room.
        float width = 1.0f, height = 1.0f;
        if (!g_RoomSize || !g_RoomSize(&width, &height)) width = height = 1.0f;
        g_ViewArea = {0.0f, 0.0f, width, height, 0.0f};
        GR_SetViewBounds(0.0f, 0.0f, width, height, 0.0f);
        return;
    }
    Matrix44 vInv, vpInv;
    if (inverseView) {
        vInv = *inverseView;
    } else {
        vInv = view;
        Matrix_Inverse(&vInv);
    }
    if (inverseViewProjection) {
        vpInv = *inverseViewProjection;
    } else {
        Matrix_Multiply(&vpInv, view, projection);
        Matrix_Inverse(&vpInv);
    }
    const float* inv = vpInv.m;
    // The images of (+-1, 0, 0) and (0, +-1, 0) differ by twice the first and second rows.
    const float width = 2.0f * std::sqrt(inv[0] * inv[0] + inv[1] * inv[1] + inv[2] * inv[2]);
    const float height = 2.0f * std::sqrt(inv[4] * inv[4] + inv[5] * inv[5] + inv[6] * inv[6]);
    const float x = vInv.m[12] - width * 0.5f, y = vInv.m[13] - height * 0.5f;
    const Vec3 up = Normalise({2.0f * inv[4], 2.0f * inv[5], 2.0f * inv[6]});
    constexpr float kTwoPi = 6.2831855f;
    float q = std::acos(std::clamp(up.y, -1.0f, 1.0f));
    if (up.x < 0.0f) q = kTwoPi - q;
    const float angle = q / kTwoPi * 360.0f;
    g_ViewArea = {x, y, width, height, angle};
    GR_SetViewBounds(x, y, width, height, angle);
}

void Frustum_FromMatrix(Frustum* out, const Matrix44& m) {
    auto column = [&m](int j, int row) { return m.m[row * 4 + j]; };
    for (int i = 0; i < 4; ++i) {
        const float c0 = column(0, i), c1 = column(1, i), c2 = column(2, i), c3 = column(3, i);
        out->planes[0][i] = c3 + c0; // left
        out->planes[1][i] = c3 - c0; // right
        out->planes[2][i] = c3 - c1; // top
        out->planes[3][i] = c3 + c1; // bottom
        out->planes[4][i] = c2;      // near
        out->planes[5][i] = c3 - c2; // far
    }
    for (float* plane : out->planes) {
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (length == 0.0f) continue;
        for (int i = 0; i < 4; ++i) plane[i] /= length;
    }
}

const Frustum& GR_GetViewFrustum() {
    // Rebuilt only after the view or the projection changed.
    static uint64_t s_serial = ~uint64_t{0};
    if (const uint64_t serial = GR_ViewProjectionSerial(); serial != s_serial) {
        s_serial = serial;
        Frustum_FromMatrix(&g_Frustum, GR_ViewProjection());
    }
    return g_Frustum;
}
