// FONT: the fonts of the data file. Offsets count from the start of the file; 0 means none.
//
// Chunk: u32 count n, then n u32 record offsets (0: an empty slot).
// Record, bytecode version 17 and later: 0 asset name, 4 typeface name (string offsets), 8 size
//   (f32; negative read as positive), 12 bold, 16 italic, 20 range word (bits 0-15 first, 16-23
//   charset, 24-31 antialias level + 1), 24 last, 28 TPAG entry offset, 32 scale x, 36 scale y,
//   40 ascender offset, 44 ascender, 48 SDF spread (> 0: an SDF font), 52 line height (0: the
//   largest glyph height), 56 glyph count n, 60 n glyph offsets.
// Older versions: the size at 8 is an i32, the glyph count at 40 and the glyph offsets from 44.
// Glyph: u16 character, i16 x, y, w, h, shift, offset, yoffset, kerning count, then the pairs
//   {i16 other character, i16 amount}; used in place.
//
// Every offset and count is checked against the file before it is used; a glyph offset of 0 leaves
// that glyph out (it would be a null record in the sorted array).
#include <cinttypes>
#include <cmath>

#include "base/data_file.h"
#include "gfx/font/font.h"
#include "gfx/font/font_internal.h"
#include "gfx/font/font_table.h"
#include "gfx/tpage_entry.h"

namespace {

// Fills the font from its record -> false with the reason in *error.
bool ReadRecord(CFontTX& font, const FileView& v, uint64_t at, bool v17, const char** error) {
    font.Clear();
    const uint64_t fixed = v17 ? 60 : 44;
    if (!v.Has(at, fixed)) return *error = "the record runs past the end of the file", false;
    const uint32_t entry = v.U32(at + 28);
    if (entry != 0) {
        if (!v.Has(entry, sizeof(TPageEntry)) || entry % alignof(TPageEntry) != 0)
            return *error = "its texture-page entry lies outside the file or off its 2-byte alignment", false;
        font.pageEntry = reinterpret_cast<TPageEntry*>(v.Base() + entry);
    }
    if (v17) {
        font.size = std::fabs(v.F32(at + 8));
        font.ascenderOffset = v.I32(at + 40);
        font.ascender = v.I32(at + 44);
        font.sdfSpread = v.I32(at + 48);
        font.sdfEnabled = font.sdfSpread > 0;
    } else {
        font.size = static_cast<float>(v.I32(at + 8));
    }
    font.bold = v.U32(at + 12) != 0;
    font.italic = v.U32(at + 16) != 0;
    const uint32_t range = v.U32(at + 20);
    font.first = static_cast<int32_t>(range & 0xFFFF);
    if (const uint32_t charset = (range >> 16) & 0xFF) font.charset = static_cast<int32_t>(charset);
    if (const uint32_t aa = range >> 24) font.antialias = static_cast<int32_t>(aa) - 1;
    font.last = v.I32(at + 24);
    font.scaleX = v.F32(at + 32);
    font.scaleY = v.F32(at + 36);

    const uint64_t countAt = v17 ? 56 : 40;
    const uint32_t count = v.U32(at + countAt);
    const uint64_t list = at + countAt + 4;
    if (count > INT32_MAX || !v.Has(list, uint64_t(count) * 4))
        return *error = "its glyph list runs past the end of the file", false;
    font.glyphs.reserve(count);
    int32_t tallest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t g = v.U32(list + 4ull * i);
        if (g == 0) continue;
        if (!v.Has(g, sizeof(FontGlyph)) || g % alignof(FontGlyph) != 0)
            return *error = "a glyph lies outside the file or off its 2-byte alignment", false;
        auto* glyph = reinterpret_cast<FontGlyph*>(v.Base() + g);
        if (glyph->kerningCount < 0 || !v.Has(g + sizeof(FontGlyph), 4ull * uint64_t(glyph->kerningCount)))
            return *error = "a glyph's kerning pairs run past the end of the file", false;
        font.glyphs.push_back(glyph);
        if (glyph->h > tallest) tallest = glyph->h;
    }
    font.glyphCount = static_cast<int32_t>(font.glyphs.size());
    const char* typeface = v.Text(v.U32(at + 4));
    font.fontName = typeface ? typeface : "";
    font.lineHeight = v17 ? v.I32(at + 52) : 0;
    if (font.lineHeight == 0) font.lineHeight = tallest;
    return true;
}

} // namespace

bool Font_Load(const DataChunk& chunk) {
    const FileView& v = g_DataFile.view;
    FontTable_Reset(0);
    if (chunk.size < 4)
        return DataFile_Error("FONT at offset %" PRIu64 " is too short for its count", chunk.header);
    const uint32_t count = v.U32(chunk.offset);
    if (count > (chunk.size - 4) / 4)
        return DataFile_Error("FONT at offset %" PRIu64 " lists %u fonts but holds room for %u", chunk.header,
                              count, (chunk.size - 4) / 4);
    const bool v17 = g_DataFile.version >= 17;
    FontTable_Reset(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = v.U32(chunk.offset + 4 + 4ull * i);
        if (at == 0) continue;
        const char* name = v.Has(at, 4) ? v.Text(v.U32(at)) : nullptr;
        if (!name) return DataFile_Error("font %u's record or name lies outside the file", i);
        auto* font = new CFontTX;
        const char* error = nullptr;
        if (!ReadRecord(*font, v, at, v17, &error)) {
            delete font;
            return DataFile_Error("font %u \"%s\": %s", i, name, error);
        }
        FontTable_SetLoaded(static_cast<int32_t>(i), font, name);
    }
    return true;
}
