// FUNC: the functions named by the byte code. Offsets from the start of the chunk data.
// Format 15 and later: u32 count, then 12-byte records {name, u32 occurrence count,
//   first address}.
// Before format 15: the 12-byte records alone, to the end of the chunk.
// Each occurrence word holds its whole link (occurrences.h); the loader replaces it by the
// function id.
#include "chunks.h"
#include "occurrences.h"

namespace datafile {

void WriteFunc(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const GameData& g = ctx.game;
    if (ctx.version >= 15) out.U32(static_cast<uint32_t>(g.functions.size()));
    for (const FunctionDef& f : g.functions) {
        std::vector<Occurrence> chain = ResolveOccurrences(ctx, f.uses, "function \"" + f.name + "\"");
        ctx.Str(f.name);
        out.U32(static_cast<uint32_t>(chain.size()));
        out.U32(chain.empty() ? 0 : chain[0].address);
        for (size_t k = 0; k < chain.size(); ++k) {
            uint32_t link = k + 1 < chain.size() ? chain[k + 1].address - chain[k].address : 0;
            out.Patch32(chain[k].word, link);
        }
    }
}

} // namespace datafile
