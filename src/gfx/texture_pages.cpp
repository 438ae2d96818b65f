#include "gfx/texture_pages.h"

#include <vector>

namespace {
std::vector<TexturePage>& Pages() {
    static std::vector<TexturePage>* pages = new std::vector<TexturePage>(); // lives for the process
    return *pages;
}
} // namespace

int32_t TexturePage_Create(const uint8_t* data, uint32_t length, int32_t, uint32_t flags) {
    TexturePage page;
    page.data = data;
    page.length = length;
    page.flags = flags;
    Pages().push_back(page);
    return static_cast<int32_t>(Pages().size() - 1);
}

TexturePage* TexturePage_Get(int32_t id) {
    if (id < 0 || id >= static_cast<int32_t>(Pages().size())) return nullptr;
    return &Pages()[id];
}

int32_t TexturePage_Count() {
    return static_cast<int32_t>(Pages().size());
}

void TextureManager_Finish() {}

void TexturePages_Clear() {
    Pages().clear();
}
