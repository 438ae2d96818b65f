#include "gfx/background.h"

#include <cinttypes>
#include <cstring>
#include <memory>
#include <string>

#include "base/data_file.h"
#include "gfx/tpage_entry.h"

namespace {

struct Slot {
    std::unique_ptr<CBackground> background;
    std::string name;
};

std::vector<Slot>& Table() {
    static auto* table = new std::vector<Slot>(); // lives for the process
    return *table;
}

} // namespace

CBackground* Background_Get(int32_t index) {
    auto& table = Table();
    if (index < 0 || index >= static_cast<int32_t>(table.size())) return nullptr;
    return table[static_cast<size_t>(index)].background.get();
}

bool Background_Exists(int32_t index) {
    return Background_Get(index) != nullptr;
}

const char* Background_GetName(int32_t index) {
    if (!Background_Get(index)) return "<undefined>";
    return Table()[static_cast<size_t>(index)].name.c_str();
}

int32_t Background_FindByName(const char* name) {
    if (!name) return -1;
    const auto& table = Table();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].background && table[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Background_Count() {
    return static_cast<int32_t>(Table().size());
}

int32_t Background_Add(const char* name) {
    auto& table = Table();
    table.push_back({std::make_unique<CBackground>(), name ? name : ""});
    return static_cast<int32_t>(table.size()) - 1;
}

void Background_Clear() {
    Table().clear();
}

void Background_FreeAll() {
    Table().clear();
}

// --- BGND ------------------------------------------------------------------------------------------

namespace {

constexpr uint64_t kEntryHeader = 24; // name .. format version
constexpr uint64_t kEntryTiles = 72;  // up to the frame table (version 2 and above)

bool LoadEntry(const FileView& v, uint32_t index, uint64_t at, CBackground* b, std::string* name) {
    if (!v.Has(at, kEntryHeader))
        return DataFile_Error("background %u's entry at %" PRIu64 " lies outside the file", index, at);
    const char* text = v.Text(v.U32(at));
    if (!text) return DataFile_Error("background %u's name lies outside the file", index);
    *name = text;
    b->transparent = v.U32(at + 4) != 0;
    b->smooth = v.U32(at + 8) != 0;
    b->preload = v.U32(at + 12) != 0;
    if (const uint32_t entry = v.U32(at + 16)) {
        // Used in place: whole inside the file and on its fields' 2-byte alignment.
        if (!v.Has(entry, sizeof(TPageEntry)) || entry % alignof(TPageEntry) != 0)
            return DataFile_Error(
                "background \"%s\"'s texture-page entry at %u lies outside the file or off its 2-byte "
                "alignment",
                text, entry);
        b->entry = reinterpret_cast<const TPageEntry*>(v.Base() + entry);
        b->width = b->entry->boundingWidth;
        b->height = b->entry->boundingHeight;
    }
    if (v.I32(at + 20) < 2) return true; // no tile information
    if (!v.Has(at, kEntryTiles))
        return DataFile_Error("background \"%s\"'s tile fields lie outside the file", text);
    b->tileWidth = v.I32(at + 24);
    b->tileHeight = v.I32(at + 28);
    b->tileSeparatorX = v.I32(at + 32);
    b->tileSeparatorY = v.I32(at + 36);
    b->tileBorderX = v.I32(at + 40);
    b->tileBorderY = v.I32(at + 44);
    b->tileColumns = v.I32(at + 48);
    b->framesPerTile = v.I32(at + 52);
    b->tileCount = v.I32(at + 56);
    b->maskSprite = v.I32(at + 60);
    b->frameTime = static_cast<int64_t>(v.U64(at + 64));
    if (b->tileCount < 0 || b->framesPerTile < 0)
        return DataFile_Error("background \"%s\" has %d tiles of %d frames", text, b->tileCount,
                              b->framesPerTile);
    const uint64_t words = static_cast<uint64_t>(b->tileCount) * static_cast<uint64_t>(b->framesPerTile);
    if (words > (v.Size() - (at + kEntryTiles)) / 4)
        return DataFile_Error("background \"%s\"'s frame table of %" PRIu64 " words lies outside the file",
                              text, words);
    b->frames.resize(words);
    if (words > 0) memcpy(b->frames.data(), v.Base() + at + kEntryTiles, 4 * words);
    return true;
}

} // namespace

bool Background_LoadChunk(const DataChunk& chunk) {
    const FileView& v = g_DataFile.view;
    if (chunk.size < 4)
        return DataFile_Error("BGND at offset %" PRIu64 " is too short for its count", chunk.header);
    const uint32_t count = v.U32(chunk.offset);
    if (count > (chunk.size - 4) / 4)
        return DataFile_Error("BGND at offset %" PRIu64 " lists %u backgrounds but holds room for %u",
                              chunk.header, count, (chunk.size - 4) / 4);
    std::vector<Slot> loaded(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = v.U32(chunk.offset + 4 + 4ull * i);
        if (at == 0) continue; // an empty index
        auto background = std::make_unique<CBackground>();
        if (!LoadEntry(v, i, at, background.get(), &loaded[i].name)) return false;
        loaded[i].background = std::move(background);
    }
    // Taken whole, so a damaged chunk leaves no half-filled table.
    Table() = std::move(loaded);
    return true;
}
