#include "sequence/sequences.h"

int Sequences_Prepare() {
    return 1;
}
void SequenceManager_LoadRoomSequences(CRoom*, uint64_t) {}
