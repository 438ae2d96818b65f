// STRG: the string table. Offsets from the start of the chunk data:
//   0 u32 count n   4 + 4i: file offset of string i's entry
// An entry is {u32 length in bytes, the UTF-8 bytes, a zero byte}; each entry starts on a 4-byte
// boundary (zero padding between entries). References to a text from any chunk are the file
// offset of its first character (the entry's offset + 4); string pushes of byte code carry the
// string's index instead.
#include "chunks.h"

namespace datafile {

void WriteStrg(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const std::vector<std::string>& texts = ctx.strings.Texts();
    out.U32(static_cast<uint32_t>(texts.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * texts.size());
    std::vector<uint32_t> textOffsets;
    textOffsets.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        out.Align(4);
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        out.U32(static_cast<uint32_t>(texts[i].size()));
        textOffsets.push_back(out.Pos());
        out.Text(texts[i]);
    }
    ctx.PatchStrings(textOffsets);
}

} // namespace datafile
