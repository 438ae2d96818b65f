// libFuzzer target: any bytes as a vector sprite record. The first byte chooses the reader (even:
// SWF; odd: vector shapes, of the version in the second byte); the rest is the record, copied
// exactly so that a read past its last byte is a heap overflow. A record the reader takes is drawn,
// with and without anti-aliasing and through the render cache, on the null device.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gfx/display.h"
#include "gfx/sprite.h"
#include "gfx/sprite_draw_flags.h"
#include "gfx/vector_cache.h"
#include "gfx/vector_sprite.h"
#include "image_fuzz.h"
#include "runtime/error_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzz_Init();
    static const bool display = [] {
        setenv("SKARROW_GPU", "null", 1);
        return GR_D3D_Init(nullptr, 16, 16, 0);
    }();
    if (!display || size < 2) return 0;
    const bool swf = (data[0] & 1) == 0;
    const int32_t version = data[1];
    size -= 2;
    const std::unique_ptr<uint8_t[]> record(new uint8_t[size ? size : 1]);
    if (size) memcpy(record.get(), data + 2, size);
    CSprite sprite;
    try {
        const bool loaded = swf ? sprite.LoadSWF(record.get(), size, 1, 2)
                                : sprite.LoadVectorShapes(record.get(), size, 1, 2, version);
        if (!loaded) return 0;
        sprite.type = swf ? SPRITE_TYPE_SWF : SPRITE_TYPE_SVG;
        for (int pass = 0; pass < 3; ++pass) {
            g_SpriteDrawFlags.swfAntiAlias = g_SpriteDrawFlags.svgAntiAlias = pass != 1;
            VectorSpriteCache_SetLimit(pass == 2 ? 1 << 20 : 0);
            for (int32_t frame = 0; frame < std::min(sprite.frameCount, 4); ++frame) {
                if (swf)
                    sprite.DrawSWF(frame, 1, 2, 8, 8, 1.5f, 0.5f, 30, 0xFFFFFF, 1);
                else
                    sprite.DrawSVG(frame, 1, 2, 8, 8, 1.5f, 0.5f, 30, 0xFFFFFF, 1);
            }
        }
    } catch (const RuntimeErrorException&) {
    }
    sprite.Clear();
    VectorSpriteCache_Reset();
    return 0;
}
