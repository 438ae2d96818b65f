// Matrix builders and the default 2D view.
//
// A matrix is 16 floats row by row (m[row * 4 + column]); points are row vectors multiplied on the
// left (p' = p x M), so the translation sits in m[12], m[13], m[14] and a x b applies a first.
// Left-handed: the camera looks along +z; projected depth runs 0 at the near plane to 1 at the far.
//
// LEAST(gfx): the builders the renderer uses so far (products, look-at, orthographic, identity) and
// the default view with its culling rectangle; perspective, rotation, inverse, the view read back
// from matrices and the frustum planes come with the cameras.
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
// region's width and negative height, so room y grows downward on the screen.
void GR_D3D_SetView(float x, float y, float width, float height, float angle);
