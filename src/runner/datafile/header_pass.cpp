// The header pass (the "Get Resolution" stage): strings, header, variables, extensions and the
// built-in registration, before the window exists.
#include <cinttypes>

#include "base/data_file.h"
#include "runner/datafile/chunk_table.h"
#include "runner/load_game.h"
#include "runtime/bytecode/vm.h"
#include "runtime/code_entry.h"

namespace {
const ChunkTableRow kRows[] = {
#define CHUNK_ROW(tag, header, dispatch) {ChunkTag(#tag), header, dispatch},
    RUNNER_CHUNKS(CHUNK_ROW)
#undef CHUNK_ROW
};
} // namespace

const ChunkTableRow* ChunkTable_Find(uint32_t tag) {
    for (const ChunkTableRow& row : kRows)
        if (row.tag == tag) return &row;
    return nullptr;
}

bool Chunk_Skip(const DataChunk&) {
    return true;
}

bool Chunk_Defer(const DataChunk& chunk) {
    g_DataFile.deferred.push_back(chunk);
    return true;
}

bool Runner_HeaderPass(const uint8_t* image, int64_t size) {
    // The image is the loader's own block; loaders patch it in place.
    const std::string path = g_DataFile.path;
    DataFile_Begin(const_cast<uint8_t*>(image), size > 0 ? static_cast<uint64_t>(size) : 0, path.c_str());
    VM_SetStringTable(nullptr, nullptr, 0); // until this file's STRG is read
    if (!image || !DataFile_CheckForm(g_DataFile.view)) return false;
    // No CODE records until this file's CODE chunk says otherwise.
    CodeRecords records;
    records.image = g_DataFile.view.Base();
    records.imageSize = g_DataFile.view.Size();
    Code_SetRecords(records);
    // No extension packages until this file's EXTN chunk says otherwise.
    Extension_Free();

    ChunkWalk walk(g_DataFile.view);
    DataChunk chunk;
    while (walk.Next(chunk)) {
        if (chunk.size == 0) continue;
        const ChunkTableRow* row = ChunkTable_Find(chunk.tag);
        if (row && row->header && !row->header(chunk)) return false;
    }
    return !walk.Failed();
}
