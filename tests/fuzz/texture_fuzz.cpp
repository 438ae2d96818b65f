// libFuzzer target: any bytes as an image a texture is made from (Texture_CreateFromImage), then
// decoded into the texture's device objects on the null device and freed. Scalable or not by the
// size. Headers above kFuzzMaxPixels make the texture but skip the decode.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gfx/display.h"
#include "gfx/texture.h"
#include "image_fuzz.h"
#include "runtime/error_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzz_Init();
    static const bool display = [] {
        setenv("SKARROW_GPU", "null", 1);
        return GR_D3D_Init(nullptr, 16, 16, 0);
    }();
    if (!display) return 0;
    // The texture takes its bytes over: a block of the memory manager, exactly the input's size.
    auto* bytes = static_cast<uint8_t*>(MemMgr_AllocNoClear(size ? size : 1));
    if (size) memcpy(bytes, data, size);
    GRTexture* texture = nullptr;
    try {
        TextureInfo info;
        texture = Texture_CreateFromImage(bytes, size, &info, (size & 1) != 0);
    } catch (const RuntimeErrorException&) {
    }
    if (!texture) {
        MemMgr_Free(bytes);
        return 0;
    }
    if (int64_t(texture->width) * texture->height <= kFuzzMaxPixels) {
        try {
            GR_Texture_Prefetch(texture);
        } catch (const RuntimeErrorException&) {
        }
    }
    GR_Texture_Free(texture);
    return 0;
}
