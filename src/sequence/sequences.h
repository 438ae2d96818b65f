// Sequences and animation curves: what the runner host asks of them.
//
// LEAST(sequence): there are no sequences yet, so preparing them always succeeds and a room's list of
// sequences is left unread.
#pragma once

#include <cstdint>

class CRoom;

// Prepares the loaded sequences -> 1 on success.
int Sequences_Prepare();
// Creates a room's sequence data from the room record's sequence list (a file offset). Nothing yet.
void SequenceManager_LoadRoomSequences(CRoom* room, uint64_t sequenceList);
