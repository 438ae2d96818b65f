#include "runner/event/perform_event.h"

// The dispatch to the room's instances joins here with the rooms; until then a room has no
// instances to send to.
void PerformEventAll(int, int) {}
