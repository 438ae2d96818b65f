#include "audio/audio.h"

// The audio library joins here when it is built; until then there is nothing to shut down or
// advance.
void Audio_Quit() {}
void Audio_Tick() {}
