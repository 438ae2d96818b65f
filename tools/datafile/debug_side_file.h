// The debug-information side file "<data file without extension>.brdebug" the runner reads beside a
// data file (its layout is described in runner/datafile/debug_info.h): per code index a source text
// and a line table {code position, line index}, and the creation-code names of room instances.
//
//     datafile::DebugSideFile side;
//     side.AddCode(3, "x = 1;\ny = 2;\n", {{0, 0}, {12, 1}});
//     std::vector<uint8_t> bytes = side.Build();
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace datafile {

class DebugSideFile {
public:
    // The debug record of a code index (its row in the code table).
    void AddCode(int32_t codeIndex, std::string sourceText,
                 std::vector<std::pair<uint32_t, uint32_t>> lines = {});
    // The creation-code name of a room instance.
    void AddInstance(int32_t instanceId, std::string codeName);
    // FORM {DBGI, INST} with the texts after the chunks.
    std::vector<uint8_t> Build() const;

private:
    struct Code {
        std::string text;
        std::vector<std::pair<uint32_t, uint32_t>> lines;
    };
    std::map<int32_t, Code> codes_;
    std::vector<std::pair<int32_t, std::string>> instances_;
};

} // namespace datafile
