// The remote debugger's log as the drawing built-ins write to it (the debugger link lives in the
// host, which fills the hook at start-up). Nothing is queued while the data file's header turns the
// debugger's log off, or without the host.
#pragma once

#include <cstdint>

struct DrawDebugHooks {
    void (*queueMessage)(int32_t kind, const char* text);
};
extern DrawDebugHooks g_DrawDebugHooks;

// The graphics kind of the debugger's log.
inline constexpr int32_t kDebugLogGraphics = 4;

void Draw_DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
