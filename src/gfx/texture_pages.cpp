// The texture table: slots, the creating operations, unloading, the resets and the white page.
// Loading on demand and the lending of placeholders are texture_page_load.cpp.
#include "gfx/texture_pages.h"

#include <cstring>
#include <vector>

#include "base/memory_manager.h"
#include "gfx/bitmap32.h"
#include "gfx/display.h"
#include "gfx/display_hooks.h"
#include "gfx/texture.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_load_manager.h"

bool g_TextureDebugMessages = false;

namespace {

struct Table {
    std::vector<TexturePage*> pages;
    int32_t lowestFree = 0; // no slot below it is free
    bool resetting = false; // status updates wait while every page goes
    int32_t whitePage = -1;
    GRTexture* whiteTexture = nullptr;
};

Table& TheTable() {
    static Table* table = new Table; // lives for the process
    return *table;
}

void Clear(TexturePage* page) {
    *page = TexturePage{};
    page->group = -1;
    page->dataFilePage = kPageMadeAtRunTime;
}

// The page record of a new texture: sizes from the created texture, the texture tagged with the page.
void Install(int32_t index, GRTexture* texture, int width, int height) {
    TexturePage* page = TheTable().pages[index];
    page->texture = texture;
    page->inUse = 1;
    page->borrowed = 0;
    page->width = static_cast<uint16_t>(width);
    page->height = static_cast<uint16_t>(height);
    if (texture) {
        texture->id = index;
        page->textureWidth = static_cast<uint16_t>(texture->width);
        page->textureHeight = static_cast<uint16_t>(texture->height);
        page->texelWidth = texture->width > 0 ? 1.0f / float(texture->width) : 1.0f;
        page->texelHeight = texture->height > 0 ? 1.0f / float(texture->height) : 1.0f;
    } else {
        page->textureWidth = page->width;
        page->textureHeight = page->height;
        page->texelWidth = page->texelHeight = 1.0f;
    }
}

// Gives a slot taken for a creation that failed back.
void Release(int32_t index) {
    Table& t = TheTable();
    Clear(t.pages[index]);
    if (index < t.lowestFree) t.lowestFree = index;
}

bool WhiteAlive() {
    const Table& t = TheTable();
    const TexturePage* page = TexturePage_Find(t.whitePage);
    return page && t.whiteTexture && page->texture == t.whiteTexture && !page->borrowed;
}

} // namespace

int32_t TexturePage_Alloc() {
    Table& t = TheTable();
    const auto count = static_cast<int32_t>(t.pages.size());
    for (int32_t i = t.lowestFree; i < count; ++i) {
        if (t.pages[i]->inUse) continue;
        Clear(t.pages[i]);
        t.lowestFree = i + 1;
        return i;
    }
    auto* page = new TexturePage;
    Clear(page);
    t.pages.push_back(page);
    t.lowestFree = count + 1;
    return count;
}

TexturePage* TexturePage_Find(int32_t index) {
    const Table& t = TheTable();
    if (index < 0 || index >= static_cast<int32_t>(t.pages.size())) return nullptr;
    TexturePage* page = t.pages[index];
    return page->inUse ? page : nullptr;
}

int32_t TexturePage_Count() {
    return static_cast<int32_t>(TheTable().pages.size());
}

int32_t TexturePage_AddFromImage(const void* bytes, size_t size, bool scalable) {
    const int32_t index = TexturePage_Alloc();
    TextureInfo info{};
    GRTexture* texture = bytes ? Texture_CreateFromImage(bytes, size, &info, scalable) : nullptr;
    if (texture) {
        Install(index, texture, info.width, info.height);
    } else {
        // No bytes, or none a texture reads: a 1 x 1 page whose image is loaded later.
        Install(index, nullptr, 1, 1);
    }
    return index;
}

int32_t TexturePage_CreateFromImage(const void* bytes, size_t size) {
    return TexturePage_AddFromImage(bytes, size, false);
}

int32_t TexturePage_CreateFromPixels(int width, int height, const void* pixels, uint32_t byteSize,
                                     int32_t format, uint32_t flags) {
    const uint64_t texelBytes = uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0) *
                                uint64_t(Texture_BytesPerPixel(format));
    GRTexture* texture = nullptr;
    if (byteSize == texelBytes || (flags & kTexCreateRawCopy)) {
        texture = GR_Texture_CreateFromPixels(pixels, byteSize, width, height, nullptr, format, flags);
    } else if (pixels && byteSize > 0) {
        // An encoded image: the texture keeps the bytes it decodes, so it gets its own copy.
        auto* copy = static_cast<uint8_t*>(MemMgr_AllocNoClear(byteSize));
        if (!copy) return -1;
        memcpy(copy, pixels, byteSize);
        texture = Texture_CreateFromImage(copy, byteSize, nullptr, false);
        if (!texture) MemMgr_Free(copy);
    }
    if (!texture) return -1;
    const int32_t index = TexturePage_Alloc();
    Install(index, texture, width, height);
    return index;
}

int32_t TexturePage_CreateFromBitmap32(const CBitmap32& bitmap) {
    if (!bitmap.IsValid()) return -1;
    const CBitmap32::PixelBuffer buffer = bitmap.GetPixelBuffer();
    return TexturePage_CreateFromPixels(bitmap.GetWidth(), bitmap.GetHeight(), buffer.pixels,
                                        static_cast<uint32_t>(buffer.byteSize), TEXFMT_RGBA8, 0);
}

