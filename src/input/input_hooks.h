// The input layer's registrations in the layers below it. Called once at start-up by the host (and
// by test fixtures); idempotent.
#pragma once

// The input rows of the built-in variables (mouse_x .. keyboard_string; their writes wait for the
// input built-ins) and the error reporter's clearing of the input state.
void Input_RegisterHooks();
