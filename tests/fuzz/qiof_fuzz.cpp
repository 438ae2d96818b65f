// libFuzzer target: any bytes through the QIOF decoder, plain and bzip2-wrapped. Images above 4
// megapixels are only sized: a 12-byte header can ask for a 1 GB result, which only slows the run.
#include <cstdint>

#include "gfx/image/qiof.h"
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzz_Init();
    int32_t w = 0, h = 0;
    if (QIOF_GetSize(data, size, &w, &h) && int64_t(w) * h > kFuzzMaxPixels) return 0;
    TextureBuffer_Free(QIOF_Decode(data, size, &w, &h));
    return 0;
}
