#include "runner/load_game.h"

#include <cstdio>
#include <cstring>

#include "runner/console.h"
#include "runtime/memory_manager.h"
#include "world/frame_timing.h"

const char* g_GameProjectName = "";
uint32_t g_GameOptionFlags = 0;
const char* g_GameDisplayName = nullptr;

namespace {
uint8_t* g_FileImage = nullptr;
int64_t g_FileSize = 0;

constexpr int64_t kMaxFormSize = 0xFFFFFFFFll;  // the FORM size field is 32 bits

void FreeImage() {
    if (g_FileImage) MemMgr_Free(g_FileImage);
    g_FileImage = nullptr;
    g_FileSize = 0;
}

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

const uint8_t* Game_FileImage() { return g_FileImage; }
int64_t Game_FileSize() { return g_FileSize; }

bool RunnerLoadGame(const char* path) {
    g_pStartupConsole->Output("RunnerLoadGame: %s\n", path ? path : "(null)");
    FreeImage();
    if (!path || !*path) {
        g_pErrorConsole->Output("No game data file: put data.win beside the program or name one with -game FILE\n");
        return false;
    }
    FILE* file = fopen(path, "rb");
    if (!file) {
        g_pErrorConsole->Output("Unable to find game!!: %s\n", path);
        return false;
    }
    int64_t size = -1;
    if (fseeko(file, 0, SEEK_END) == 0) size = ftello(file);
    if (size < 8 || size - 8 > kMaxFormSize || fseeko(file, 0, SEEK_SET) != 0) {
        fclose(file);
        g_pErrorConsole->Output("Game data file %s is not a FORM file (size %lld)\n", path,
                                static_cast<long long>(size));
        return false;
    }
    uint8_t header[8];
    if (fread(header, 1, sizeof header, file) != sizeof header || memcmp(header, "FORM", 4) != 0 ||
        ReadU32(header + 4) != static_cast<uint64_t>(size - 8)) {
        fclose(file);
        g_pErrorConsole->Output("Game data file %s is not a FORM file of its size (%lld bytes)\n", path,
                                static_cast<long long>(size));
        return false;
    }
    auto* image = static_cast<uint8_t*>(MemMgr_AllocNoClear(static_cast<uint64_t>(size)));
    if (image) memcpy(image, header, sizeof header);
    bool read = image && fread(image + 8, 1, static_cast<size_t>(size - 8), file) == static_cast<size_t>(size - 8);
    fclose(file);
    if (!read) {
        if (image) MemMgr_Free(image);
        g_pErrorConsole->Output("FAILED to load File %s\n", path);
        return false;
    }
    g_FileImage = image;
    g_FileSize = size;
    g_pStartupConsole->Output("Loaded File %s(%lld)\n", path, static_cast<long long>(size));
    return true;
}

// The chunk loaders join these passes as they are built; an empty FORM loads as an empty game.
void Runner_HeaderPass(const uint8_t*, int64_t) {}
bool LoadGameData() {
    g_pStartupConsole->Output("LoadGameData()\n");
    return g_FileImage != nullptr;
}
bool PrepareGame() {
    // The header's game speed joins here with the header; until then a game runs at 60.
    Timing_SetFPS(60);
    return true;
}
