// libFuzzer target: any bytes as a room entry of a saved game. Each input is read into a new room
// (CRoom::Deserialise with its layers, elements and instances) and the room discarded; an input
// that reads as a room is then loaded as the current room of a whole saved game (the running rooms
// replaced, the room entered: pending layers, instances on layers, element run-time parts, the
// collision trees), and the game's own save loaded again after it. A damaged entry must fail with
// a reason, never crash or read outside the buffer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "io/buffer.h"
#include "io/buffer_io.h"
#include "io/buffer_table.h"
#include "room_save_game.h"
#include "runner/save/game_load.h"
#include "runtime/error_report.h"
#include "world/room.h"

namespace {

std::vector<uint8_t> g_Good;
size_t g_RoomsAt = 0;
size_t g_RoomsEnd = 0;

bool LoadBytes(const std::vector<uint8_t>& bytes) {
    const int32_t index = BufferManager_CreateBuffer(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1);
    memcpy(GetIBuffer(index)->data, bytes.data(), bytes.size());
    GameLoad_FromBuffer(index);
    const bool ok = Game_RunPendingLoad();
    FreeBuffer(index);
    return ok;
}

void Put(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    memcpy(&bytes[at], &value, 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        if (!RoomFuzzGame_Start()) __builtin_trap();
        g_Good = RoomFuzzGame_Save(&g_RoomsAt, &g_RoomsEnd);
        return true;
    }();
    (void)ready;
    if (size > 1 << 20) return 0;
    try {
        Buffer_Standard buffer(static_cast<int>(size), BUFFER_FIXED, 1);
        if (size) memcpy(buffer.data, data, size);
        BufferReader reader(&buffer);
        auto* room = new CRoom();
        const bool read = room->Deserialise(reader);
        room->DiscardDormantInstances();
        delete room;
        if (!read) return 0;

        // A saved game of one room slot, this entry its current room.
        std::vector<uint8_t> game(g_Good.begin(), g_Good.begin() + static_cast<long>(g_RoomsAt));
        Put(game, 8, 0);              // the header's current room index
        Put(game, g_RoomsAt - 16, 1); // the slot count
        game.insert(game.end(), data, data + size);
        game.insert(game.end(), g_Good.begin() + static_cast<long>(g_RoomsEnd), g_Good.end());
        LoadBytes(game);
        if (!LoadBytes(g_Good)) __builtin_trap();
    } catch (const RuntimeErrorException&) {
        // A runtime error raised while a loaded value is stored is the script path's.
    }
    return 0;
}
