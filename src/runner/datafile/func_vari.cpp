// FUNC and VARI: the functions and variables the byte code names, with the places that name them
// threaded through the code as occurrence chains. Loading patches each place with the id.
//
// An occurrence is a word of the image: from format 15 the record's first address and each link
// name the word itself; before 15 they name the instruction and the word is the one after it. A
// link is the distance to the next occurrence's address (negative when it lies earlier); the
// chain ends after the record's occurrence count. The link lives in the word: FUNC the whole
// word, VARI the low 28 bits (29 before 15), sign-extended, the bits above it kept. A variable's
// id (27 bits) takes the link's place.
//
// Every write is checked: a chain may only patch words inside the byte code of the CODE records
// (so it cannot rewrite another chunk's checked structure), and all chains together patch at most
// as many words as the file has. A chain that leaves the code is reported and patches no further.
#include <cinttypes>

#include "base/console.h"
#include "runner/datafile/chunk_loaders.h"
#include "runtime/functions/function_registry.h"
#include "runtime/variable_names.h"

namespace {

// Occurrences left to patch in this file: every occurrence is a word of its own, so all chains
// together hold at most as many as the file has words. Keeps a damaged file's work linear.
uint64_t g_OccurrenceBudget = 0;

void StartChains() {
    g_OccurrenceBudget = g_DataFile.view.Size() / 4;
}

// Walks a chain and patches each word with patch(word offset, old word) -> new word.
template <typename Patch, typename Link>
bool PatchChain(const char* kind, const char* name, uint32_t first, uint32_t count, Patch patch, Link link) {
    const FileView& v = g_DataFile.view;
    const bool newer = g_DataFile.newFormat;
    if (count > g_OccurrenceBudget)
        return DataFile_Error("%s %s has %u occurrences, more than the file has words", kind, name, count);
    g_OccurrenceBudget -= count;
    int64_t address = first;
    for (uint32_t k = 0; k < count; ++k) {
        const int64_t word = newer ? address : address + 4;
        if (word < 0 || !DataFile_InCode(static_cast<uint64_t>(word), 4))
            return DataFile_Error("%s %s: occurrence %u at %" PRId64 " lies outside the byte code", kind,
                                  name, k, word);
        const uint32_t old = v.U32(static_cast<uint64_t>(word));
        v.PutU32(static_cast<uint64_t>(word), patch(static_cast<uint64_t>(word), old));
        address += link(old);
    }
    return true;
}

int64_t SignExtend(uint32_t value, int bits) {
    const uint32_t sign = 1u << (bits - 1);
    const uint32_t low = value & ((sign << 1) - 1);
    return static_cast<int64_t>(static_cast<int32_t>((low ^ sign) - sign));
}

// The id replaces the whole link field, not only the id's 27 bits: the high bits of a negative
// link would otherwise stay behind as flags of the reference (bit 28: index for writing).
bool PatchVariable(const char* name, int32_t id, uint32_t count, uint32_t first) {
    const int linkBits = g_DataFile.newFormat ? 28 : 29;
    const uint32_t kept = ~((1u << linkBits) - 1);
    return PatchChain(
        "variable", name, first, count,
        [id, kept](uint64_t, uint32_t old) {
            return (old & kept) | (static_cast<uint32_t>(id) & 0x07FFFFFFu);
        },
        [linkBits](uint32_t old) { return SignExtend(old, linkBits); });
}

bool PatchFunction(const char* name, int32_t id, uint32_t count, uint32_t first) {
    return PatchChain(
        "function", name, first, count,
        [id](uint64_t word, uint32_t) {
            const FileView& v = g_DataFile.view;
            // A pushref (break -11) names a script as an asset reference; its subtype is the low
            // half of the instruction word before the operand.
            const bool pushref = word >= 4 && v.U16(word - 4) == 0xFFF5;
            return static_cast<uint32_t>(id) | (pushref ? 0x5000000u : 0u);
        },
        [](uint32_t old) { return static_cast<int64_t>(static_cast<int32_t>(old)); });
}

} // namespace

bool VARI_Header(const DataChunk& chunk) {
    g_pStartupConsole->Output("VARI_Load()\n");
    const FileView& v = g_DataFile.view;
    g_DataFile.vari = chunk.offset;
    g_DataFile.variWords = chunk.size / 4;
    g_DataFile.variablesFromFile = true;
    StartChains();
    if (chunk.size < 32) {
        Code_Variable_Init(0, 0, 0);
        return true;
    }
    const uint64_t end = chunk.offset + chunk.size;
    if (g_DataFile.newFormat) {
        // Header: global count, instance count (read by the byte code machine), largest locals count.
        const int32_t globals = v.I32(chunk.offset);
        const int32_t locals = v.I32(chunk.offset + 8);
        Code_Variable_Init(globals, static_cast<int32_t>((chunk.size + 7ull) / 20), locals);
        for (uint64_t record = chunk.offset + 12; end - record > 19; record += 20) {
            const char* name = nullptr;
            if (!DataFile_ReadText(record, "a variable's name", &name)) return false;
            if (!name) break;
            const int32_t id = Variable_IdForSlotName(name);
            if (!PatchVariable(name, id, v.U32(record + 12), v.U32(record + 16))) return false;
        }
        return true;
    }
    Code_Variable_Init(0, static_cast<int32_t>(chunk.size / 12), 0);
    for (uint64_t record = chunk.offset; end - record >= 12; record += 12) {
        const char* name = nullptr;
        if (!DataFile_ReadText(record, "a variable's name", &name)) return false;
        if (!name) return DataFile_Error("a variable record at %" PRIu64 " has no name", record);
        const int32_t id = Variable_FindOrAddName(name);
        if (!PatchVariable(name, id, v.U32(record + 4), v.U32(record + 8))) return false;
    }
    return true;
}

bool FUNC_Load(const DataChunk& chunk) {
    const FileView& v = g_DataFile.view;
    StartChains();
    uint64_t record = chunk.offset;
    uint64_t end = chunk.offset + chunk.size;
    if (g_DataFile.newFormat) {
        if (chunk.size < 4)
            return DataFile_Error("FUNC at offset %" PRIu64 " is too short for its count", chunk.header);
        const uint32_t count = v.U32(chunk.offset);
        if (count > (chunk.size - 4) / 12)
            return DataFile_Error("FUNC at offset %" PRIu64 " lists %u functions but holds room for %u",
                                  chunk.header, count, (chunk.size - 4) / 12);
        record += 4;
        end = record + 12ull * count;
    }
    for (; end - record >= 12; record += 12) {
        const char* name = nullptr;
        if (!DataFile_ReadText(record, "a function's name", &name)) return false;
        int32_t id = -1;
        if (!name || !Code_Function_Find(name, &id))
            return DataFile_Error("Error on load\nUnable to find function %s", name ? name : "(no name)");
        if (!PatchFunction(name, id, v.U32(record + 4), v.U32(record + 8))) return false;
    }
    return true;
}
