// The GUI transform and the GUI pass's state: the GUI size or maximise mode that display_set_gui_size
// and display_set_gui_maximise set, the GUI view matrix (GUI coordinates onto the back buffer,
// through the application surface's letterboxed rectangle) and its inverse (window pixels back to
// GUI coordinates), the visible GUI rectangle, and whether the GUI pass runs.
//
// A GUI size or scale of 0 gives an empty visible rectangle and finite matrices (no division by 0
// reaches an integer). Main thread only.
#pragma once

#include <cstdint>

#include "gfx/matrix.h"

// The offset of maximise mode that was not given.
inline constexpr float kGuiOffsetNotGiven = 2147483648.0f;

struct GuiTransformState {
    int32_t width = -1, height = -1; // -1: follow the application surface
    bool maximise = false;
    float scaleX = 1.0f, scaleY = 1.0f; // maximise mode only
    float offsetX = kGuiOffsetNotGiven, offsetY = kGuiOffsetNotGiven;
    Matrix44 view{}, inverse{}; // as GUI_ApplyTransform last built them
};
extern GuiTransformState g_GuiTransform;

// True from the start of the GUI pass until its end events are done.
extern bool g_InGUIPass;

// The GUI view matrix and its inverse with the scales and offsets they were made of.
void GUI_BuildMatrices(Matrix44* view, Matrix44* inverse, float* scaleX, float* scaleY, float* offsetX,
                       float* offsetY);
// The GUI coordinates the back buffer shows: left, top, right, bottom.
void GUI_GetVisibleRect(int32_t rect[4]);
// Rebuilds the GUI view matrix, sets it as the view matrix and the visible GUI rectangle as the
// culling rectangle.
void GUI_ApplyTransform();
// The viewport becomes the whole back buffer with the GUI projection and view, and the culling
// rectangle the visible GUI rectangle (the GUI pass's start, and a pop that empties the surface
// stack during it).
void GUI_RestoreMatrices();

// display_set_gui_size: a GUI size, maximise mode off, scales 1, offsets not given.
void GUI_SetSize(int32_t width, int32_t height);
// display_set_gui_maximise: maximise mode with the scales and offsets given (count of them 0..4;
// exactly (-1, -1) keeps the defaults).
void GUI_SetMaximise(int32_t count, const float* values);
// display_get_gui_width / _height.
int32_t GUI_GetWidth();
int32_t GUI_GetHeight();
// Back to the start values (a new run, tests).
void GUI_Reset();
