// The render-target stack, viewport and scissor.
//
// 9 entries of 4 colour textures and a depth texture; the top entry's textures are bound as the
// device's targets. Entry 0 holds the frame's target (the screen texture); surfaces push. A colour
// texture in slot 0 set without a depth texture also stands in the depth slot, where it binds no
// depth buffer. With neither a colour nor a depth view the back buffer's views are bound.
#pragma once

struct GRTexture;

struct RenderTargetEntry {
    GRTexture* colours[4];
    GRTexture* depth;
};
const RenderTargetEntry& GR_RenderTargetTop();
int GR_RenderTargetTopIndex();
// Copies the top entry one up -> false when the top is entry 8.
bool GR_PushRenderTarget();
// Flushes, goes down one entry (not below 0) and binds its targets -> true.
bool RestoreRenderTarget();
// Flushes; slot 0 without a depth texture: the texture stands for its own depth slot too -> false for
// a slot above 3.
bool GR_SetRenderTarget(int slot, GRTexture* colour, GRTexture* depth);
// Binds the top entry's views (making their device objects when missing or stale, marking
// multisampled ones unresolved and taking them off every sampler stage).
void GR_ApplyRenderTargets();
// Empties the stack (device release).
void GR_ResetRenderTargets();
// A texture leaves the colour and depth slots of entries 0..last (every entry for last < 0).
void GR_RenderTargets_Forget(const GRTexture* texture, int last);
// Whether a texture is a colour target of entries 0..top.
bool GR_RenderTargets_HoldColour(const GRTexture* texture);

// Viewport (depths 0..1) with the same rectangle as scissor; both remembered.
void GR_SetViewport(int x, int y, int width, int height);
// The scissor rectangle (x, y)-(x + width, y + height), remembered.
void GR_SetScissor(int x, int y, int width, int height);
void GR_GetViewport(int* x, int* y, int* width, int* height);
void GR_GetScissor(int* x, int* y, int* width, int* height);
