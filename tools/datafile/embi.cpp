// EMBI: embedded images, named texture-page entries. Offsets from the start of the chunk data:
//   0 u32 version (1)   4 u32 count n   8 + 8i: {file offset of the name's text, file offset of a
//   TPAG entry}
#include "chunks.h"

namespace datafile {

void WriteEmbi(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const std::vector<EmbeddedImageDef>& images = ctx.game.embeddedImages;
    out.U32(1);
    out.U32(static_cast<uint32_t>(images.size()));
    for (const EmbeddedImageDef& image : images) {
        ctx.Str(image.name);
        if (image.entry < 0 || image.entry >= static_cast<int32_t>(ctx.pageEntryPos.size())) {
            ctx.Fail("embedded image \"" + image.name + "\": texture-page entry " +
                     std::to_string(image.entry) + " is not in TPAG");
            return;
        }
        out.U32(ctx.pageEntryPos[image.entry]);
    }
}

} // namespace datafile
