#include "ui/frame_timing.h"

namespace {
struct Section {
    const char* name; // the callers pass texts that live for the process
    uint32_t colour;
};
Section g_Sections[FRAME_TIMING_MAX_SECTIONS];
int g_Count = 0;
int g_Depth = 0;
} // namespace

void FrameTiming_Begin(uint32_t colour, const char* name) {
    ++g_Depth;
    if (g_Count < FRAME_TIMING_MAX_SECTIONS) g_Sections[g_Count++] = {name, colour};
}

void FrameTiming_End() {
    if (g_Depth > 0) --g_Depth;
}

void FrameTiming_Clear() {
    g_Count = 0;
    g_Depth = 0;
}

int FrameTiming_SectionCount() {
    return g_Count;
}

const char* FrameTiming_SectionName(int index) {
    return index >= 0 && index < g_Count ? g_Sections[index].name : nullptr;
}

int FrameTiming_OpenDepth() {
    return g_Depth;
}
