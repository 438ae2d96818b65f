#include "gfx/background.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string>

#include "base/data_file.h"
#include "gfx/bitmap32.h"
#include "gfx/texture_draw.h"
#include "gfx/texture_pages.h"
#include "gfx/texture_value.h"
#include "gfx/tpage_entry.h"

// --- CBackground -------------------------------------------------------------------------------------

CBackground::CBackground() = default;

CBackground::~CBackground() {
    Clear();
}

intptr_t CBackground::GetTexture() const {
    return entry ? reinterpret_cast<intptr_t>(entry) : static_cast<intptr_t>(texturePage);
}

bool CBackground::Draw(float left, float top, float partWidth, float partHeight, float x, float y,
                       float xScale, float yScale, float angle, int32_t colour1, int32_t colour2,
                       int32_t colour3, int32_t colour4, float alpha) const {
    const float radians = angle * 3.1415927f / 180.0f;
    // The drawer reads the entry only (it changes the zero target sizes of other forms alone).
    if (entry)
        return GR_Texture_DrawEntryGeneral(const_cast<TPageEntry*>(entry), left, top, partWidth, partHeight,
                                           x, y, xScale, yScale, radians, colour1, colour2, colour3, colour4,
                                           alpha);
    if (texturePage >= 0)
        return GR_Texture_DrawGeneral(texturePage, left, top, partWidth, partHeight, x, y, xScale, yScale,
                                      radians, colour1, colour2, colour3, colour4, alpha);
    return false;
}

void CBackground::CreateTexture() {
    FreeTexture();
    if (!bitmap) return;
    texturePage = TexturePage_CreateFromBitmap32(*bitmap);
    if (preload && texturePage >= 0) Texture_Preload(texturePage);
}

void CBackground::MakeEntry() {
    if (entry && !ownsEntry) return;
    if (ownsEntry) {
        TPageEntry_Unregister(entry);
        delete entry;
        entry = nullptr;
        ownsEntry = false;
    }
    if (!bitmap || texturePage < 0) return;
    const auto w = static_cast<int16_t>(std::clamp(bitmap->GetWidth(), 0, INT16_MAX));
    const auto h = static_cast<int16_t>(std::clamp(bitmap->GetHeight(), 0, INT16_MAX));
    auto* made = new TPageEntry{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(texturePage)};
    TPageEntry_Register(made);
    entry = made;
    ownsEntry = true;
    width = w;
    height = h;
}

void CBackground::FreeTexture() {
    if (texturePage >= 0) TexturePage_Unload(texturePage);
    texturePage = -1;
}

void CBackground::Clear() {
    FreeTexture();
    bitmap.reset();
    if (ownsEntry) {
        TPageEntry_Unregister(entry);
        delete entry;
    }
    entry = nullptr;
    ownsEntry = false;
    width = height = 0;
    transparent = smooth = preload = false;
    tileWidth = tileHeight = tileSeparatorX = tileSeparatorY = tileBorderX = tileBorderY = 0;
    tileColumns = tileCount = framesPerTile = 0;
    maskSprite = -1;
    frameTime = 0;
    frames.clear();
}

// --- the table -----------------------------------------------------------------------------------------

namespace {

struct Table {
    std::vector<CBackground*> slots; // owned, except a data-file background (in `original`)
    std::vector<std::string> names;
    // The data file's backgrounds and names, by index, kept while run-time ones replace them.
    std::vector<std::unique_ptr<CBackground>> original;
    std::vector<std::string> originalNames;
};

Table& TheTable() {
    static auto* table = new Table(); // lives for the process
    return *table;
}

bool IsOriginal(const Table& t, size_t index, const CBackground* b) {
    return index < t.original.size() && t.original[index].get() == b;
}

// Empties a slot: a run-time background is destroyed, a data-file one stays in `original`.
void EmptySlot(Table& t, size_t index) {
    CBackground* b = t.slots[index];
    if (b && !IsOriginal(t, index, b)) delete b;
    t.slots[index] = nullptr;
    t.names[index].clear();
}

void ClearTable(bool releaseTextures) {
    Table& t = TheTable();
    if (releaseTextures) {
        for (CBackground* b : t.slots)
            if (b) b->FreeTexture();
    }
    for (size_t i = 0; i < t.slots.size(); ++i) EmptySlot(t, i);
    t = Table{};
}

} // namespace

