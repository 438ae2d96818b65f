// TGIN: the texture groups' chunk loader, and the mapping of their pages once TXTR has loaded.
// Every count, offset, text and list is checked against the file before the table changes.
#include <cinttypes>
#include <cstring>
#include <mutex>

#include "base/data_file.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_groups_internal.h"
#include "gfx/texture_load_manager.h"
#include "gfx/texture_pages.h"

using namespace texture_group_detail;

namespace {

constexpr uint32_t kEntryBytes = 32;
constexpr char kInternalPrefix[] = "__BR__";

// A text reference of an entry: 0 gives "" -> false (reported) when it lies outside the file.
bool ReadText(uint64_t word, uint32_t group, const char* what, std::string* out) {
    const FileView& v = g_DataFile.view;
    const uint32_t offset = v.U32(word);
    if (offset == 0) {
        out->clear();
        return true;
    }
    const char* text = v.Text(offset);
    if (!text)
        return DataFile_Error("texture group %u's %s at %u lies outside the file or is not terminated in it",
                              group, what, offset);
    out->assign(text);
    return true;
}

// A list reference of an entry: 0 gives an empty list -> false (reported) when the count or values
// lie outside the file.
bool ReadList(uint64_t word, uint32_t group, const char* what, std::vector<int32_t>* out) {
    const FileView& v = g_DataFile.view;
    const uint32_t offset = v.U32(word);
    out->clear();
    if (offset == 0) return true;
    if (!v.Has(offset, 4))
        return DataFile_Error("texture group %u's %s list at %u lies outside the file", group, what, offset);
    const uint32_t count = v.U32(offset);
    if (count > (v.Size() - offset - 4) / 4)
        return DataFile_Error("texture group %u's %s list at %u holds %u values but the file ends first",
                              group, what, offset, count);
    out->resize(count);
    for (uint32_t i = 0; i < count; ++i) (*out)[i] = v.I32(offset + 4 + 4ull * i);
    return true;
}

} // namespace

bool TextureGroup_LoadChunk(const DataChunk& chunk) {
    const FileView& v = g_DataFile.view;
    if (chunk.size < 8)
        return DataFile_Error("TGIN at offset %" PRIu64 " is too short for its version and count",
                              chunk.header);
    const uint32_t version = v.U32(chunk.offset);
    if (version > 1)
        return DataFile_Error("TGIN at offset %" PRIu64 " has version %u; versions above 1 are not read",
                              chunk.header, version);
    const uint32_t count = v.U32(chunk.offset + 4);
    if (count > (chunk.size - 8) / 4)
        return DataFile_Error("TGIN at offset %" PRIu64 " lists %u groups but holds room for %u",
                              chunk.header, count, (chunk.size - 8) / 4);
    std::vector<TextureGroup> groups(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = v.U32(chunk.offset + 8 + 4ull * i);
        if (!v.Has(entry, kEntryBytes))
            return DataFile_Error("texture group %u's entry at %u lies outside the file", i, entry);
        TextureGroup& g = groups[i];
        if (!ReadText(entry, i, "name", &g.name) || !ReadText(entry + 4ull, i, "directory", &g.directory) ||
            !ReadText(entry + 8ull, i, "extension", &g.extension) ||
            !ReadList(entry + 16ull, i, "texture", &g.filePages) ||
            !ReadList(entry + 20ull, i, "sprite", &g.sprites) ||
            !ReadList(entry + 24ull, i, "font", &g.fonts) ||
            !ReadList(entry + 28ull, i, "tileset", &g.tilesets))
            return false;
        g.type = v.I32(entry + 12ull);
        g.inUse = true;
        g.loaded = g.type == TEXGROUP_DEFAULT;
    }
    TextureGroup_FreeAll();
    {
        GroupTable& t = Groups();
        std::lock_guard<Mutex> guard(TextureLoadMutex());
        for (uint32_t i = 0; i < count; ++i) {
            t.records.push_back(new TextureGroup(std::move(groups[i])));
            t.idStack.push_back(static_cast<int32_t>(i));
        }
        t.inUse = static_cast<int32_t>(count);
    }
    // The chunk may come after TXTR: its pages are mapped now (and again if TXTR follows).
    TextureGroup_RemapPages();
    TextureGroup_BindPages();
    return true;
}

void TextureGroup_RemapPages() {
    const std::vector<int32_t>& ids = g_DataFile.textureIds;
    for (TextureGroup* group : Groups().records) {
        if (!group->inUse || group->type == TEXGROUP_ADDED) continue;
        group->textures.resize(group->filePages.size());
        for (size_t i = 0; i < group->filePages.size(); ++i) {
            const auto number = static_cast<uint32_t>(group->filePages[i]);
            group->textures[i] = number < ids.size() ? ids[number] : -1;
        }
    }
}

void TextureGroup_BindPages() {
    const GroupTable& t = Groups();
    for (size_t g = 0; g < t.records.size(); ++g) {
        const TextureGroup* group = t.records[g];
        if (!group->inUse) continue;
        const bool internal = group->name.compare(0, sizeof kInternalPrefix - 1, kInternalPrefix) == 0;
        for (int32_t index : group->textures) {
            if (TexturePage* page = TexturePage_Find(index)) {
                page->group = static_cast<int32_t>(g);
                page->internal = internal;
            }
        }
    }
}
