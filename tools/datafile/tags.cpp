// TAGS: asset tags. Offsets from the start of the chunk data (texts and records as file offsets):
//   0 u32 version   4 u32 T tags   8 + 4t the text of tag t   8 + 4T u32 A assets
//   12 + 4T + 4a the record of asset a
// Asset record (after the table): u32 key (kind << 24 | index & 0xFFFFFF), u32 k, k tag texts.
// Each text is stored once, so an asset's tag refers to the same text as the tag list.
#include <algorithm>

#include "chunks.h"

namespace datafile {

void WriteTags(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const TagsDef& def = ctx.game.tags;
    std::vector<std::string> tags = def.tags;
    for (const AssetTagsDef& asset : def.assets) {
        for (const std::string& tag : asset.tags) {
            if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
        }
    }
    out.U32(def.version);
    out.U32(static_cast<uint32_t>(tags.size()));
    for (const std::string& tag : tags) ctx.Str(tag);
    out.U32(static_cast<uint32_t>(def.assets.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * def.assets.size());
    for (size_t a = 0; a < def.assets.size(); ++a) {
        const AssetTagsDef& asset = def.assets[a];
        out.Patch32(table + 4 * static_cast<uint32_t>(a), out.Pos());
        out.U32(static_cast<uint32_t>(asset.kind) << 24 | (static_cast<uint32_t>(asset.index) & 0xFFFFFF));
        out.U32(static_cast<uint32_t>(asset.tags.size()));
        for (const std::string& tag : asset.tags) ctx.Str(tag);
    }
}

} // namespace datafile
