// The program's built-in image table: its layout, the images' sizes and kinds, the address test and
// the textures made from its entries.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "datafile/qiof_encoder.h"
#include "gfx/builtin_images.h"
#include "gfx/image/png.h"
#include "gfx/texture.h"
#include "image_fixtures.h"

using fixtures::Bytes;

namespace {

uint32_t Word(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

TEST(BuiltinImages, TableLayoutAndImages) {
    BuiltinImages_Init(g_BuiltinImageTable);
    ASSERT_EQ(BuiltinImages_Count(), 17);
    uint32_t next = 4 + 8 * 17;
    std::set<std::string> shapes;
    for (int32_t n = 0; n < 17; ++n) {
        SCOPED_TRACE(n);
        uint32_t size = 0;
        const uint8_t* image = BuiltinImages_Get(n, &size);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image, g_BuiltinImageTable + next); // back to back after the directory
        next += size;
        if (n == 16) {
            int32_t w = 0, h = 0;
            uint32_t* pixels = PNG_Decode(image, size, false, &w, &h);
            ASSERT_NE(pixels, nullptr);
            EXPECT_EQ(w, 64);
            EXPECT_EQ(h, 64);
            TextureBuffer_Free(pixels);
            continue;
        }
        const uint32_t w = n == 15 ? 256 : 64, h = n == 15 ? 128 : 64;
        EXPECT_EQ(memcmp(image, "RAW ", 4), 0);
        EXPECT_EQ(Word(image + 4), w);
        EXPECT_EQ(Word(image + 8), h);
        EXPECT_EQ(Word(image + 12), 0u); // 32-bit texels
        EXPECT_EQ(size, 16 + w * h * 4);
        if (n >= 1 && n <= 14)
            shapes.insert(std::string(reinterpret_cast<const char*>(image) + 16, size - 16));
    }
    EXPECT_EQ(shapes.size(), 14u); // fourteen different particle shapes
    EXPECT_EQ(next, g_BuiltinImageTableSize);
    EXPECT_EQ(BuiltinImages_Get(17, nullptr), nullptr);
    EXPECT_EQ(BuiltinImages_Get(-1, nullptr), nullptr);

    EXPECT_TRUE(BuiltinImages_Contains(g_BuiltinImageTable));
    EXPECT_TRUE(BuiltinImages_Contains(g_BuiltinImageTable + g_BuiltinImageTableSize - 1));
    EXPECT_FALSE(BuiltinImages_Contains(g_BuiltinImageTable + g_BuiltinImageTableSize));
    const Bytes elsewhere(4);
    EXPECT_FALSE(BuiltinImages_Contains(elsewhere.data()));
}

TEST(BuiltinImages, TexturesOfEntries) {
    BuiltinImages_Init(g_BuiltinImageTable);
    for (int32_t n : {1, 15, 16}) {
        SCOPED_TRACE(n);
        GRTexture* texture = EmbeddedTexture_Create(n);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width, n == 15 ? 256 : 64);
        EXPECT_EQ(texture->height, n == 15 ? 128 : 64);
        EXPECT_TRUE(BuiltinImages_Contains(texture->source));
        EXPECT_EQ(texture->flags & kTexNotScalable, 0u);
        GR_Texture_Free(texture);
    }
    EXPECT_EQ(EmbeddedTexture_Create(17), nullptr);
}

} // namespace
