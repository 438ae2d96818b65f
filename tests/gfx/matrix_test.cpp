// Matrix builders and the view geometry: the default 2D view, the culling rectangle, the view read
// back from camera matrices and the frustum planes.
#include "gfx_fixture.h"

#include <cmath>

#include "gfx/matrix.h"
#include "gfx/matrix_set.h"

namespace gfx_test {
namespace {

// p x m, divided by w.
struct Clip {
    float x, y, z;
};
Clip Project(const Matrix44& m, float x, float y, float z = 0) {
    float out[4];
    Matrix_TransformPoint(m, x, y, z, out);
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

bool IsIdentity(const Matrix44& m) {
    Matrix44 identity;
    Matrix_Identity(&identity);
    return memcmp(m.m, identity.m, sizeof m.m) == 0;
}

// A 2D camera's matrices over a rectangle: look-at from z = -16000 with the up vector turned by
// -angle, orthographic projection of the rectangle's size.
void CameraMatrices(float x, float y, float w, float h, float angle, Matrix44* view, Matrix44* projection) {
    const float cx = x + w * 0.5f, cy = y + h * 0.5f, r = -angle * 0.017453292f;
    Matrix_BuildLookAt(view, cx, cy, -16000, cx, cy, 0, std::sin(r), std::cos(r), 0);
    Matrix_BuildOrtho(projection, w, h, 0, 32000);
}

TEST(MatrixBuilders, ProductsRotationAndDegenerateProjections) {
    Matrix44 rotation;
    Matrix_BuildRotationZ(&rotation, 90);
    const Clip p = Project(rotation, 1, 0);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -1, 1e-6);

    // a x b applies a first: translate then rotate differs from rotate then translate.
    Matrix44 translate;
    Matrix_Identity(&translate);
    translate.m[12] = 10;
    Matrix44 product = translate;
    Matrix_Multiply(&product, product, rotation); // aliasing the result with an operand
    const Clip q = Project(product, 1, 0);
    EXPECT_NEAR(q.x, 0, 1e-5);
    EXPECT_NEAR(q.y, -11, 1e-5);

    struct Case {
        const char* what;
        void (*build)(Matrix44*);
    } cases[] = {
        {"ortho width 0", [](Matrix44* m) { Matrix_BuildOrtho(m, 0, 480, 1, 100); }},
        {"ortho height 0", [](Matrix44* m) { Matrix_BuildOrtho(m, 640, 0, 1, 100); }},
        {"ortho near = far", [](Matrix44* m) { Matrix_BuildOrtho(m, 640, 480, 5, 5); }},
        {"perspective width 0", [](Matrix44* m) { Matrix_BuildPerspective(m, 0, 1, 1, 100); }},
        {"perspective near = far", [](Matrix44* m) { Matrix_BuildPerspective(m, 1, 1, 7, 7); }},
        {"fov 0", [](Matrix44* m) { Matrix_BuildPerspectiveFov(m, 0, 1.5f, 1, 100); }},
        {"aspect 0", [](Matrix44* m) { Matrix_BuildPerspectiveFov(m, 1, 0, 1, 100); }},
    };
    for (const Case& c : cases) {
        Matrix44 m;
        memset(m.m, 0x7F, sizeof m.m);
        c.build(&m);
        EXPECT_TRUE(IsIdentity(m)) << c.what;
    }

    // Perspective: the near plane maps to depth 0, the far plane to 1, and x is divided by z.
    Matrix44 perspective;
    Matrix_BuildPerspectiveFov(&perspective, 1.5707964f, 2.0f, 1, 100);
    EXPECT_NEAR(Project(perspective, 0, 0, 1).z, 0, 1e-6);
    EXPECT_NEAR(Project(perspective, 0, 0, 100).z, 1, 1e-6);
    EXPECT_NEAR(Project(perspective, 20, 10, 10).x, 1, 1e-5);
    EXPECT_NEAR(Project(perspective, 20, 10, 10).y, 1, 1e-5);
    Matrix_BuildPerspective(&perspective, 4, 2, 2, 100);
    EXPECT_NEAR(Project(perspective, 2, 1, 2).x, 1, 1e-6);
    EXPECT_NEAR(Project(perspective, 2, 1, 2).y, 1, 1e-6);
}

TEST(MatrixBuilders, InverseUndoesAMatrixAndLeavesASingularOneAlone) {
    // Scale, rotate, translate: every element of the inverse is involved.
    Matrix44 scale, rotation, m;
    Matrix_Identity(&scale);
    scale.m[0] = 2, scale.m[5] = 0.5f, scale.m[10] = 4;
    scale.m[12] = 5, scale.m[13] = -3, scale.m[14] = 2;
    Matrix_BuildRotationZ(&rotation, 30);
    Matrix_Multiply(&m, scale, rotation);
    Matrix44 inverse = m, product;
    ASSERT_TRUE(Matrix_Inverse(&inverse));
    Matrix_Multiply(&product, m, inverse);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], i % 5 == 0 ? 1 : 0, 1e-5) << i;

