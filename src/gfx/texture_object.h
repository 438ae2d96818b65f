// Textures made from encoded images as image loading needs them.
//
// LEAST(gfx): a texture made from an image's header keeps the image bytes, its size and format; the
// pixels are not decoded and no device texture is made. The texture table's creation from images
// replaces this.
#pragma once

#include <cstddef>

#include "gfx/texture.h"

// A texture of the image recognised by its leading bytes ("RAW ", "GIF8", the PNG signature,
// "fioq" or "2zoq", FF D8 FF, "DDS "), with the size from its header; null for any other bytes or
// a header that cannot be read. The bytes must stay valid while the texture uses them.
GRTexture* Texture_CreateFromImage(const void* bytes, size_t size, bool scalable);
