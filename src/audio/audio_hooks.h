// The audio layer's registrations in the layers below it. Called once at start-up by the host (and
// by test fixtures); idempotent.
#pragma once

// The video player's play queue and voice (gfx's g_VideoPlayerHooks).
void Audio_RegisterHooks();
