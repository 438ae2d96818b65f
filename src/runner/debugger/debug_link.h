// The remote debugger link. This program never opens its server, so the link is never connected
// and its per-frame poll returns at once.
#pragma once

bool Debug_IsConnected();
// The link's per-frame work.
void Debug_Poll();
