#include "gfx/white_texture.h"

#include "gfx/texture.h"

GRTexture* WhiteTexture() {
    return GR_FallbackTexture();
}