    // Row 1 is twice row 0: the determinant is exactly 0.
    Matrix44 singular = {{1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 1}};
    const Matrix44 before = singular;
    EXPECT_FALSE(Matrix_Inverse(&singular));
    EXPECT_EQ(memcmp(singular.m, before.m, sizeof singular.m), 0);
}

TEST(ViewBounds, CullingRectangleAroundTheRotatedArea) {
    struct Case {
        float x, y, w, h, angle;
        ViewCullRect rect;
    } cases[] = {
        {0, 0, 200, 100, 90, {50, -50, 150, 150}},
        {0, 0, 200, 100, -90, {50, -50, 150, 150}},
        {10, 20, 200, 100, 0, {9.001f, 19.001f, 210.999f, 120.999f}},
        {10, 20, 200, 100, 0.0009f, {9.001f, 19.001f, 210.999f, 120.999f}},
        {0, 0, 100, 100, 45, {-20.710678f, -20.710678f, 120.710678f, 120.710678f}},
    };
    for (const Case& c : cases) {
        GR_SetViewBounds(c.x, c.y, c.w, c.h, c.angle);
        EXPECT_NEAR(g_ViewCullRect.left, c.rect.left, 1e-3) << c.angle;
        EXPECT_NEAR(g_ViewCullRect.top, c.rect.top, 1e-3) << c.angle;
        EXPECT_NEAR(g_ViewCullRect.right, c.rect.right, 1e-3) << c.angle;
        EXPECT_NEAR(g_ViewCullRect.bottom, c.rect.bottom, 1e-3) << c.angle;
    }
}

TEST(ViewFromMatrices, ACameraRectangleIsReadBackFromItsMatrices) {
    struct Case {
        float x, y, w, h, angle, readAngle;
    } cases[] = {
        {0, 0, 640, 480, 0, 0},
        {100, 50, 320, 240, 30, 330}, // the angle comes back measured the other way round
        {-40, 70, 300, 200, 270, 90},
    };
    for (const Case& c : cases) {
        Matrix44 view, projection;
        CameraMatrices(c.x, c.y, c.w, c.h, c.angle, &view, &projection);
        GR_ViewFromMatrices(view, projection, nullptr, nullptr);
        EXPECT_NEAR(g_ViewArea.x, c.x, 1e-2) << c.angle;
        EXPECT_NEAR(g_ViewArea.y, c.y, 1e-2) << c.angle;
        EXPECT_NEAR(g_ViewArea.width, c.w, 1e-2) << c.angle;
        EXPECT_NEAR(g_ViewArea.height, c.h, 1e-2) << c.angle;
        EXPECT_NEAR(g_ViewArea.angle, c.readAngle, 1e-2) << c.angle;
        const ViewCullRect read = g_ViewCullRect;
        GR_SetViewBounds(c.x, c.y, c.w, c.h, c.angle);
        EXPECT_NEAR(read.left, g_ViewCullRect.left, 1e-2) << c.angle;
        EXPECT_NEAR(read.bottom, g_ViewCullRect.bottom, 1e-2) << c.angle;
    }

    // A perspective projection culls against the whole room, or 1 x 1 without one.
    Matrix44 view, projection;
    CameraMatrices(0, 0, 100, 100, 0, &view, &projection);
    Matrix_BuildPerspective(&projection, 1, -1, 1, 32000);
    GR_SetViewRoomSizeSource(nullptr);
    GR_ViewFromMatrices(view, projection, nullptr, nullptr);
    EXPECT_EQ(g_ViewArea.width, 1);
    EXPECT_EQ(g_ViewArea.height, 1);
    GR_SetViewRoomSizeSource([](float* w, float* h) {
        *w = 1366, *h = 768;
        return true;
    });
    GR_ViewFromMatrices(view, projection, nullptr, nullptr);
    EXPECT_EQ(g_ViewArea.x, 0);
    EXPECT_EQ(g_ViewArea.width, 1366);
    EXPECT_EQ(g_ViewArea.height, 768);
    EXPECT_EQ(g_ViewArea.angle, 0);
    EXPECT_NEAR(g_ViewCullRect.right, 1366.999f, 1e-3);
    GR_SetViewRoomSizeSource(nullptr);
}

