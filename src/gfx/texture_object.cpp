#include "gfx/texture_object.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <new>

GRTexture* Texture_CreateFromImage(const void* bytes, size_t size, bool scalable) {
    if (!bytes || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(bytes), 0, 8) != 0) return nullptr;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) return nullptr;
    image.format = PNG_FORMAT_RGBA;
    const size_t length = PNG_IMAGE_SIZE(image);
    auto* pixels = static_cast<uint8_t*>(malloc(length));
    if (!pixels || !png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
        free(pixels);
        png_image_free(&image);
        return nullptr;
    }
    auto* texture = new (std::nothrow) GRTexture;
    if (!texture) {
        free(pixels);
        return nullptr;
    }
    texture->width = static_cast<int32_t>(image.width);
    texture->height = static_cast<int32_t>(image.height);
    texture->flags = scalable ? 0 : kTextureFlagNotScalable;
    texture->pixels = pixels;
    return texture;
}

void GR_Texture_Free(GRTexture* texture) {
    if (!texture) return;
    free(texture->pixels);
    delete texture;
}
