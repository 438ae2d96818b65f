#include "datafile/debug_side_file.h"

#include "datafile/byte_writer.h"

namespace datafile {

void DebugSideFile::AddCode(int32_t codeIndex, std::string sourceText,
                            std::vector<std::pair<uint32_t, uint32_t>> lines) {
    codes_[codeIndex] = {std::move(sourceText), std::move(lines)};
}

void DebugSideFile::AddInstance(int32_t instanceId, std::string codeName) {
    instances_.emplace_back(instanceId, std::move(codeName));
}

std::vector<uint8_t> DebugSideFile::Build() const {
    ByteWriter w;
    w.U32(FourCC("FORM"));
    const uint32_t formSize = w.Reserve32();
    std::vector<std::pair<uint32_t, std::string>> texts; // (word to patch, text)

    // DBGI: record numbers by code index (records in code-index order), then the record offsets.
    const int32_t c = codes_.empty() ? 0 : codes_.rbegin()->first + 1;
    w.U32(FourCC("DBGI"));
    const uint32_t dbgiSize = w.Reserve32();
    const uint32_t dbgiStart = w.Pos();
    w.U32(static_cast<uint32_t>(c));
    std::map<int32_t, uint32_t> numbers;
    for (const auto& code : codes_) numbers[code.first] = static_cast<uint32_t>(numbers.size());
    for (int32_t i = 0; i < c; ++i) {
        auto it = numbers.find(i);
        w.U32(it == numbers.end() ? 0xFFFFFFFFu : it->second);
    }
    w.U32(static_cast<uint32_t>(codes_.size()));
    std::vector<uint32_t> offsetWords;
    for (size_t i = 0; i < codes_.size(); ++i) offsetWords.push_back(w.Reserve32());
    size_t n = 0;
    for (const auto& code : codes_) {
        w.Patch32(offsetWords[n++], w.Pos());
        texts.emplace_back(w.Reserve32(), code.second.text);
        w.U32(static_cast<uint32_t>(code.second.lines.size()));
        for (const auto& line : code.second.lines) {
            w.U32(line.first);
            w.U32(line.second);
        }
    }
    w.Patch32(dbgiSize, w.Pos() - dbgiStart);

    // INST: {instance id, name}.
    w.U32(FourCC("INST"));
    const uint32_t instSize = w.Reserve32();
    const uint32_t instStart = w.Pos();
    w.U32(static_cast<uint32_t>(instances_.size()));
    for (const auto& instance : instances_) {
        w.I32(instance.first);
        texts.emplace_back(w.Reserve32(), instance.second);
    }
    // The texts ride at the end of the INST chunk, inside the container.
    for (const auto& text : texts) {
        w.Patch32(text.first, w.Pos());
        w.Text(text.second);
    }
    w.Patch32(instSize, w.Pos() - instStart);
    w.Patch32(formSize, w.Pos() - 8);
    return w.Take();
}

} // namespace datafile
