// Cameras made to show a rectangle of the room: the frame draw's default view, and the surface
// stack's view of a surface's pixels.
//
// A 2D camera's matrices for a rectangle come from a cache of 16 camera states (the same rectangles
// recur every frame): a hit is a state whose rectangle and angle each lie within 0.00001 of those
// asked; a miss builds the matrices and stores them in the first free entry or the least recently
// used one (by frame number; the earlier entry on equal frames).
#pragma once

#include <cstdint>

class CCamera;

// The frame number entries are stamped with (the frame draw sets it each frame).
void CameraRectCache_SetFrame(int64_t frame);
// Every entry free (tests, a new run).
void CameraRectCache_Clear();
// Entries in use.
int32_t CameraRectCache_Count();

// Makes the camera show the rectangle (angle in degrees) and applies it; nothing without a
// camera. A 2D camera gets orthographic matrices around the rectangle; a perspective one looks from
// -width with a perspective projection, and the 2D view area and culling rectangle are recorded
// from the rectangle.
void Camera_SetToRect(float x, float y, float width, float height, float angle, CCamera* camera);
// Camera_SetToRect on the default camera (the manager's fallback camera when the default id names
// none), which becomes the active camera -> the camera that was active before.
CCamera* Camera_SetDefaultToRect(float x, float y, float width, float height, float angle);
