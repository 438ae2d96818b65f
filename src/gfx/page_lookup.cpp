#include "gfx/page_lookup.h"

#include "base/data_file.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"

bool TexturePage_EnsureLoaded(int32_t index, bool, bool, bool, bool) {
    return TexturePage_Get(index) != nullptr;
}

GRTexture* TexturePage_DrawTexture(int32_t) {
    return nullptr;
}

const TPageEntry* TPageEntry_Resolve(intptr_t value) {
    const DataFileState& file = g_DataFile;
    if (!file.tpag || !file.view.Base()) return nullptr;
    const auto address = static_cast<uintptr_t>(value);
    const auto first = reinterpret_cast<uintptr_t>(file.view.Base()) + file.tpag;
    if (address < first || address - first >= file.tpagSize || address % alignof(TPageEntry) != 0)
        return nullptr;
    // Only an address the chunk lists is an entry (TPAG_Load checked every listed offset).
    const uint64_t offset = file.tpag + (address - first);
    const uint32_t count = file.view.U32(file.tpag);
    for (uint32_t i = 0; i < count; ++i)
        if (file.view.U32(file.tpag + 4 + 4ull * i) == offset)
            return reinterpret_cast<const TPageEntry*>(address);
    return nullptr;
}
