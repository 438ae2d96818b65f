// The debug-output built-ins of the "Misc.." group: the script's debugging voice (printed messages),
// the switches of the debug overlay, and debug_event's named commands.
#pragma once

#include <cstdint>

#include "runtime/value.h"

// show_debug_message (-1), show_debug_message_ext (2), show_debug_overlay (-1),
// is_debug_overlay_open (0), show_debug_log (1), debug_event (-1), in this order.
void DebugMessageFunctions_Register();

// The value's text (a string's own text, else its text form) on the debug console, a text of more
// than 1024 bytes in pieces of 1023; then, unless the header switches the remote debugger off,
// queued for the debugger as a message of kind 1.
void DebugMessage_Print(const RValue* value);

// Flags debug_event sets for subsystems still to come, which take them over as they land.
struct DebugEventFlags {
    bool vmBadRefsIgnore = false;   // LEAST(runtime): the byte-code machine ignores bad references
    bool allowTearing = false;      // LEAST(gfx): the swap chain may tear (re-created on a change)
    bool presentRestart = false;    // LEAST(gfx): present with the restart flag
    bool presentDoNotWait = false;  // LEAST(gfx): present with the do-not-wait flag
    bool swapChainRecreate = false; // LEAST(gfx): set when allowTearing changed
};
extern DebugEventFlags g_DebugEventFlags;
