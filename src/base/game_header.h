// The game's header from the GEN8 chunk, read by every layer (filled by the host's GEN8 loader).
//
// GEN8 (offsets from the chunk data; the format version is byte 1):
//   0 u8 debug-log-off   1 u8 version   8 configuration name   12 last instance id
//   16 second id counter   20 game id and four stored words   40 project name
//   below 8: 44 room order (count n, n room indices)
//   8 and above: 60 window width   64 height   68 option flags   72 stored   76 16-byte GUID
//     92 stored; 10+: 100 display name; 11+: 104 u64 stored; 12+: 112 u64 second option word;
//     13+: 120 stored; 14+: 124 stored, 128 room order, 172 + 4n game speed (f32)
//   room order count at 44 (below 8), 100 (8, 9), 104 (10), 112 (11), 120 (12), 124 (13), 128 (14+)
#pragma once

#include <cstdint>
#include <vector>

// GEN8 option flag bits the runner reads.
constexpr uint32_t GEN8_FULL_SCREEN = 0x1;
constexpr uint32_t GEN8_KEEP_ASPECT = 0x10;
constexpr uint32_t GEN8_SHOW_CURSOR = 0x20;
constexpr uint32_t GEN8_RESIZABLE = 0x40;
constexpr uint32_t GEN8_NO_EXTERNAL_CALLS = 0x1000;
constexpr uint32_t GEN8_ROAMING_SAVES = 0x2000;
constexpr uint32_t GEN8_BORDERLESS = 0x4000;
constexpr uint32_t GEN8_EXTENSION_FLAG = 0x10000;
constexpr uint32_t GEN8_STORED_FLAG = 0x20000;

struct GameHeader {
    bool loaded = false; // GEN8_Load ran
    uint8_t debugLogOff = 1;
    uint8_t version = 0;
    const char* configName = "Default";
    const char* projectName = "";
    const char* displayName = "Made with Torvex";
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;
    uint32_t gameId[5] = {}; // game id and the four words stored with it
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    uint32_t optionFlags = 0;
    uint32_t word72 = 0;
    uint8_t guid[16] = {};
    uint32_t word92 = 0;
    uint64_t word104 = 0;
    uint64_t optionFlags2 = ~0ull; // all bits set below version 12
    uint32_t word120 = 0;
    uint32_t word124 = 0;
    std::vector<int32_t> roomOrder; // for the room table
    float gameSpeed = 0.0f;         // frames per second; version 14 and above
    bool gameSpeedFromHeader = false;
};

extern GameHeader g_GameHeader;
