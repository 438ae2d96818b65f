// The time-source built-ins, call_later, call_cancel, time_bpm_to_seconds and time_seconds_to_bpm.
//
// A source argument is read as a time-source reference (a plain number serves as the id); results
// that are sources are time-source references whose index is -1 on failure. A source that the
// registry does not hold prints "Error: Index %d does not correspond to an existing time source\n"
// on the debug console. The getters read configurable sources (time_source_get_state also the
// game root) and give undefined for a root, a missing source, or where they would give -1.
#pragma once

// Registers them (the "Time.." group).
void TimeSourceFunctions_Register();
