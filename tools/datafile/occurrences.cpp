#include "occurrences.h"

namespace datafile {

std::vector<Occurrence> ResolveOccurrences(BuildContext& ctx, const std::vector<CodeUse>& uses,
                                           std::string_view where) {
    std::vector<Occurrence> result;
    for (const CodeUse& use : uses) {
        if (use.code.IsNone()) {
            ctx.Fail(std::string(where) + ": a use names no code row");
            continue;
        }
        int32_t row = ctx.CodeIndex(use.code, where);
        if (row < 0) continue;
        std::string at =
            std::string(where) + " use at row " + std::to_string(row) + " byte " + std::to_string(use.offset);
        if (!ctx.game.code[row].bytecode) {
            ctx.Fail(at + ": the row has no byte code");
            continue;
        }
        uint32_t length = CodeBlockLength(ctx.game, static_cast<size_t>(row));
        if (use.offset % 4 != 0 || use.offset + 8 > length) {
            ctx.Fail(at + ": not an instruction with an operand inside the row's " + std::to_string(length) +
                     "-byte block");
            continue;
        }
        uint32_t instruction = ctx.codeBlockPos[row] + use.offset;
        Occurrence o = ctx.version >= 15 ? Occurrence{instruction + 4, instruction + 4}
                                         : Occurrence{instruction, instruction + 4};
        if (!ctx.chainWords.insert(o.word).second) {
            ctx.Fail(at + ": the operand is already on another occurrence chain");
            continue;
        }
        result.push_back(o);
    }
    return result;
}

} // namespace datafile
