#include "gfx/embedded_images.h"

#include <cstring>
#include <vector>

namespace {

struct EmbeddedImageTable {
    std::vector<EmbeddedImage> images;
    const EmbeddedImage* fallback = nullptr;
};

EmbeddedImageTable& Table() {
    static EmbeddedImageTable* table = new EmbeddedImageTable; // lives for the process
    return *table;
}

} // namespace

void EmbeddedImage_SetTable(EmbeddedImage* images, uint32_t count) {
    EmbeddedImageTable& t = Table();
    t.images.assign(images, images + count);
    t.fallback = nullptr;
}

void EmbeddedImage_Clear() {
    Table().images.clear();
    Table().fallback = nullptr;
}

int32_t EmbeddedImage_Count() {
    return static_cast<int32_t>(Table().images.size());
}

const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring) {
    if (!name) return nullptr;
    for (const EmbeddedImage& image : Table().images) {
        if (substring ? strstr(image.name, name) != nullptr : strcmp(image.name, name) == 0) return &image;
    }
    return nullptr;
}

void EmbeddedImage_FindFallback() {
    Table().fallback = EmbeddedImage_Find("fallbacktexture", true);
}

const EmbeddedImage* EmbeddedImage_Fallback() {
    return Table().fallback;
}
