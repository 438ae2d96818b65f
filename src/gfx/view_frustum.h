// Sphere-against-frustum tests: whether something can appear in the current view. The planes are
// the matrix set's view frustum (GR_GetViewFrustum in matrix.h): each is normalised, so a x + b y +
// c z + d is the signed distance of a point from it, positive inside.
#pragma once

#include <cstdint>

class BRObjectBase;
struct RValue;

// False when the sphere lies wholly outside a plane (its centre's distance below -radius).
bool Frustum_SphereVisible(float x, float y, float z, float radius);
// The same for a point (null: the origin) with the world matrix applied when asked: the point goes
// through the world matrix and the radius grows by the largest length of its three basis vectors.
bool Sprite_SphereInView(const float* point, float radius, bool applyWorld);

// sphere_is_visible(x, y, z, radius) -> bool.
void F_SphereIsVisible(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
// Registers sphere_is_visible (4 arguments); its place is in the game-world group's registration.
void ViewFrustumFunctions_Register();
