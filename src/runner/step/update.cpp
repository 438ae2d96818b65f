#include "runner/step/update.h"

// The event stages join here with the rooms and instances; until then a step has nothing to move.
void Runner_Update() {}
