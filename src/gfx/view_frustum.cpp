#include "gfx/view_frustum.h"

#include "gfx/matrix.h"
#include "gfx/matrix_set.h"
#include "runtime/arguments.h"
#include "runtime/functions/function_registry.h"
#include "runtime/value.h"

#include <algorithm>
#include <cmath>

bool Frustum_SphereVisible(float x, float y, float z, float radius) {
    for (const float* p : GR_GetViewFrustum().planes) {
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < -radius) return false;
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
