// Event dispatch to the instances of the current room.
#pragma once

// Sends event (type, subtype) to every active instance of the current room.
void PerformEventAll(int type, int subtype);
