// What the loader tests share: console capture, data files written to a temporary folder, the
// whole load (read, header pass, dispatch) and a clean runner state for each test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/data_file.h"
#include "datafile/datafile_writer.h"
#include "draw/effects/effects_manager.h"
#include "gfx/render_state.h"
#include "runner/load_game.h"
#include "runner/options.h"
#include "runtime/builtin_variables.h"
#include "runtime/code_entry.h"
#include "runtime/functions/compiled_binding.h"
#include "runtime/functions/function_registry.h"
#include "runtime/global_object.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/scripts/script.h"
#include "runtime/variable_names.h"

// Collects every console line printed while it lives; the start-up console prints while it lives.
struct ConsoleCapture {
    static inline std::string* sink = nullptr;
    std::string text;
    TConsole startup{1};
    tagIConsole* savedStartup;
    ConsoleCapture() : savedStartup(g_pStartupConsole) {
        sink = &text;
        Console_SetOutputHook([](const char* line) { *sink += line; });
        g_pStartupConsole = &startup;
    }
    ~ConsoleCapture() {
        g_pStartupConsole = savedStartup;
        Console_SetOutputHook(nullptr);
        sink = nullptr;
    }
    bool Has(const std::string& part) const { return text.find(part) != std::string::npos; }
};

// A temporary folder for data files, removed with its files at the end of the test.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/skarrow_loader_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() {
        for (const std::string& f : files_) unlink(f.c_str());
        rmdir(path_.c_str());
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string file = path_ + "/" + name;
        FILE* out = fopen(file.c_str(), "wb");
        if (out) {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        files_.push_back(file);
        return file;
    }
    std::string WriteText(const std::string& name, const std::string& text) {
        return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::vector<std::string> files_;
};

// Every global of the loader back to its start state.
inline void ResetLoaderState() {
    Runner_SetCompiledCode(nullptr);
    Function_Free();
    BuiltinVariable_Clear();
    Code_FreeTable();
    Code_SetRecords({});
    Code_SetCompiledFunctions(nullptr, 0);
    Code_Variable_Init(0, 0, 0);
    // A load starts from no global object and no struct prototype, as in a fresh process.
    GlobalObject_Forget();
    Struct_ForgetSharedPrototype();
    JS_ForgetPrototypes();
    RenderStateManager::Shutdown(); // no GPU state saved by an earlier game
    g_EffectsManager.Reset();       // no effect types or game-start state of an earlier game
    g_CompiledMode = true;
    DataFile_ClearError();
}

// The whole load of a file: read, header pass, dispatch.
inline bool LoadFile(const std::string& path) {
    return RunnerLoadGame(path.c_str()) && Runner_HeaderPass(Game_FileImage(), Game_FileSize()) &&
           LoadGameData();
}

// Finds a chunk in written bytes -> the file offset of its data (0 when missing).
inline uint32_t ChunkData(const std::vector<uint8_t>& bytes, const char* tag, uint32_t* size = nullptr) {
    uint32_t at = 8;
    while (at + 8 <= bytes.size()) {
        uint32_t length;
        memcpy(&length, &bytes[at + 4], 4);
        if (memcmp(&bytes[at], tag, 4) == 0) {
            if (size) *size = length;
            return at + 8;
        }
        at += 8 + length;
    }
    return 0;
}

inline uint32_t Word(const std::vector<uint8_t>& bytes, uint32_t at) {
    uint32_t v;
    memcpy(&v, &bytes[at], 4);
    return v;
}
inline void SetWord(std::vector<uint8_t>& bytes, uint32_t at, uint32_t v) {
    memcpy(&bytes[at], &v, 4);
}
// Appends a chunk and fixes the FORM size.
inline void AppendChunk(std::vector<uint8_t>& bytes, const char* tag, const std::vector<uint8_t>& data) {
    bytes.insert(bytes.end(), tag, tag + 4);
    const uint32_t size = static_cast<uint32_t>(data.size());
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&size),
                 reinterpret_cast<const uint8_t*>(&size) + 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    SetWord(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
}
