// PSYS: particle-system assets. Offsets from the start of the chunk data:
//   0 u32 1 (not read)   4 s32 count   8 + 4i file offset of entry i, 0 for an empty slot
// Entry: 0 offset of the name (0: none)   4 s32 origin x   8 s32 origin y   12 s32 draw order
//   16 u32 global space   20 s32 emitter count n   24 + 4i s32 emitter i
#include "chunks.h"

namespace datafile {

void WritePsys(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const auto& systems = ctx.game.particleSystems;
    out.U32(1);
    out.I32(static_cast<int32_t>(systems.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * systems.size());
    for (size_t i = 0; i < systems.size(); ++i) {
        if (!systems[i]) continue;
        const ParticleSystemDef& s = *systems[i];
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        ctx.OptStr(s.name);
        out.I32(s.originX);
        out.I32(s.originY);
        out.I32(s.drawOrder);
        out.U32(s.globalSpace);
        out.I32(static_cast<int32_t>(s.emitters.size()));
        for (int32_t emitter : s.emitters) out.I32(emitter);
    }
}

} // namespace datafile
