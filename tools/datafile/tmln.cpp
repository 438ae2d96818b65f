// TMLN: timelines. Offsets from the start of the chunk data:
//   0 u32 count   4 + 4i: file offset of timeline i's entry, 0 for an empty slot
// Entry: 0 offset of the name, 4 u32 moment count n, then per moment k: 8 + 8k i32 time,
//   12 + 8k offset of the moment's action list.
// The action lists follow their entry: {u32 count 1, offset of the action record} and the
// 36-byte action record right behind, zero but for the code index at 32 (-1: none).
#include "chunks.h"

namespace datafile {

void WriteTmln(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const auto& timelines = ctx.game.timelines;
    out.U32(static_cast<uint32_t>(timelines.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * timelines.size());
    for (size_t i = 0; i < timelines.size(); ++i) {
        if (!timelines[i]) continue;
        const TimelineDef& t = *timelines[i];
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        ctx.Str(t.name);
        out.U32(static_cast<uint32_t>(t.moments.size()));
        std::vector<uint32_t> listWords;
        for (const TimelineMoment& m : t.moments) {
            out.I32(m.time);
            listWords.push_back(out.Reserve32());
        }
        for (size_t k = 0; k < t.moments.size(); ++k) {
            out.Patch32(listWords[k], out.Pos());
            std::string where = "timeline \"" + t.name + "\" moment " + std::to_string(t.moments[k].time);
            ctx.ActionList(ctx.CodeIndex(t.moments[k].code, where));
        }
    }
}

} // namespace datafile
