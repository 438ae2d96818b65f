// The letterbox placement of a picture of one aspect in a target of another: the application
// surface's copy onto the back buffer, and, rounded to whole pixels, the bars the window's mouse
// mapping and the GUI transform read (Letterbox_GetOffsets, AppSurface_GetDrawRect in view_ports.h).
#pragma once

struct LetterboxRect {
    float x, y, width, height;
};

// A picture of sw x sh placed in (x, y, w, h): taller targets get bars above and below, wider ones
// at the sides, each half the difference; the target itself when the aspects agree or a size is
// not positive.
LetterboxRect Letterbox_Fit(float sw, float sh, float x, float y, float w, float h);
