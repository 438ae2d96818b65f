// Window pixels and room coordinates: the view-port table the frame draw fills for the visible
// views, the application surface's letterbox on the back buffer, and the conversions through the
// ports and the view cameras that the mouse built-ins, the pixel reads and the input code use.
//
// A window point becomes a port point by removing the letterbox, scaling the client area onto the
// application surface (sw / (client width - 2 offX)) and dividing by the port scale; a camera then
// takes the port point into the room through its inverse view-projection. A conversion whose
// divisor is 0 writes nothing rather than a value out of an infinity. Main thread only.
#pragma once

#include <cstdint>

struct RoomView;

inline constexpr int32_t kViewPortCount = 32; // only 0 to 7 are ever active

struct ViewPortRecord {
    uint8_t active = 0;
    int32_t viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    float portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    int32_t surfaceId = -1; // the two further values of the room view, kept, not read here
    int32_t angle = 0;
    int32_t cameraId = -1;
};

// The frame draw's records of the room's visible views.
void ViewPort_Set(int32_t n, const RoomView& view);
void ViewPort_Clear(int32_t n);
void ViewPort_ResetAll();
const ViewPortRecord* ViewPort_Get(int32_t n); // null for n outside 0..31

// The device positions the input state keeps (filled by the input layer): device 0..9's position
// in client pixels -> false when there is none.
struct MouseStateHooks {
    bool (*windowPosition)(int32_t device, int32_t* x, int32_t* y);
};
extern MouseStateHooks g_MouseStateHooks;
// Device's window position ((0, 0) without the input layer).
void Mouse_GetWindowPosition(int32_t device, int32_t* x, int32_t* y);

// The letterbox: with keep-aspect on and the application surface in use, the bars' sizes
// (round to nearest, ties to even); otherwise 0.
void Letterbox_GetOffsets(int32_t* offX, int32_t* offY);
// The application surface's rectangle on the back buffer: x1, y1, x2, y2.
void AppSurface_GetDrawRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);

// Window point -> room point through view n's port (and its camera when asked) -> false, with
// the outputs unwritten, for an inactive view, an empty port or a divisor of 0.
bool WindowToRoomForView(int32_t n, int32_t windowX, int32_t windowY, bool useCamera, int32_t* x, int32_t* y);
// Room point -> port pixel of view n (the rounded room point when the view or its camera is
// missing).
void RoomToWindowForView(int32_t n, float roomX, float roomY, int32_t* x, int32_t* y);
// Window point -> room point through the top-most view whose port holds it (else the lowest
// qualifying view's answer), or the room's own scale without views -> the view used, -1 for none.
int32_t WindowToRoom(int32_t windowX, int32_t windowY, bool useCamera, int32_t* x, int32_t* y);
// The top-most qualifying view whose port holds the point -> -1 when none does.
int32_t WindowViewAt(int32_t windowX, int32_t windowY);
// That view's room view record (its room coordinates in x, y) -> null when none holds the point.
RoomView* WindowViewRecordAt(int32_t windowX, int32_t windowY, bool useCamera, int32_t* x, int32_t* y);
// Mouse device 0..9 in room coordinates: 0 above 9, the window position without a running room.
int32_t MouseGetRoomX(int32_t device);
int32_t MouseGetRoomY(int32_t device);

// The frame draw's part: records the running room's visible views (clearing the others) and sets
// the port scale from the application surface and the ports' extent.
void ViewPorts_RecordRoomViews();
