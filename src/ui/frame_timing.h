// The debug overlay's frame-timing sections: named, coloured spans of one frame that the overlay
// draws as a bar. At most 1024 are kept per frame; further ones are dropped.
//
// Until the overlay draws them, the sections are only recorded: FrameTiming_Clear starts a new
// record and FrameTiming_SectionName reads it back in the order the sections were opened.
#pragma once

#include <cstdint>

constexpr int FRAME_TIMING_MAX_SECTIONS = 1024;

// Opens a section (colour 0xAARRGGBB). Sections nest; each Begin is closed by one End.
void FrameTiming_Begin(uint32_t colour, const char* name);
void FrameTiming_End();

void FrameTiming_Clear();
int FrameTiming_SectionCount();
// The name of the i-th section opened since the last clear; null outside 0 .. count - 1.
const char* FrameTiming_SectionName(int index);
// The depth of sections open now (0 between frames).
int FrameTiming_OpenDepth();
