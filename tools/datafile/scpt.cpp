// SCPT: the script table. Offsets from the start of the chunk data:
//   0 u32 count N   4 + 4i: file offset of script i's record, 0 for an empty slot
// Record: 0 offset of the compiled name ("txl_Script_" + name), 4 i32 code index (top bit set for a
// constructor).
// In compiled mode the runner binds the script through the row of the compiled-function table
// whose name is the compiled name, so the code index defaults to that row.
#include "chunks.h"

namespace datafile {

void WriteScpt(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const auto& scripts = ctx.game.scripts;
    out.U32(static_cast<uint32_t>(scripts.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (!scripts[i]) continue;
        const ScriptDef& s = *scripts[i];
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        ctx.Str(s.compiledName);
        std::string where = "script \"" + s.compiledName + "\"";
        const int32_t code = ctx.CodeIndex(s.code.IsNone() ? CodeRef(s.compiledName) : s.code, where);
        out.U32(static_cast<uint32_t>(code) | (s.constructor ? 0x80000000u : 0u));
    }
}

} // namespace datafile
