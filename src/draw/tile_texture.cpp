#include "draw/tile_texture.h"

#include <cstring>
#include <vector>

#include "gfx/image/image_common.h"
#include "gfx/image/png.h"
#include "gfx/image/qiof.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"

namespace {

struct Made {
    const uint8_t* data = nullptr; // the page's image the texture was made from
    GRTexture* texture = nullptr;  // null: the image did not decode
};

std::vector<Made>& Textures() {
    static auto* made = new std::vector<Made>(); // lives for the process
    return *made;
}

GRTexture* Decode(const TexturePage& page) {
    int32_t width = 0, height = 0;
    uint32_t* pixels = nullptr;
    if (page.length >= 4 && (memcmp(page.data, "fioq", 4) == 0 || memcmp(page.data, "2zoq", 4) == 0))
        pixels = QIOF_Decode(page.data, page.length, &width, &height);
    else
        pixels = PNG_Decode(page.data, page.length, false, &width, &height);
    if (!pixels) return nullptr;
    GRTexture* texture =
        GR_Texture_CreateFromPixels(pixels, static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4,
                                    width, height, nullptr, TEXFMT_RGBA8, kTexCreateRawCopy);
    TextureBuffer_Free(pixels);
    return texture;
}

} // namespace

bool TilePage_GetTexture(int32_t index, TilePageTexture* out) {
    const TexturePage* page = TexturePage_Get(index);
    if (!page || !page->data || page->length == 0) return false;
    std::vector<Made>& made = Textures();
    if (made.size() <= static_cast<size_t>(index)) made.resize(static_cast<size_t>(index) + 1);
    Made& slot = made[static_cast<size_t>(index)];
    if (slot.data != page->data) {
        // A new page under this index (another data file): the old texture goes.
        if (slot.texture) GR_Texture_Free(slot.texture);
        slot.texture = Decode(*page);
        slot.data = page->data;
    }
    if (!slot.texture || slot.texture->width <= 0 || slot.texture->height <= 0) return false;
    out->texture = slot.texture;
    out->texelWidth = 1.0f / static_cast<float>(slot.texture->width);
    out->texelHeight = 1.0f / static_cast<float>(slot.texture->height);
    return true;
}

void TilePage_FreeTextures() {
    for (Made& slot : Textures()) {
        if (slot.texture) GR_Texture_Free(slot.texture);
    }
    Textures().clear();
}
