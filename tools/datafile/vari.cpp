// VARI: the variables named by the byte code. Offsets from the start of the chunk data.
// Format 15 and later:
//   0 u32 global-variable count   4 u32 instance-variable count   8 u32 largest locals count
//   12: 20-byte records {name, i32 instance kind, i32 variable id, u32 occurrence count,
//       first address}
// Before format 15: 12-byte records {name, u32 occurrence count, first address} to the end.
// Each occurrence word is a variable reference; its link (occurrences.h) goes into the low 28
// bits (29 before format 15) as a signed number and the bits above are kept, so the reference's
// flag bits 28-31 (29-31) survive.
// A chunk holding fewer than 32 bytes is read as "no variables" by the runner.
#include <algorithm>

#include "chunks.h"
#include "occurrences.h"

namespace datafile {

static void Thread(BuildContext& ctx, const std::vector<Occurrence>& chain, std::string_view where) {
    const int bits = ctx.version >= 15 ? 28 : 29;
    const int32_t limit = 1 << (bits - 1);
    const uint32_t keep = ~((1u << bits) - 1);
    for (size_t k = 0; k < chain.size(); ++k) {
        int64_t link = k + 1 < chain.size() ? int64_t(chain[k + 1].address) - int64_t(chain[k].address) : 0;
        if (link < -limit || link >= limit) {
            ctx.Fail(std::string(where) + ": occurrences too far apart for a " + std::to_string(bits) +
                     "-bit link");
            return;
        }
        uint32_t old = ctx.out.Read32(chain[k].word);
        ctx.out.Patch32(chain[k].word, (old & keep) | (static_cast<uint32_t>(link) & ~keep));
    }
}

void WriteVari(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const GameData& g = ctx.game;
    const bool newer = ctx.version >= 15;
    if (newer) {
        int32_t globals = 0, instances = 0, locals = 0;
        for (const VariableDef& v : g.variables) {
            if (v.kind == -5) ++globals;
            if (v.kind == -1 || v.kind >= 0) ++instances;
        }
        for (const CodeEntry& e : g.code)
            if (e.bytecode) locals = std::max<int32_t>(locals, e.bytecode->locals);
        out.I32(g.variCounts.globals.value_or(globals));
        out.I32(g.variCounts.instances.value_or(instances));
        out.I32(g.variCounts.maxLocals.value_or(locals));
    }
    std::vector<int32_t> perKind; // running position of each kind, for default ids
    auto nextId = [&](int32_t kind) {
        for (size_t i = 0; i + 1 < perKind.size(); i += 2)
            if (perKind[i] == kind) return perKind[i + 1]++;
        perKind.push_back(kind);
        perKind.push_back(1);
        return 0;
    };
    for (const VariableDef& v : g.variables) {
        std::string where = "variable \"" + v.name + "\"";
        std::vector<Occurrence> chain = ResolveOccurrences(ctx, v.uses, where);
        ctx.Str(v.name);
        if (newer) {
            out.I32(v.kind);
            out.I32(v.id ? *v.id : v.kind == -6 ? -6 : nextId(v.kind));
        }
        out.U32(static_cast<uint32_t>(chain.size()));
        out.U32(chain.empty() ? 0 : chain[0].address);
        Thread(ctx, chain, where);
    }
}

} // namespace datafile
