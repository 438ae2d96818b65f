// OPTN, format 2. Offsets from the start of the chunk data:
//   0 i32 marker (negative: this writer uses 0x80000000)   4 u32 version 2   8 u64 option flags
//   16 u32 zero   20 u32 window colour   24..59 zero (not read)
//   60 u32 constant count n   64 + 8i: offset of constant i's name, offset of its value text
#include "chunks.h"

namespace datafile {

void WriteOptn(BuildContext& ctx) {
    const GameOptions& o = ctx.game.options;
    ByteWriter& out = ctx.out;
    out.U32(0x80000000u);
    out.U32(2);
    out.U64(o.flags);
    out.U32(0);
    out.U32(o.windowColour);
    out.Zeros(36);
    out.U32(static_cast<uint32_t>(o.constants.size()));
    for (const auto& [name, value] : o.constants) {
        ctx.Str(name);
        ctx.Str(value);
    }
}

} // namespace datafile
