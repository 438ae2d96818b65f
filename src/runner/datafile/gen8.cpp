#include <cinttypes>
#include <cstring>

#include "base/console.h"
#include "base/data_file.h"
#include "draw/app_surface_state.h"
#include "draw/gui_pass.h"
#include "runner/datafile/game_header.h"
#include "runner/functions/function_groups.h"
#include "runner/load_game.h"
#include "runner/options.h"
#include "world/frame_timing.h"
#include "world/room.h"

const char* g_GameProjectName = "";
uint32_t g_GameOptionFlags = 0;
const char* g_GameDisplayName = nullptr;

namespace {

uint32_t RoomOrderAt(uint8_t version) {
    if (version < 8) return 44;
    if (version < 10) return 100;
    if (version == 10) return 104;
    if (version == 11) return 112;
    if (version == 12) return 120;
    if (version == 13) return 124;
    return 128;
}

// Checks that the chunk holds every field its version reads -> the room count.
bool CheckSize(const DataChunk& chunk, uint8_t version, uint32_t* roomCount) {
    const FileView& v = g_DataFile.view;
    // Every field before the room order lies below its count.
    const uint64_t at = RoomOrderAt(version);
    uint64_t needed = at + 4;
    if (chunk.size < needed)
        return DataFile_Error("GEN8 of version %u at offset %" PRIu64
                              " holds %u bytes, too few for its fields",
                              version, chunk.header, chunk.size);
    *roomCount = v.U32(chunk.offset + at);
    needed = at + 4 + 4ull * *roomCount;
    if (version >= 14) needed += 44; // 40 unused bytes and the game speed
    if (chunk.size < needed)
        return DataFile_Error("GEN8 at offset %" PRIu64
                              " lists %u rooms in its room order but holds only %u bytes",
                              chunk.header, *roomCount, chunk.size);
    return true;
}

bool ReadText(const DataChunk& chunk, uint32_t at, const char* what, const char** out, const char* fallback) {
    const char* text = nullptr;
    if (!DataFile_ReadText(chunk.offset + at, what, &text)) return false;
    *out = text ? text : fallback;
    return true;
}

void ReadWindow(const DataChunk& chunk, GameHeader& h) {
    const FileView& v = g_DataFile.view;
    h.windowWidth = v.I32(chunk.offset + 60);
    h.windowHeight = v.I32(chunk.offset + 64);
    h.optionFlags = v.U32(chunk.offset + 68);
    // The application surface is made at the game's window size.
    g_AppSurfaceState.width = h.windowWidth;
    g_AppSurfaceState.height = h.windowHeight;
    if (g_Windowed) h.optionFlags &= ~GEN8_FULL_SCREEN;
}

} // namespace

bool GEN8_Header(const DataChunk& chunk) {
    g_pStartupConsole->Output("Get Header Information\n");
    const FileView& v = g_DataFile.view;
    if (chunk.size < 2)
        return DataFile_Error("GEN8 at offset %" PRIu64 " is too short for its version", chunk.header);
    const uint8_t version = v.U8(chunk.offset + 1);
    uint32_t roomCount;
    if (!CheckSize(chunk, version, &roomCount)) return false;

    GameHeader& h = g_GameHeader;
    g_DataFile.gen8 = chunk.offset;
    g_DataFile.gen8Size = chunk.size;
    g_DataFile.version = version;
    g_DataFile.newFormat = version >= 15;
    h.version = version;
    h.debugLogOff = v.U8(chunk.offset);
    if (!ReadText(chunk, 8, "the configuration name", &h.configName, "Default")) return false;
    if (!ReadText(chunk, 40, "the project name", &h.projectName, "")) return false;
    for (int i = 0; i < 5; ++i) h.gameId[i] = v.U32(chunk.offset + 20 + 4 * i);
    // A new run's application surface and GUI transform.
    g_AppSurfaceState = AppSurfaceState{};
    GUI_Reset();
    if (version >= 8) ReadWindow(chunk, h);
    const char* display = nullptr; // none below version 10
    if (version >= 10 && !DataFile_ReadText(chunk.offset + 100, "the display name", &display)) return false;
    h.displayName = display ? display : "Made with Torvex";
    g_GameDisplayName = display;
    if (version >= 11) h.word104 = v.U64(chunk.offset + 104);
    h.optionFlags2 = version >= 12 ? v.U64(chunk.offset + 112) : ~0ull;
    if (version >= 13) h.word120 = v.U32(chunk.offset + 120);
    if (version >= 14) h.word124 = v.U32(chunk.offset + 124);
    g_GameProjectName = h.projectName;
    g_GameOptionFlags = h.optionFlags;

    g_pStartupConsole->Output("InitTXLFunctions\n");
    InitTXLFunctions();
    return true;
}

bool GEN8_Load(const DataChunk& chunk) {
    const FileView& v = g_DataFile.view;
    if (chunk.size < 2)
        return DataFile_Error("GEN8 at offset %" PRIu64 " is too short for its version", chunk.header);
    const uint8_t version = v.U8(chunk.offset + 1);
    uint32_t roomCount;
    if (!CheckSize(chunk, version, &roomCount)) return false;

    GameHeader& h = g_GameHeader;
    g_DataFile.gen8 = chunk.offset;
    g_DataFile.gen8Size = chunk.size;
    g_DataFile.version = version;
    g_DataFile.newFormat = version >= 15;
    h.version = version;
    for (int i = 0; i < 5; ++i) h.gameId[i] = v.U32(chunk.offset + 20 + 4 * i);
    h.lastInstanceId = v.I32(chunk.offset + 12);
    h.lastTileId = v.I32(chunk.offset + 16);
    Room_SetLastInstanceId(h.lastInstanceId);
    Room_SetLastTileId(h.lastTileId);
    if (version >= 8) {
        ReadWindow(chunk, h);
        h.word72 = v.U32(chunk.offset + 72);
        memcpy(h.guid, v.Base() + chunk.offset + 76, 16);
        h.word92 = v.U32(chunk.offset + 92);
    }
    const uint64_t order = chunk.offset + RoomOrderAt(version) + 4;
    h.roomOrder.resize(roomCount);
    for (uint32_t i = 0; i < roomCount; ++i) h.roomOrder[i] = v.I32(order + 4ull * i);
    h.loaded = true;
    if (version >= 14) {
        h.gameSpeed = v.F32(order + 4ull * roomCount + 40);
        h.gameSpeedFromHeader = true;
        Timing_SetFPS(h.gameSpeed);
    }
    g_GameOptionFlags = h.optionFlags;
    return true;
}
