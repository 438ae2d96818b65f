#include "ui/debug_fonts.h"

#include "base/memory_manager.h"

namespace {
DebugFontRecord* g_FontQueue = nullptr;
}

void DebugOverlay_QueueFontGlyphs(uint8_t* data, int32_t dataSize, float pixelSize, int32_t glyphRange) {
    g_FontQueue = new DebugFontRecord{data, dataSize, pixelSize, glyphRange, g_FontQueue};
}

const DebugFontRecord* DebugFontQueue_First() {
    return g_FontQueue;
}

void DebugFontQueue_Free() {
    while (DebugFontRecord* record = g_FontQueue) {
        g_FontQueue = record->next;
        MemMgr_Free(record->data);
        delete record;
    }
}
