#include "input/io.h"

// The keyboard, mouse and recording state join here when the input devices are built; until then
// there is nothing to clear or close.
void IO_Clear() {}
void IO_EndRun() {}
