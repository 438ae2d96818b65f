// The window built-ins of the "Misc.." group: the native handles of the game's window and graphics
// device (for extensions that attach to them) and window_post_message.
#pragma once

// window_handle (0), window_device (0), window_post_message (1), in this order.
void WindowFunctions_Register();
