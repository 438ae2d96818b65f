// libFuzzer target: any bytes through the PNG decoder (halved by a global scale of 1, 2 or 4 chosen
// by the size) and its header-only read.
#include <cstdint>

#include "gfx/image/png.h"
#include "gfx/texture_global_scale.h"
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzz_Init();
    TextureGlobalScale_Set(1 << (size % 3));
    int32_t w = 0, h = 0;
    TextureBuffer_Free(PNG_Decode(data, size, true, &w, &h));
    PNG_GetSize(data, size, &w, &h);
    return 0;
}
