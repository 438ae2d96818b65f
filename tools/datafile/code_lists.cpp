// GLOB (global-initialisation code) and TXEN (game-end code): a u32 count, then that many i32
// code indices, run in list order.
#include "chunks.h"

namespace datafile {

static void WriteCodeList(BuildContext& ctx, const std::vector<CodeRef>& list, const char* chunk) {
    ctx.out.U32(static_cast<uint32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        ctx.out.I32(ctx.CodeIndex(list[i], std::string(chunk) + " entry " + std::to_string(i)));
}

void WriteGlob(BuildContext& ctx) {
    WriteCodeList(ctx, ctx.game.globalInit, "GLOB");
}
void WriteTxen(BuildContext& ctx) {
    WriteCodeList(ctx, ctx.game.gameEnd, "TXEN");
}

} // namespace datafile
