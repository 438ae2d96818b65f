// The global variables' section of a saved game. Little-endian, through the buffer's typed writes:
//   s32 the game's global-variable count (the format marker)
//   s32 n, then n x s32: the global-variable flags (0 or 1)
//   s32 m, then m x {s32 variable id; value record}: every variable of the global object
#pragma once

class IBuffer;

// Writes the section. Before a global is written, an unset global named like a function becomes a
// method on that function (what reading it gives), so it is saved, and left, as that method. False
// when a write failed (the section is then incomplete).
bool Variable_Global_Serialise(IBuffer* buffer);

// Reads the section back. A marker other than the game's global-variable count reports "Save game
// format has changed" and loads nothing. The whole section is read and checked before anything is
// replaced: a damaged section (impossible counts, a flag other than 0 or 1, a negative id, a
// damaged value, a short buffer) reports "Save game is damaged: %s" and leaves every global and
// flag as it was. Then the flags are replaced and each global stored as Variable_Global_Set does;
// structs, methods and accessors have no content in a value record: they never replace the
// global's current object, and with restoreMethods a global that holds none becomes what reading
// it gives (a method when its name is a function's, else undefined). A variable count other than
// the global object's is reported ("Save game format has changed") once everything is loaded.
// False without a global object (or one made with no slots) and when nothing was loaded.
bool Variable_Global_Deserialise(IBuffer* buffer, bool restoreMethods);
