#include "sequence/sequence_hooks.h"

#include "sequence/sequences.h"
#include "world/room_sequence_hooks.h"

void Sequence_RegisterHooks() {
    g_RoomSequenceHooks.loadRoomSequences = SequenceManager_LoadRoomSequences;
}
