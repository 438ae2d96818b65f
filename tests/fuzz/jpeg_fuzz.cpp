// libFuzzer target: any bytes through the JPEG decoder as a background job (libjpeg's fatal errors
// become console lines) and, for one input in sixteen, the synchronous header read, whose fatal
// errors are raised as runtime errors on the main thread after everything is released.
#include <cstdint>
#include <thread>

#include "base/job_manager.h"
#include "gfx/image/jpeg.h"
#include "image_fuzz.h"
#include "runtime/error_report.h"

namespace {
void OnDecoded(void* pixels, int32_t, int32_t, void*) {
    TextureBuffer_Free(pixels);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzz_Init();
    JobManager_Create();
    // The decode runs on a pool thread; the input's bytes live until it has.
    if (JPEG_DecodeAsync(data, size, OnDecoded, nullptr, -1, 0)) {
        while (g_pJobManager->PendingJobs() > 0) std::this_thread::yield();
    }
    if (size % 16 == 0) {
        int32_t w = 0, h = 0;
        try {
            JPEG_GetSize(data, size, &w, &h);
        } catch (const RuntimeErrorException&) {
        }
    }
    return 0;
}
