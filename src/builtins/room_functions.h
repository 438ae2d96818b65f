// The room-table built-ins: room_add, room_duplicate, room_assign, room_instance_add,
// room_instance_clear, room_next and room_previous.
//
// LEAST(builtins) until the room built-ins land: a room argument is read as an integer (a number or a
// reference's index) without the strict reference check.
#pragma once

// Registers them (the "Game.." group of the built-in registry).
void RoomFunctions_Register();
