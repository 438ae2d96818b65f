#include "runner/game_change.h"

// LEAST(runner): the shared runner block's game switch joins here; until then no game asks for one.
bool GameChange_TakePending(char** dataFile, char** exitFile, char** savePrePend) {
    *dataFile = *exitFile = *savePrePend = nullptr;
    return false;
}

bool GameChange_IsPending() {
    return false;
}