CBackground* Background_Get(int32_t index) {
    const Table& t = TheTable();
    if (index < 0 || index >= static_cast<int32_t>(t.slots.size())) return nullptr;
    return t.slots[static_cast<size_t>(index)];
}

bool Background_Exists(int32_t index) {
    return Background_Get(index) != nullptr;
}

const char* Background_GetName(int32_t index) {
    if (!Background_Get(index)) return "<undefined>";
    return TheTable().names[static_cast<size_t>(index)].c_str();
}

int32_t Background_FindByName(const char* name) {
    if (!name) return -1;
    const Table& t = TheTable();
    for (size_t i = 0; i < t.slots.size(); ++i) {
        if (t.slots[i] && t.names[i] == name) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Background_Count() {
    return static_cast<int32_t>(TheTable().slots.size());
}

int32_t Background_GetOriginalCount() {
    return static_cast<int32_t>(TheTable().original.size());
}

int32_t Background_Add(const char* name) {
    Table& t = TheTable();
    t.slots.push_back(new CBackground());
    t.names.emplace_back(name ? name : "");
    return static_cast<int32_t>(t.slots.size()) - 1;
}

CBackground* Background_Replace(int32_t index, const char* name) {
    if (index < 0) return nullptr;
    Table& t = TheTable();
    const auto at = static_cast<size_t>(index);
    if (at >= t.slots.size()) {
        t.slots.resize(at + 1, nullptr);
        t.names.resize(at + 1);
    }
    EmptySlot(t, at);
    t.slots[at] = new CBackground();
    t.names[at] = name ? name : "";
    return t.slots[at];
}

void Background_Restore(int32_t index) {
    Table& t = TheTable();
    if (index < 0 || index >= Background_GetOriginalCount()) return;
    const auto at = static_cast<size_t>(index);
    if (at >= t.slots.size()) return; // the table never shrinks below the data file's count
    EmptySlot(t, at);
    t.slots[at] = t.original[at].get();
    t.names[at] = t.originalNames[at];
}

bool Background_Delete(int32_t index) {
    if (!Background_Get(index)) return false;
    EmptySlot(TheTable(), static_cast<size_t>(index));
    return true;
}

void Background_CollectIds(std::vector<int32_t>* ids) {
    const Table& t = TheTable();
    for (size_t i = 0; i < t.slots.size(); ++i) {
        if (t.slots[i]) ids->push_back(static_cast<int32_t>(i));
    }
}

void Background_Clear() {
    ClearTable(false);
}

void Background_FreeAll() {
    ClearTable(true);
}

void Tileset_InitTextures() {
    for (CBackground* b : TheTable().slots) {
        if (!b) continue;
        b->CreateTexture();
        b->MakeEntry();
    }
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
    std::vector<std::unique_ptr<CBackground>> loaded(count);
    std::vector<std::string> names(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = v.U32(chunk.offset + 4 + 4ull * i);
        if (at == 0) continue; // an empty index
        auto background = std::make_unique<CBackground>();
        if (!LoadEntry(v, i, at, background.get(), &names[i])) return false;
        loaded[i] = std::move(background);
    }
    // Taken whole, so a damaged chunk leaves no half-filled table.
    ClearTable(false);
    Table& t = TheTable();
    t.original = std::move(loaded);
    t.originalNames = names;
    t.names = std::move(names);
    t.slots.resize(count);
    for (uint32_t i = 0; i < count; ++i) t.slots[i] = t.original[i].get();
    return true;
}
