// TPAG: texture-page entries. Offsets from the start of the chunk data:
//   0 u32 count n   4 + 4i: file offset of entry i
// An entry is 11 signed 16-bit fields (22 bytes): source x, y, width, height; target x, y, width,
// height; bounding width, height; texture page (the TXTR index, which the loader replaces by its
// texture id). The entries follow the offsets back to back, each on a 2-byte boundary.
#include "chunks.h"

namespace datafile {

void WriteTpag(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const std::vector<TexturePageEntryDef>& entries = ctx.game.pageEntries;
    out.U32(static_cast<uint32_t>(entries.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * entries.size());
    ctx.pageEntryPos.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        const TexturePageEntryDef& e = entries[i];
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        ctx.pageEntryPos.push_back(out.Pos());
        for (int16_t field : {e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight, e.targetX, e.targetY,
                              e.targetWidth, e.targetHeight, e.boundingWidth, e.boundingHeight, e.page})
            out.U16(static_cast<uint16_t>(field));
    }
}

} // namespace datafile
