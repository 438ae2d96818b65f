#include "draw/draw_debug_log.h"

#include <cstdarg>
#include <cstdio>

#include "base/game_header.h"

DrawDebugHooks g_DrawDebugHooks = {};

void Draw_DebugLog(const char* format, ...) {
    if (!g_DrawDebugHooks.queueMessage || g_GameHeader.debugLogOff != 0) return;
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_DrawDebugHooks.queueMessage(kDebugLogGraphics, text);
}
