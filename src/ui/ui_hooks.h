// The UI layer's registrations in the layers below it. Called once at start-up by the host (and by
// test fixtures); idempotent.
#pragma once

// The debug overlay behind the debug built-ins of draw (draw/debug_overlay_hooks.h): the reference
// table, the view controller, the function holder, the font queue and the input queries.
void UI_RegisterHooks();

// Shut-down: the debug views, references and queued fonts go (before the collector lets the
// game's objects go).
void UI_Free();
