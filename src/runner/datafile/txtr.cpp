// TXTR: texture pages. Data: u32 count n, then n file offsets of 28-byte records:
//   0 flags (bit 0: scalable)   4 mip level count   8 data length   12 width   16 height
//   20 number of the page within its group's files   24 file offset of the image data (0: none)
// TPAG: texture-page entries, u32 count n, then n file offsets of entries; TXTR replaces each
// entry's 16-bit page number (byte 20) by the page's table index, so TPAG comes first.
// TGIN: texture groups (gfx/texture_groups.h); their pages are mapped when both have loaded.
#include <cinttypes>

#include "base/console.h"
#include "gfx/texture.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_pages.h"
#include "gfx/texture_value.h"
#include "runner/datafile/chunk_loaders.h"

namespace {
constexpr uint32_t kTpagTextureAt = 20;
}

bool TPAG_Load(const DataChunk& chunk) {
    const FileView& v = g_DataFile.view;
    if (chunk.size < 4)
        return DataFile_Error("TPAG at offset %" PRIu64 " is too short for its count", chunk.header);
    const uint32_t count = v.U32(chunk.offset);
    if (count > (chunk.size - 4) / 4)
        return DataFile_Error("TPAG at offset %" PRIu64 " lists %u entries but holds room for %u",
                              chunk.header, count, (chunk.size - 4) / 4);
    // Entries lie inside the chunk, so the texture ids TXTR writes into them touch nothing else.
    const uint64_t end = chunk.offset + chunk.size;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = v.U32(chunk.offset + 4 + 4ull * i);
        if (entry < chunk.offset + 4 + 4ull * count || entry + uint64_t(kTpagTextureAt) + 2 > end)
            return DataFile_Error("texture-page entry %u at %u lies outside its chunk's entries", i, entry);
    }
    g_DataFile.tpag = chunk.offset;
    g_DataFile.tpagSize = chunk.size;
    TPageEntry_ForgetFileEntries();
    return true;
}

bool TXTR_Load(const DataChunk& chunk) {
    const FileView& v = g_DataFile.view;
    if (chunk.size < 4)
        return DataFile_Error("TXTR at offset %" PRIu64 " is too short for its count", chunk.header);
    const uint32_t count = v.U32(chunk.offset);
    if (count > (chunk.size - 4) / 4)
        return DataFile_Error("TXTR at offset %" PRIu64 " lists %u textures but holds room for %u",
                              chunk.header, count, (chunk.size - 4) / 4);
    // Checked whole before any page is made.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = v.U32(chunk.offset + 4 + 4ull * i);
        if (!v.Has(record, 28))
            return DataFile_Error("texture %u's record at %u lies outside the file", i, record);
        const uint32_t length = v.U32(record + 8ull);
        const uint32_t data = v.U32(record + 24ull);
        if (data != 0 && !v.Has(data, length))
            return DataFile_Error("texture %u's %u bytes of image data at %u lie outside the file", i, length,
                                  data);
    }
    std::vector<int32_t>& ids = g_DataFile.textureIds;
    ids.assign(count, -1);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = v.U32(chunk.offset + 4 + 4ull * i);
        const uint32_t data = v.U32(record + 24ull);
        const uint32_t length = data ? v.U32(record + 8ull) : 0;
        const int32_t id =
            TexturePage_AddFromImage(data ? v.Base() + data : nullptr, length, v.U32(record) & 1);
        ids[i] = id;
        TexturePage* page = TexturePage_Find(id);
        page->dataFilePage = static_cast<int32_t>(i);
        page->groupFile = v.I32(record + 20ull);
        page->mipLevels = v.I32(record + 4ull);
        if (!page->texture) {
            // Loaded later from its file: the record gives the size.
            page->width = page->textureWidth = v.U16(record + 12ull);
            page->height = page->textureHeight = v.U16(record + 16ull);
            page->texelWidth = page->width ? 1.0f / page->width : 1.0f;
            page->texelHeight = page->height ? 1.0f / page->height : 1.0f;
        } else if (page->mipLevels) {
            page->texture->mipLimit = page->mipLevels;
            page->texture->flags |= kTexMipsWanted;
        }
    }
    if (g_DataFile.tpag) {
        const uint32_t entries = v.U32(g_DataFile.tpag);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint64_t at = v.U32(g_DataFile.tpag + 4 + 4ull * i) + uint64_t(kTpagTextureAt);
            const uint16_t index = v.U16(at);
            if (index >= count) {
                g_pDebugConsole->Output("what!!!!\n");
                continue;
            }
            const uint16_t id = static_cast<uint16_t>(ids[index]);
            memcpy(v.Base() + at, &id, 2);
        }
    }
    // The texture groups' tables (TGIN may have come first).
    TextureGroup_RemapPages();
    TextureGroup_BindPages();
    return true;
}

bool TGIN_Load(const DataChunk& chunk) {
    return TextureGroup_LoadChunk(chunk);
}
