// FONT: fonts. Offsets from the start of the chunk data:
//   0 u32 count n   4 + 4i: file offset of font record i (0: an empty slot)
// Record (on a 4-byte boundary): name, typeface (text offsets), size (f32; an i32 below format
// version 17), bold, italic, range word (first | charset << 16 | antialias + 1 << 24), last, TPAG
// entry offset, scale x, scale y; version 17 and up: ascender offset, ascender, SDF spread, line
// height; then the glyph count and the glyph offsets. The glyphs follow the record (2-byte aligned).
// Texture-page entry offsets are patched once TPAG is laid out.
#include "chunks.h"

namespace datafile {

namespace {

void Glyph(ByteWriter& out, const FontGlyphDef& g) {
    out.U16(g.character);
    for (int16_t v : {g.x, g.y, g.w, g.h, g.shift, g.offset, g.yoffset}) out.U16(static_cast<uint16_t>(v));
    out.U16(static_cast<uint16_t>(g.kerningCount.value_or(static_cast<int16_t>(g.kerning.size()))));
    for (const auto& [other, amount] : g.kerning) {
        out.U16(static_cast<uint16_t>(other));
        out.U16(static_cast<uint16_t>(amount));
    }
}

void Record(BuildContext& ctx, const FontDef& f) {
    ByteWriter& out = ctx.out;
    const bool v17 = ctx.game.gen8.version >= 17;
    ctx.Str(f.name);
    ctx.Str(f.typeface);
    if (v17)
        out.F32(f.size);
    else
        out.I32(static_cast<int32_t>(f.size));
    out.U32(f.bold ? 1 : 0);
    out.U32(f.italic ? 1 : 0);
    out.U32((f.first & 0xFFFF) | uint32_t(f.charset) << 16 | uint32_t(f.antialiasByte) << 24);
    out.I32(f.last);
    ctx.PageEntry(f.pageEntry, "font \"" + f.name + "\"");
    out.F32(f.scaleX);
    out.F32(f.scaleY);
    if (v17)
        for (int32_t v : {f.ascenderOffset, f.ascender, f.sdfSpread, f.lineHeight}) out.I32(v);
    out.U32(static_cast<uint32_t>(f.glyphs.size()));
    const uint32_t list = out.Pos();
    out.Zeros(4 * f.glyphs.size());
    for (size_t i = 0; i < f.glyphs.size(); ++i) {
        if (f.glyphs[i].missing) continue;
        out.Patch32(list + 4 * static_cast<uint32_t>(i), out.Pos());
        Glyph(out, f.glyphs[i]);
    }
}

} // namespace

void WriteFont(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const auto& fonts = ctx.game.fonts;
    out.U32(static_cast<uint32_t>(fonts.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (!fonts[i]) continue;
        out.Align(4);
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        Record(ctx, *fonts[i]);
    }
}

} // namespace datafile
