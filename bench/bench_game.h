// What the benchmarks of written games share: quiet consoles, a data file in a temporary folder,
// and a written game loaded with a compiled code table and started in-process.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/console.h"
#include "datafile/datafile_writer.h"
#include "runner/load_game.h"
#include "runner/room_change.h"
#include "runtime/functions/compiled_binding.h"
#include "runtime/txl/txl.h"

// Sends the error, debug and start-up consoles nowhere.
inline void QuietConsoles() {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
}

// Writes the bytes as "data.win" in a new temporary folder -> the file's path.
inline std::string WriteTempDataFile(const std::vector<uint8_t>& bytes) {
    char folder[] = "/tmp/skarrow_bench_XXXXXX";
    std::string file = std::string(mkdtemp(folder)) + "/data.win";
    FILE* out = fopen(file.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    return file;
}

// Removes a file of WriteTempDataFile with its folder.
inline void RemoveTempDataFile(const std::string& file) {
    unlink(file.c_str());
    rmdir(file.substr(0, file.rfind('/')).c_str());
}

// Writes the game, loads it with the rows as its compiled code and starts it; `beforeStart`, when
// given, runs between the preparation and the game start. The file goes again. -> false on failure.
inline bool StartWrittenGame(const datafile::DataFileWriter& w, const CompiledFunctionEntry* rows,
                             size_t count, void (*beforeStart)() = nullptr) {
    const std::string file = WriteTempDataFile(w.Build());
    Runner_SetCompiledCode(txl::MakeDescriptor(rows, static_cast<int32_t>(count)));
    bool ok = RunnerLoadGame(file.c_str()) && Runner_HeaderPass(Game_FileImage(), Game_FileSize()) &&
              LoadGameData() && PrepareGame();
    if (ok && beforeStart) beforeStart();
    ok = ok && Runner_GameStart(false);
    RemoveTempDataFile(file);
    return ok;
}
