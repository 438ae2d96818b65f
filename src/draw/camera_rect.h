// Cameras made to show a rectangle of the room: the frame draw's default view, and the surface
// stack's view of a surface's pixels.
//
// LEAST(draw): no cache of camera states for rectangles yet (every call rebuilds the matrices).
#pragma once

class CCamera;

// Makes the camera show the rectangle (angle in degrees) and applies it; nothing without a
// camera. A 2D camera gets orthographic matrices around the rectangle; a perspective one looks from
// -width with a perspective projection, and the 2D view area and culling rectangle are recorded
// from the rectangle.
void Camera_SetToRect(float x, float y, float width, float height, float angle, CCamera* camera);
// Camera_SetToRect on the default camera (the manager's fallback camera when the default id names
// none), which becomes the active camera -> the camera that was active before.
CCamera* Camera_SetDefaultToRect(float x, float y, float width, float height, float angle);
