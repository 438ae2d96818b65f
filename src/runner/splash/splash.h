// The splash: "splash.png" (found for reading: working directory, program directory, save area)
// shown over the five frames of the start-up stage "Splash!", about two seconds in all.
#pragma once

// Where the image goes on a back buffer of W x H for an image of w x h: it fills the height and is
// centred horizontally when the buffer is relatively wider (r = W / H > a = w / h: left and right
// at W x b and W x (1 - b), b = (1 - a / r) / 2), fills the width and is centred vertically when it
// is relatively taller, and fills the buffer when the ratios are equal (or h or H is 0).
struct SplashRect {
    float left, top, right, bottom;
};
SplashRect Splash_Placement(float backWidth, float backHeight, float imageWidth, float imageHeight);

// Reads the file and makes its texture, once -> whether there is a splash to draw.
bool Splash_Load();
// Draws splash frame n (0 to 4): an orthographic projection of the back buffer (height negated,
// near 1, far 32000) and one opaque white textured quad, a fan of 4 vertices (top left, top right,
// bottom right, bottom left) at depth 1 with texture coordinates (0, 0) to (1, 1). From the second
// frame on it first sleeps 500 ms. A negative n releases the file data and the texture. Without a
// loadable "splash.png" nothing is drawn.
void Splash_Draw(int frame);
// Splash frames drawn since the last release.
int Splash_FramesDrawn();

// The stage "Splash!" (not with -headless): when the splash can be loaded, five display frames of
// a clear to opaque black, the splash frame, a present, the message pump and a batch flush; then
// the splash is released.
void Splash_RunStage();
