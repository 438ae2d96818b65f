// Matrix builders and the default 2D view.
//
// A matrix is 16 floats row by row (m[row * 4 + column]); points are row vectors multiplied on the
// left (p' = p x M), so the translation sits in m[12], m[13], m[14] and a x b applies a first.
// Left-handed: the camera looks along +z; projected depth runs 0 at the near plane to 1 at the far.
// The products add their four terms in order, in single precision, as every caller expects.
#pragma once

struct Matrix44 {
    float m[16];
};

void Matrix_Identity(Matrix44* out);
// out = a x b; out may be a or b.
void Matrix_Multiply(Matrix44* out, const Matrix44& a, const Matrix44& b);
// out = a x b written element by element: out must be neither a nor b.
void Matrix_MultiplyNoAlias(Matrix44* out, const Matrix44& a, const Matrix44& b);
void Matrix_BuildLookAt(Matrix44* out, float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                        float targetZ, float upX, float upY, float upZ);
// The identity when width or height is 0 or near equals far.
void Matrix_BuildOrtho(Matrix44* out, float width, float height, float nearZ, float farZ);
// A perspective projection whose near plane is width x height; the identity when width or height is
// 0 or near equals far.
void Matrix_BuildPerspective(Matrix44* out, float width, float height, float nearZ, float farZ);
// A perspective projection of a vertical field of view (radians); the identity when the field of
// view or the aspect is 0 or near equals far.
void Matrix_BuildPerspectiveFov(Matrix44* out, float fieldOfView, float aspect, float nearZ, float farZ);
// A rotation about z by an angle in degrees: (1, 0) turns toward (0, -1) for positive angles.
void Matrix_BuildRotationZ(Matrix44* out, float degrees);
// Inverts in place by the adjugate -> false, the matrix unchanged, when the determinant is exactly 0.
bool Matrix_Inverse(Matrix44* m);
// p x M for the point (x, y, z, 1): out[0..3].
void Matrix_TransformPoint(const Matrix44& m, float x, float y, float z, float out[4]);

// The room region the current view shows (-1 in every field at start) and the axis-aligned
// rectangle around it that culling reads.
struct ViewArea {
    float x, y, width, height, angle;
};
struct ViewCullRect {
    float left, top, right, bottom;
};
extern ViewArea g_ViewArea;
extern ViewCullRect g_ViewCullRect;
// The projection of the default view: orthographic, near 1, far 32000.
struct ProjectionRecord {
    bool orthographic;
    float nearZ, farZ;
};
extern ProjectionRecord g_DefaultProjection;

// Sets the culling rectangle for a view area (angle in degrees).
void GR_SetViewBounds(float x, float y, float width, float height, float angle);
// The default 2D view of a region: looks from z = -16000 with an orthographic projection of the
// region's width and negative height, so room y grows downward on the screen. Sets the view area,
// the culling rectangle, and the matrix set's view and projection (the world matrix stays).
void GR_D3D_SetView(float x, float y, float width, float height, float angle);
// The view area and culling rectangle read back from a camera's matrices (the inverses are
// computed when null). A perspective projection shows the whole room (0, 0, 1, 1 without one).
void GR_ViewFromMatrices(const Matrix44& view, const Matrix44& projection, const Matrix44* inverseView,
                         const Matrix44* inverseViewProjection);
// The current room's size for GR_ViewFromMatrices -> false without a room. Set by the drawing
// layer at start-up (the rooms live above the renderer).
using ViewRoomSizeSource = bool (*)(float* width, float* height);
void GR_SetViewRoomSizeSource(ViewRoomSizeSource source);

// Six clip planes (a, b, c, d) in the order left, right, top, bottom, near, far, each scaled so
// that (a, b, c) has length 1; a point p is inside a plane when a p.x + b p.y + c p.z + d >= 0.
struct Frustum {
    float planes[6][4];
};
void Frustum_FromMatrix(Frustum* out, const Matrix44& m);
// The planes of the matrix set's view x projection, rebuilt only after the view or projection
// changed since the last call.
const Frustum& GR_GetViewFrustum();
