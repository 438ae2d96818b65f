// The GUI pass of the frame draw as the surface stack sees it: whether it runs, and the GUI
// matrices put back when a pop empties the stack during it.
//
// LEAST(draw): the frame draw does not run a GUI pass yet (the flag stays false unless set), and
// the GUI transform is the plain one: the back buffer's pixels, without a GUI size or maximise mode.
#pragma once

// True from the start of the GUI pass until its end events are done.
extern bool g_InGUIPass;

// The viewport becomes the whole back buffer with the GUI projection and view, and the culling
// rectangle the visible GUI rectangle.
void GUI_RestoreMatrices();
