// Writes the room reader fuzzer's seed corpus: the room entries of the fuzz game's running rooms,
// whole and cut short. Usage: room_save_fuzz_seeds FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "io/buffer.h"
#include "room_save_game.h"
#include "world/room.h"
#include "world/room_table.h"

int main(int argc, char** argv) {
    if (argc != 2 || !RoomFuzzGame_Start()) return 1;
    int written = 0;
    for (int32_t slot = 0; slot < Room_RunningSlotCount(); ++slot) {
        CRoom* room = Room_RunningRoom(slot);
        if (!room) continue;
        Buffer_Standard entry(4096, BUFFER_GROW, 1);
        if (!room->Serialise(&entry)) return 1;
        for (uint32_t size : {entry.usedSize, entry.usedSize / 2, entry.usedSize - 7}) {
            const std::string name = std::string(argv[1]) + "/room" + std::to_string(written++);
            FILE* out = fopen(name.c_str(), "wb");
            if (!out) return 1;
            fwrite(entry.data, 1, size, out);
            fclose(out);
        }
    }
    return written > 0 ? 0 : 1;
}
