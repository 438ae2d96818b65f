// The global texture scale: scalable PNG images are halved while they are decoded, once for each
// halving of the scale down to 1 (scale 2 once, 4 twice). Set by the texture_global_scale built-in
// of the drawing built-ins (which checks for a positive power of two); read by the PNG decoders,
// also on job workers, so it is atomic. 1 at start-up.
#pragma once

#include <cstdint>

int32_t TextureGlobalScale_Get();
void TextureGlobalScale_Set(int32_t scale);
