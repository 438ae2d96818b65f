// libFuzzer target: any bytes through the DDS header parser and the copy of the data after it.
#include <cstdint>

#include "gfx/image/dds.h"
#include "gfx/image/image_common.h"
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzz_Init();
    int32_t w = 0, h = 0, mips = 0, format = 0;
    uint32_t extra[2];
    DDS_ParseHeader(data, size, &w, &h, &mips, &format, extra);
    TextureBuffer_Free(DDS_CopyData(data, size));
    return 0;
}