// The default view goes through the matrix set, which needs a device: the null one.
class DefaultViewTest : public GfxTest {
protected:
    void SetUp() override { StartDisplay("null"); }
    static Matrix44 ViewProjection() {
        Matrix44 m;
        Matrix_Multiply(&m, *GR_GetMatrixPointer(MATRIX_VIEW), *GR_GetMatrixPointer(MATRIX_PROJECTION));
        return m;
    }
};

TEST_F(DefaultViewTest, RoomCornersReachTheClipCornersAtTheMiddleDepth) {
    GR_D3D_SetView(0, 0, 640, 480, 0);
    const Matrix44 m = ViewProjection();
    const Clip topLeft = Project(m, 0, 0), bottomRight = Project(m, 640, 480);
    EXPECT_NEAR(topLeft.x, -1, 1e-6);
    EXPECT_NEAR(topLeft.y, 1, 1e-6);
    EXPECT_NEAR(bottomRight.x, 1, 1e-6);
    EXPECT_NEAR(bottomRight.y, -1, 1e-6);
    EXPECT_NEAR(topLeft.z, (16000.0f - 1) / 31999, 1e-6);
    EXPECT_EQ(g_ViewArea.width, 640);
    EXPECT_NEAR(g_ViewCullRect.left, -0.999f, 1e-6);
    EXPECT_NEAR(g_ViewCullRect.bottom, 480.999f, 1e-4);
    EXPECT_TRUE(g_DefaultProjection.orthographic);
    EXPECT_EQ(g_DefaultProjection.farZ, 32000);
}

TEST_F(DefaultViewTest, FrustumPlanesBoundTheViewAndFollowIt) {
    GR_D3D_SetView(0, 0, 640, 480, 0);
    // A point is inside a plane when a x + b y + c z + d >= 0; the planes are left, right, top,
    // bottom, near, far.
    auto outside = [](float x, float y, float z) {
        const Frustum& f = GR_GetViewFrustum();
        std::string sides;
        for (int i = 0; i < 6; ++i) {
            const float* p = f.planes[i];
            if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) sides += "LRTBNF"[i];
        }
        return sides;
    };
    EXPECT_EQ(outside(320, 240, 0), "");
    EXPECT_EQ(outside(-5, 240, 0), "L");
    EXPECT_EQ(outside(645, 240, 0), "R");
    EXPECT_EQ(outside(320, -5, 0), "T");
    EXPECT_EQ(outside(320, 485, 0), "B");
    EXPECT_EQ(outside(320, 240, -16000), "N");
    EXPECT_EQ(outside(320, 240, 16001), "F");
    for (const float* p : GR_GetViewFrustum().planes)
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1, 1e-6);
    // Remade after the view moves.
    GR_D3D_SetView(1000, 0, 640, 480, 0);
    EXPECT_EQ(outside(320, 240, 0), "L");
    EXPECT_EQ(outside(1320, 240, 0), "");
}

} // namespace
} // namespace gfx_test
