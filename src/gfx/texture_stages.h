// The 8 sampler stages of the pixel shader as this back end binds them.
//
// Stage n holds a texture or none; none binds the fallback texture (16 x 16 opaque white), so
// sampling an empty stage gives white. A texture that is a colour or depth target of a pushed
// surface (render-target stack above entry 0) is never bound: the stage keeps its texture.
#pragma once

#include <cstdint>

struct GRTexture;

// The texture each stage holds on the device (none: the fallback texture is bound).
extern GRTexture* GR_BoundTextures[8];
// Records the texture in the render-state manager and binds it.
void GR_SetTexture(int stage, GRTexture* texture);
// Binds a stage (nothing above 7). Unless forced: nothing when the stage holds the texture already,
// and "Trying to set texture that is also bound as depth buffer - bailing...\n" or "... as surface
// ..." for a target of a pushed surface. A texture without a view binds the fallback and empties
// the stage.
void GR_BindTextureStage(int stage, GRTexture* texture, bool force);
// Every stage gets the fallback texture (frame start).
void GR_UnbindAllTextures();
// Device texture bindings counted (the debug overlay's statistics).
uint64_t GR_TextureBindCount();
