// The room-table built-ins: room_add, room_duplicate, room_assign, room_instance_add,
// room_instance_clear, room_next and room_previous.
//
// LEAST(builtins) until the room built-ins land: a room argument is read as an integer (a number or a
// reference's index) without the strict reference check.
#pragma once

#include <cstdint>

// Registers them (the "Game.." group of the built-in registry), and provides the setter of the
// built-in variable room.
void RoomFunctions_Register();

// Requests a room change for the end of the frame (the transition kind is not used). Refused with
// a line on the debug console while the game is ending; an index that names no room raises
// "Unexisting room number: <index>" (leaving no request for it) and, when the error does not
// unwind, aborts the game.
void RoomGoto(int32_t room, int32_t transitionKind);
