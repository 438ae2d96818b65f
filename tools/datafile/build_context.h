// What the chunk writers of one build share: the file being written, its string table, and the
// references resolved before the first chunk. Internal to the writer.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "byte_writer.h"
#include "game_data.h"

namespace datafile {

// Every text the file refers to, once each, by string index (the STRG table's order): the
// game's pinned strings first, then texts in the order the chunks ask for them.
class StringTable {
public:
    int32_t Intern(std::string_view text);
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    std::vector<std::string> texts_;
    std::unordered_map<std::string, int32_t> index_;
};

class BuildContext {
public:
    BuildContext(const GameData& game, ByteWriter& out);

    const GameData& game;
    ByteWriter& out;
    uint8_t version; // GEN8 format version
    StringTable strings;

    // A word referring to a text: the file offset of its first character, patched once STRG is
    // laid out. Str always refers to a text (an empty one included); OptStr writes 0 for "".
    void Str(std::string_view text);
    void OptStr(std::string_view text);
    // Called by the STRG writer with the file offset of each string's characters. Texts interned
    // before it are written directly by later chunks.
    void PatchStrings(const std::vector<uint32_t>& textOffsets);
    // Text references still unpatched (a chunk after STRG asking for a text it does not hold).
    bool StringsPending() const { return !stringFixups_.empty(); }

    // -1 for none; an unknown name or an index outside the table fails the build. `where`
    // names the referring record in the message.
    int32_t CodeIndex(const CodeRef& ref, std::string_view where);
    int32_t ObjectIndex(const ObjectRef& ref, std::string_view where);

    // An action list as event records and timeline moments carry it: a count of 1 and the
    // offset of one action record right behind it, whose only field read is the code index.
    void ActionList(int32_t codeIndex);

    void Fail(std::string message);
    bool Failed() const { return !error.empty(); }
    std::string error; // the first failure

    // Resolved by Prepare() before the chunks are written.
    std::vector<std::vector<int32_t>> instanceIds;                 // [room][instance]
    std::vector<std::vector<int32_t>> layerIds;                    // [room][layer]
    std::vector<std::vector<std::vector<int32_t>>> layerInstances; // [room][layer] ids listed
    std::vector<int32_t> roomOrder;
    int32_t lastInstanceId = 100000;
    // Filled by the CODE writer: file offset of each row's code block, 0 without byte code.
    std::vector<uint32_t> codeBlockPos;
    // Operand words already threaded on an occurrence chain (VARI, FUNC).
    std::set<uint32_t> chainWords;
    // Filled by the TPAG writer: file offset of each texture-page entry.
    std::vector<uint32_t> pageEntryPos;

private:
    void Prepare();

    std::vector<std::pair<uint32_t, int32_t>> stringFixups_; // (word position, string index)
    std::vector<uint32_t> textOffsets_;                      // once STRG is laid out
    std::unordered_map<std::string, int32_t> codeByName_;
    std::unordered_map<std::string, int32_t> objectByName_;
};

// Size of an action record; the code index is its word at 32, the words before it are zero.
constexpr uint32_t kActionRecordSize = 36;

} // namespace datafile
