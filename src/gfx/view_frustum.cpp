#include "gfx/view_frustum.h"

#include "gfx/matrix_set.h"
#include "runtime/arguments.h"
#include "runtime/functions/function_registry.h"
#include "runtime/value.h"

#include <algorithm>
#include <cmath>

namespace {

FrustumPlane g_Planes[6];
uint64_t g_PlanesBuiltFrom = 0;

// Column j of a row-vector matrix: what clip coordinate j is made from.
FrustumPlane Column(const Matrix44& m, int j) {
    return {m.m[0 * 4 + j], m.m[1 * 4 + j], m.m[2 * 4 + j], m.m[3 * 4 + j]};
}

FrustumPlane Combine(const FrustumPlane& p, float sign, const FrustumPlane& q) {
    return {p.a + sign * q.a, p.b + sign * q.b, p.c + sign * q.c, p.d + sign * q.d};
}

FrustumPlane Normalised(FrustumPlane p) {
    const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (length > 0.0f) p = {p.a / length, p.b / length, p.c / length, p.d / length};
    return p;
}

} // namespace

const FrustumPlane* GR_GetFrustumPlanes() {
    if (g_PlanesBuiltFrom != GR_ViewProjectionSerial()) {
        const Matrix44& m = GR_ViewProjection();
        const FrustumPlane x = Column(m, 0), y = Column(m, 1), z = Column(m, 2), w = Column(m, 3);
        // Inside: 0 <= z <= w, -w <= x <= w, -w <= y <= w.
        const FrustumPlane planes[6] = {
            z, Combine(w, -1, z), Combine(w, 1, x), Combine(w, -1, x), Combine(w, -1, y), Combine(w, 1, y)};
        for (int i = 0; i < 6; ++i) g_Planes[i] = Normalised(planes[i]);
        g_PlanesBuiltFrom = GR_ViewProjectionSerial();
    }
    return g_Planes;
}

bool Frustum_SphereVisible(float x, float y, float z, float radius) {
    const FrustumPlane* planes = GR_GetFrustumPlanes();
    for (int i = 0; i < 6; ++i) {
        const FrustumPlane& p = planes[i];
        if (p.a * x + p.b * y + p.c * z + p.d < -radius) return false;
    }
    return true;
}

bool Sprite_SphereInView(const float* point, float radius, bool applyWorld) {
    float x = point ? point[0] : 0.0f, y = point ? point[1] : 0.0f, z = point ? point[2] : 0.0f;
    if (applyWorld) {
        // Without a point the sphere stays at the origin; only its radius grows.
        const float* m = GR_GetMatrixPointer(MATRIX_WORLD)->m;
        float scale = 0.0f;
        for (int j = 0; j < 3; ++j) {
            scale = std::max(scale, std::sqrt(m[j] * m[j] + m[4 + j] * m[4 + j] + m[8 + j] * m[8 + j]));
        }
        const float tx = x * m[0] + y * m[4] + z * m[8] + m[12];
        const float ty = x * m[1] + y * m[5] + z * m[9] + m[13];
        const float tz = x * m[2] + y * m[6] + z * m[10] + m[14];
        if (point) x = tx, y = ty, z = tz;
        radius *= scale;
    }
    return Frustum_SphereVisible(x, y, z, radius);
}

void F_SphereIsVisible(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    const bool visible = Frustum_SphereVisible(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                                               Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
    RValue_AssignBool(&result, visible);
}

void ViewFrustumFunctions_Register() {
    Function_Add("sphere_is_visible", F_SphereIsVisible, 4, true);
}
