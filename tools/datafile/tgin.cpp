// TGIN: texture groups. Offsets from the start of the chunk data:
//   0 u32 version   4 u32 count n   8 + 4i: file offset of group i's entry
// Entry (32 bytes): 0 name, 4 directory, 8 extension (file offsets of texts; 0 for an empty
//   directory or extension)   12 i32 type   16 texture list   20 sprite list   24 font list
//   28 tileset list (file offsets of lists: u32 count, then count u32 values; 0 for an empty list)
// The texture list holds TXTR indices. The lists follow the entries.
#include "chunks.h"

namespace datafile {

void WriteTgin(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const std::vector<TextureGroupDef>& groups = ctx.game.textureGroups;
    out.U32(ctx.game.textureGroupVersion);
    out.U32(static_cast<uint32_t>(groups.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * groups.size());
    std::vector<uint32_t> listWords; // four per group
    for (size_t i = 0; i < groups.size(); ++i) {
        const TextureGroupDef& g = groups[i];
        for (int32_t texture : g.textures) {
            if (texture < 0 || texture >= static_cast<int32_t>(ctx.game.textures.size()))
                ctx.Fail("texture group \"" + g.name + "\": texture " + std::to_string(texture) +
                         " is not in TXTR");
        }
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        ctx.Str(g.name);
        ctx.OptStr(g.directory);
        ctx.OptStr(g.extension);
        out.I32(g.type);
        for (int list = 0; list < 4; ++list) listWords.push_back(out.Reserve32());
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        const TextureGroupDef& g = groups[i];
        const std::vector<int32_t>* lists[4] = {&g.textures, &g.sprites, &g.fonts, &g.tilesets};
        for (int list = 0; list < 4; ++list) {
            if (lists[list]->empty()) continue;
            out.Patch32(listWords[4 * i + list], out.Pos());
            out.U32(static_cast<uint32_t>(lists[list]->size()));
            for (int32_t value : *lists[list]) out.I32(value);
        }
    }
}

} // namespace datafile
