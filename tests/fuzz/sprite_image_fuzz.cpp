// libFuzzer target: any bytes as an image file a sprite is made from (CSprite::LoadFromImageData:
// GIF, PNG, JPEG, ASTC and DDS by their signatures) on the null device, with the frame count and
// the options taken from the size. Headers above kFuzzMaxPixels are passed over before decoding.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gfx/display.h"
#include "gfx/image/gif.h"
#include "gfx/image/jpeg.h"
#include "gfx/image/png.h"
#include "gfx/sprite.h"
#include "image_fuzz.h"
#include "runtime/error_report.h"

namespace {

// The decoders' own size reads: huge images only cost time here.
bool TooLarge(const uint8_t* data, size_t size) {
    int32_t w = 0, h = 0;
    bool known = false;
    if (size >= 4 && memcmp(data, "\x89PNG", 4) == 0)
        known = PNG_GetSize(data, size, &w, &h);
    else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8)
        known = JPEG_GetSize(data, size, &w, &h);
    else if (size >= 4 && memcmp(data, "GIF8", 4) == 0)
        known = GIF_GetSize(data, size, &w, &h);
    return known && int64_t(w) * h > kFuzzMaxPixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzz_Init();
    static const bool display = [] {
        setenv("SKARROW_GPU", "null", 1);
        return GR_D3D_Init(nullptr, 16, 16, 0);
    }();
    if (!display) return 0;
    CSprite sprite;
    // The synchronous size reads raise a libjpeg fatal error as a runtime error, as the load does.
    try {
        if (TooLarge(data, size)) return 0;
        sprite.LoadFromImageData(data, size, int32_t(size % 5) - 1, 1, (size & 1) != 0, (size & 2) != 0, 0, 0,
                                 (size & 4) != 0);
    } catch (const RuntimeErrorException&) {
    }
    return 0;
}
