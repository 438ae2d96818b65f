// FEDS: filter and effect types. Offsets from the start of the chunk data (entries and texts as file
// offsets):
//   0 u32 version (1; not read by the runner)   4 s32 E entries   8 + 4e the record of entry e
// Entry record: u32 name text, u32 JSON info text (0: none).
#include "chunks.h"

namespace datafile {

void WriteFeds(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const std::vector<EffectDef>& effects = ctx.game.effects;
    out.U32(1);
    out.U32(static_cast<uint32_t>(effects.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * effects.size());
    for (size_t e = 0; e < effects.size(); ++e) {
        out.Patch32(table + 4 * static_cast<uint32_t>(e), out.Pos());
        ctx.OptStr(effects[e].name);
        ctx.OptStr(effects[e].info);
    }
}

} // namespace datafile
