#include "runner/debugger/debug_link.h"

bool Debug_IsConnected() { return false; }
void Debug_Poll() {}
