// libFuzzer target: any bytes through the GIF decoder (with the transparent fill for odd sizes) and
// its header-only read. Screens above 4 megapixels are only sized (see image_fuzz.h).
#include <cstdint>

#include "gfx/image/gif.h"
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzz_Init();
    int32_t w = 0, h = 0;
    if (GIF_GetSize(data, size, &w, &h) && int64_t(w) * h > kFuzzMaxPixels) return 0;
    TextureBuffer_Free(ReadGIF(data, size, &w, &h, size % 2 == 1));
    return 0;
}
