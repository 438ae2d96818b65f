// What a room's load asks of the sequence layer above the world. Sequence fills the hook at
// start-up (Sequence_RegisterHooks); while it is empty a room's sequence list is left unread.
#pragma once

#include <cstdint>

class CRoom;

struct RoomSequenceHooks {
    // Creates a room's sequence data from the room record's sequence list (a file offset).
    void (*loadRoomSequences)(CRoom* room, uint64_t sequenceList);
};
extern RoomSequenceHooks g_RoomSequenceHooks;
