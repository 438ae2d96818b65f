// EMBI: the embedded images' chunk loader. Names and entries are checked to lie inside the file,
// so the table never points outside the loaded image.
#include <cinttypes>
#include <vector>

#include "base/data_file.h"
#include "gfx/embedded_images.h"

bool EmbeddedImage_LoadChunk(const DataChunk& chunk) {
    const FileView& v = g_DataFile.view;
    if (chunk.size < 8)
        return DataFile_Error("EMBI at offset %" PRIu64 " is too short for its version and count",
                              chunk.header);
    const uint32_t version = v.U32(chunk.offset);
    if (version != 1)
        return DataFile_Error("EMBI at offset %" PRIu64 " has version %u; only 1 is read", chunk.header,
                              version);
    const uint32_t count = v.U32(chunk.offset + 4);
    if (count > (chunk.size - 8) / 8)
        return DataFile_Error("EMBI at offset %" PRIu64 " lists %u images but holds room for %u",
                              chunk.header, count, (chunk.size - 8) / 8);
    std::vector<EmbeddedImage> images(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t pair = chunk.offset + 8 + 8ull * i;
        const char* name = v.Text(v.U32(pair));
        if (!name) return DataFile_Error("embedded image %u's name lies outside the file", i);
        const uint32_t entry = v.U32(pair + 4);
        // Entries are used in place: whole inside the file and on their fields' 2-byte alignment.
        if (!v.Has(entry, sizeof(TPageEntry)) || entry % alignof(TPageEntry) != 0)
            return DataFile_Error(
                "embedded image \"%s\"'s texture-page entry at %u lies outside the file or off "
                "its 2-byte alignment",
                name, entry);
        images[i] = {name, reinterpret_cast<TPageEntry*>(v.Base() + entry)};
    }
    EmbeddedImage_SetTable(images.data(), count);
    return true;
}
