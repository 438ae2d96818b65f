// BGND: backgrounds and tilesets. Offsets from the start of the chunk data:
//   0 u32 count n   4 + 4i: file offset of background i's entry
// Entry: 0 name   4 transparent   8 smooth   12 preload   16 file offset of its TPAG entry (0:
//   none)   20 format version; from version 2 on: 24 tile width   28 tile height
//   32 horizontal separator   36 vertical separator   40 border x   44 border y   48 columns
//   52 frames per tile   56 tile count   60 default mask sprite   64 i64 frame length in
//   microseconds   72 tile count x frames per tile u32 frame table
// The entries follow the offsets back to back.
#include "chunks.h"

namespace datafile {

void WriteBgnd(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const std::vector<BackgroundDef>& backgrounds = ctx.game.backgrounds;
    out.U32(static_cast<uint32_t>(backgrounds.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * backgrounds.size());
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        const BackgroundDef& b = backgrounds[i];
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        ctx.Str(b.name);
        out.U32(b.transparent);
        out.U32(b.smooth);
        out.U32(b.preload);
        ctx.PageEntry(b.pageEntry, "background \"" + b.name + "\"");
        out.I32(b.formatVersion);
        if (b.formatVersion < 2) continue;
        for (int32_t field : {b.tileWidth, b.tileHeight, b.tileSeparatorX, b.tileSeparatorY, b.tileBorderX,
                              b.tileBorderY, b.tileColumns, b.framesPerTile, b.tileCount, b.maskSprite})
            out.I32(field);
        out.U64(static_cast<uint64_t>(b.frameLength));
        const size_t words = static_cast<size_t>(b.tileCount > 0 ? b.tileCount : 0) *
                             static_cast<size_t>(b.framesPerTile > 0 ? b.framesPerTile : 0);
        for (size_t w = 0; w < words; ++w) out.U32(w < b.frames.size() ? b.frames[w] : 0);
    }
}

} // namespace datafile
