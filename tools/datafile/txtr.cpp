// TXTR: texture pages. Offsets from the start of the chunk data:
//   0 u32 count n   4 + 4i: file offset of texture i's record
// Record (28 bytes): 0 flags   4 mip level count   8 data length   12 width   16 height
//   20 group file number   24 file offset of the data (0 when the texture has none in the file)
// The data blocks follow the records, each on a 4-byte boundary.
#include "chunks.h"

namespace datafile {

void WriteTxtr(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const std::vector<TextureDef>& textures = ctx.game.textures;
    out.U32(static_cast<uint32_t>(textures.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * textures.size());
    std::vector<uint32_t> dataWords;
    for (size_t i = 0; i < textures.size(); ++i) {
        const TextureDef& t = textures[i];
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        out.U32(t.flags);
        out.U32(t.mipLevels);
        out.U32(static_cast<uint32_t>(t.data.size()));
        out.U32(t.width);
        out.U32(t.height);
        out.U32(t.groupFile);
        dataWords.push_back(out.Reserve32());
    }
    for (size_t i = 0; i < textures.size(); ++i) {
        if (textures[i].data.empty()) continue;
        out.Align(4);
        out.Patch32(dataWords[i], out.Pos());
        out.Bytes(textures[i].data.data(), textures[i].data.size());
    }
}

} // namespace datafile
