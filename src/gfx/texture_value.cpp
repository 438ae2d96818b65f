#include "gfx/texture_value.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "base/data_file.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"

namespace {

struct KnownEntries {
    // File offsets of the TPAG entries, sorted; built on first use for the image it was built from.
    std::vector<uint32_t> fileOffsets;
    const uint8_t* builtFor = nullptr;
    uint64_t builtTpag = 0;
    std::unordered_set<const TPageEntry*> runTime;
};

KnownEntries& Known() {
    static KnownEntries* known = new KnownEntries; // lives for the process
    return *known;
}

bool IsFileEntry(uintptr_t address) {
    const DataFileState& file = g_DataFile;
    if (!file.tpag || !file.view.Base()) return false;
    const auto base = reinterpret_cast<uintptr_t>(file.view.Base());
    if (address < base || address - base >= file.view.Size() || address % alignof(TPageEntry) != 0)
        return false;
    KnownEntries& k = Known();
    if (k.builtFor != file.view.Base() || k.builtTpag != file.tpag) {
        // TPAG_Load checked every listed offset to lie inside its chunk.
        const FileView& v = file.view;
        const uint32_t count = v.U32(file.tpag);
        k.fileOffsets.resize(count);
        for (uint32_t i = 0; i < count; ++i) k.fileOffsets[i] = v.U32(file.tpag + 4 + 4ull * i);
        std::sort(k.fileOffsets.begin(), k.fileOffsets.end());
        k.builtFor = file.view.Base();
        k.builtTpag = file.tpag;
    }
    const uint64_t offset = address - base;
    return offset <= UINT32_MAX &&
           std::binary_search(k.fileOffsets.begin(), k.fileOffsets.end(), static_cast<uint32_t>(offset));
}

} // namespace

bool TPageEntry_IsKnown(const void* address) {
    if (!address) return false;
    if (IsFileEntry(reinterpret_cast<uintptr_t>(address))) return true;
    const KnownEntries& k = Known();
    return !k.runTime.empty() && k.runTime.count(static_cast<const TPageEntry*>(address)) != 0;
}

void TPageEntry_Register(const TPageEntry* entry) {
    if (entry) Known().runTime.insert(entry);
}

void TPageEntry_Unregister(const TPageEntry* entry) {
    Known().runTime.erase(entry);
}

void TPageEntry_ForgetFileEntries() {
    KnownEntries& k = Known();
    k.fileOffsets.clear();
    k.fileOffsets.shrink_to_fit();
    k.builtFor = nullptr;
    k.builtTpag = 0;
}

TextureValue Texture_Resolve(intptr_t value) {
    TextureValue out;
    if (value == -1) return out;
    if (value >= 0 && value < TexturePage_Count()) {
        out.kind = TextureValueKind::Page;
        out.page = static_cast<int32_t>(value);
        return out;
    }
    const auto* entry = reinterpret_cast<const TPageEntry*>(value);
    if (value > 0 && TPageEntry_IsKnown(entry)) {
        out.kind = TextureValueKind::Entry;
        out.page = entry->page;
        out.entry = entry;
        return out;
    }
    out.kind = TextureValueKind::Unknown;
    return out;
}
