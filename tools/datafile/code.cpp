// CODE: the byte code of the code-table rows (data files run as byte code; a compiled game has
// no CODE chunk, its rows are the compiled-function table's). Offsets from the start of the
// chunk data:
//   0 u32 count n (every row of the code table)   4 + 4i: file offset of row i's record
// Format 15 and later, records of 20 bytes, then the code blocks (each on a 4-byte boundary):
//   0 name (0 for a row without a name)   4 u32 code length   8 u16 locals   10 u16 argument word
//   12 i32 offset of the code block from this word's own position
//   16 u32 offset of the row's first instruction in the block
//   A row that shares another row's block records that block and the block's whole length;
//   only its start differs. A row without byte code has length 0 and a block offset of 0.
// Before format 15, a record is {name, length} followed directly by the code; blocks cannot be
// shared and locals and arguments are not recorded.
#include "chunks.h"

namespace datafile {

bool HasBytecode(const GameData& game) {
    for (const CodeEntry& e : game.code)
        if (e.bytecode) return true;
    return false;
}

// The row whose block a row's code lives in, -1 without byte code.
static int32_t BlockOwner(const GameData& game, size_t row) {
    const std::optional<Bytecode>& b = game.code[row].bytecode;
    if (!b) return -1;
    return b->sharesBlockOf >= 0 ? b->sharesBlockOf : static_cast<int32_t>(row);
}

uint32_t CodeBlockLength(const GameData& game, size_t row) {
    int32_t owner = BlockOwner(game, row);
    return owner < 0 ? 0 : static_cast<uint32_t>(game.code[owner].bytecode->code.size());
}

void WriteCode(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const std::vector<CodeEntry>& rows = ctx.game.code;
    const bool newer = ctx.version >= 15;
    ctx.codeBlockPos.assign(rows.size(), 0);

    for (size_t i = 0; i < rows.size(); ++i) {
        const std::optional<Bytecode>& b = rows[i].bytecode;
        if (!b) continue;
        std::string where = "code row " + std::to_string(i) + " \"" + rows[i].name + "\"";
        if (b->code.size() % 4 != 0) ctx.Fail(where + ": code is not whole 32-bit words");
        if (b->sharesBlockOf < 0) continue;
        if (!newer) ctx.Fail(where + ": blocks are shared only from format 15");
        int32_t k = b->sharesBlockOf;
        if (k >= static_cast<int32_t>(rows.size()) || !rows[k].bytecode ||
            rows[k].bytecode->sharesBlockOf >= 0)
            ctx.Fail(where + ": shares the block of row " + std::to_string(k) +
                     ", which has no block of its own");
        else if (b->start >= rows[k].bytecode->code.size())
            ctx.Fail(where + ": starts past the end of its block");
    }
    if (ctx.Failed()) return;

    out.U32(static_cast<uint32_t>(rows.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * rows.size());
    std::vector<uint32_t> blockWord(rows.size(), 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        out.Align(4);
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        const std::optional<Bytecode>& b = rows[i].bytecode;
        ctx.OptStr(rows[i].name);
        out.U32(CodeBlockLength(ctx.game, i));
        if (!newer) {
            ctx.codeBlockPos[i] = out.Pos();
            if (b) out.Bytes(b->code.data(), b->code.size());
            continue;
        }
        out.U16(b ? b->locals : 0);
        out.U16(b ? b->argWord : 0);
        blockWord[i] = out.Reserve32();
        out.U32(b && b->sharesBlockOf >= 0 ? b->start : 0);
    }
    if (!newer) return;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (BlockOwner(ctx.game, i) != static_cast<int32_t>(i)) continue;
        out.Align(4);
        ctx.codeBlockPos[i] = out.Pos();
        out.Bytes(rows[i].bytecode->code.data(), rows[i].bytecode->code.size());
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        int32_t owner = BlockOwner(ctx.game, i);
        if (owner < 0) continue;
        ctx.codeBlockPos[i] = ctx.codeBlockPos[owner];
        out.Patch32(blockWord[i], ctx.codeBlockPos[i] - blockWord[i]);
    }
}

} // namespace datafile