int32_t TexturePage_CreateFromAlpha8(int width, int height, const uint8_t* alpha) {
    if (width <= 0 || height <= 0 || !alpha) return -1;
    const uint64_t count = uint64_t(width) * uint64_t(height);
    if (count > UINT32_MAX / 4) return -1;
    std::vector<uint32_t> texels(count);
    for (uint64_t i = 0; i < count; ++i) texels[i] = 0x00FFFFFFu | uint32_t(alpha[i]) << 24;
    const int32_t index = TexturePage_Alloc();
    GRTexture* texture = GR_Texture_Create(width, height, 0, 0, TEXFMT_RGBA8);
    Install(index, texture, width, height);
    if (!texture || !Graphics::CopySurface(texture, width, height, texels.data(),
                                           static_cast<uint32_t>(count * 4), TEXFMT_RGBA8)) {
        TexturePage_Unload(index);
        return -1;
    }
    return index;
}

int32_t TexturePage_CreateEmpty(int width, int height, bool renderTarget, bool depth, int32_t format) {
    uint32_t flags = 0;
    if (renderTarget) flags |= kTexCreateRenderTarget;
    if (depth) flags |= kTexCreateDepth;
    GRTexture* texture = GR_Texture_Create(width, height, 0, flags, format);
    if (!texture) return -1;
    // Fresh device memory holds anything: the first use as a target clears it.
    if (renderTarget || depth) texture->flags |= kTexNeedsClear;
    const int32_t index = TexturePage_Alloc();
    Install(index, texture, width, height);
    return index;
}

void TexturePage_SetLoadedTexture(int32_t index, GRTexture* texture, int width, int height) {
    TexturePage* page = TexturePage_Find(index);
    if (!page || !texture) return;
    if (page->mipLevels) {
        texture->mipLimit = page->mipLevels;
        texture->flags |= kTexMipsWanted;
    }
    texture->id = index;
    page->texture = texture;
    page->borrowed = 0;
    page->width = page->textureWidth = static_cast<uint16_t>(width);
    page->height = page->textureHeight = static_cast<uint16_t>(height);
    page->texelWidth = width > 0 ? 1.0f / float(width) : 1.0f;
    page->texelHeight = height > 0 ? 1.0f / float(height) : 1.0f;
}

void TexturePage_Unload(int32_t index) {
    Table& t = TheTable();
    TexturePage* page = TexturePage_Find(index);
    if (!page) return;
    GRTexture* own = page->borrowed ? nullptr : page->texture;
    page->texture = nullptr;
    page->borrowed = 0;
    if (own) GR_Texture_Free(own);
    if (TextureGroup* group = TextureGroup_Get(page->group)) group->loaded = group->fetched = false;
    if (index == t.whitePage) {
        t.whitePage = -1;
        t.whiteTexture = nullptr;
    }
    if (page->dataFilePage == kPageMadeAtRunTime) {
        // The slot goes to the next page: no load still pending for this one may reach it.
        TheTextureLoadManager().CancelPageLoads(index, false);
        Release(index);
    }
}

void TexturePage_UpdateGroupStatus(int32_t index) {
    if (TheTable().resetting) return;
    const TexturePage* page = TexturePage_Find(index);
    if (page && page->group >= 0) TextureGroup_UpdateStatus(page->group);
}

void TexturePage_ResetAll() {
    Table& t = TheTable();
    // Nothing in the background may still use what goes now.
    TheTextureLoadManager().Clear();
    if (g_DisplayHooks.freeAllSurfaces) g_DisplayHooks.freeAllSurfaces();
    t.resetting = true;
    for (TexturePage* page : t.pages) {
        GRTexture* own = page->inUse && !page->borrowed ? page->texture : nullptr;
        page->texture = nullptr;
        if (own) GR_Texture_Free(own);
    }
    t.resetting = false;
    for (int32_t i = 0; i < TextureGroup_Count(); ++i) {
        if (TextureGroup* group = TextureGroup_Get(i)) group->loaded = group->fetched = false;
    }
    TexturePage_FreeAll();
}

void TexturePage_FreeAll() {
    Table& t = TheTable();
    for (TexturePage* page : t.pages) delete page;
    t.pages.clear();
    t.pages.shrink_to_fit();
    t.lowestFree = 0;
    t.whitePage = -1;
    t.whiteTexture = nullptr;
}

void WhiteTexture_Create() {
    Table& t = TheTable();
    if (WhiteAlive()) return;
    const uint32_t white = 0xFFFFFFFFu;
    const int32_t index =
        TexturePage_CreateFromPixels(1, 1, &white, 4, TEXFMT_RGBA8, kTexCreateRawCopy | kTexCreateSystem);
    const TexturePage* page = TexturePage_Find(index);
    t.whitePage = page ? index : -1;
    t.whiteTexture = page ? page->texture : nullptr;
}

void WhiteTexture_Free() {
    if (WhiteAlive()) TexturePage_Unload(TheTable().whitePage);
    TheTable().whitePage = -1;
    TheTable().whiteTexture = nullptr;
}

GRTexture* WhiteTexture() {
    // The table is emptied when a game's image goes; the page comes back while a device exists.
    if (!WhiteAlive() && GR_D3D_Device) WhiteTexture_Create();
    return WhiteAlive() ? TheTable().whiteTexture : nullptr;
}
