// What the image decoders' fuzz targets share: the consoles kept quiet and the memory manager
// started once. Any bytes must give pixels or a failure, never a read or write outside a buffer.
#pragma once

#include <cstdint>

#include "base/console.h"
#include "base/memory_manager.h"

// Headers may ask for results of up to 16384 x 16384 texels; the targets that allocate the whole
// result before reading the data only size images above this many texels, to keep the runs fast.
constexpr int64_t kFuzzMaxPixels = 4 << 20;

inline void ImageFuzz_Init() {
    static const bool ready = [] {
        static DummyConsole quiet;
        g_pDebugConsole = &quiet;
        g_pErrorConsole = &quiet;
        g_pStartupConsole = &quiet;
        MemoryManager_Init();
        return true;
    }();
    (void)ready;
}
