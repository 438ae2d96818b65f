// Texture objects on the devices: sizes by feature level, the surface copy's edge repeat, reading
// and writing rectangles and depth, mip chains, multisampled targets, the stage and target-stack
// safety checks and freeing a surface that is still a target. Pixel cases run on offscreen OpenGL
// (skipped where it cannot start), the rest on the null device.
#include "gfx_fixture.h"

#include <algorithm>

#include "base/half_float.h"
#include "gfx/matrix_set.h"
#include "runtime/error_report.h"

namespace gfx_test {
namespace {

class TextureTest : public GfxTest {
protected:
    GRTexture* Keep(GRTexture* t) {
        if (t) textures.push_back(t);
        return t;
    }
    GRTexture* Target(int w, int h, int32_t format = TEXFMT_RGBA8) {
        return Keep(GR_Texture_Create(w, h, 0, kTexCreateRenderTarget, format));
    }
    std::vector<uint8_t> Read(GRTexture* t, int x, int y, int w, int h) {
        uint8_t* block = GR_Texture_ReadRect(t, x, y, w, h);
        std::vector<uint8_t> bytes;
        if (block) bytes.assign(block, block + size_t(w) * h * Texture_BytesPerPixel(t->format));
        MemMgr_Free(block);
        return bytes;
    }
    void Forget(GRTexture* t) { textures.erase(std::find(textures.begin(), textures.end(), t)); }
};

class TextureNullTest : public TextureTest {
protected:
    void SetUp() override { StartDisplay("null"); }
};

class TextureGlTest : public TextureTest {
protected:
    void SetUp() override { StartDisplay("gl"); }
};

TEST_F(TextureNullTest, FeatureLevelLimitsTexturesButNotTargets) {
    GR_D3D_Device->OverrideFeatureLevel(gpu::FeatureLevel::Level_10_0);
    GR_UpdateMaxTextureSize();
    EXPECT_EQ(GR_MaxTextureSize(), 8192);
    GRTexture* texture = Keep(GR_Texture_Create(9000, 10, 0, 0, TEXFMT_RGBA8));
    GRTexture* target = Target(9000, 10);
    GRTexture* depth = Keep(GR_Texture_Create(9000, 10, 0, kTexCreateDepth, TEXFMT_DEPTH));
    EXPECT_EQ(texture->width, 8192);
    EXPECT_EQ(texture->height, 10);
    EXPECT_EQ(target->width, 9000);
    EXPECT_EQ(depth->width, 9000);
    EXPECT_TRUE(depth->flags & kTexDepth);
    EXPECT_FALSE(GR_Texture_WriteDepth(std::vector<float>(90000).data(), depth)); // below 10_1
    GR_D3D_Device->OverrideFeatureLevel(gpu::FeatureLevel::Level_9_3);
    GR_UpdateMaxTextureSize();
    EXPECT_EQ(GR_MaxTextureSize(), 4096);
    GR_D3D_Device->OverrideFeatureLevel(gpu::FeatureLevel::Level_11_0);
    GR_UpdateMaxTextureSize();
    EXPECT_EQ(GR_MaxTextureSize(), 16384);
}

TEST_F(TextureNullTest, SizesThatDoNotMakeATexture) {
    GRTexture* empty = Keep(GR_Texture_Create(-5, 10, 0, 0, TEXFMT_RGBA8));
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(empty->pixels, nullptr);
    GRTexture* t = Keep(GR_Texture_Create(4, 4, 0, 0, TEXFMT_RGBA8));
    EXPECT_EQ(GR_Texture_ReadRect(t, 0, 0, -1, 4), nullptr);
    EXPECT_EQ(GR_Texture_ReadRect(t, 4, 0, 2, 2), nullptr);
    EXPECT_EQ(GR_Texture_ReadRect(t, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX), nullptr);
    EXPECT_EQ(GR_Texture_CreateFromPixels(std::vector<uint8_t>(4).data(), 4, 4, 4, nullptr, TEXFMT_RGBA8, 0),
              nullptr); // 4 bytes for 16 texels
    // Pixel memory whose size does not fit 64 bits.
    EXPECT_EQ(GR_Texture_Create(INT32_MAX, INT32_MAX, 0, 0, TEXFMT_RGBA32F), nullptr);
    GRTexture* wide = Keep(GR_Texture_Create(2, 2, 0, 0, TEXFMT_RGBA32F));
    EXPECT_EQ(GR_Texture_ReadRect(wide, 0, 0, INT32_MAX, INT32_MAX), nullptr);
}

TEST_F(TextureNullTest, CopySurfaceRepeatsTheLastColumnAndRowOnce) {
    GRTexture* t = Keep(GR_Texture_Create(10, 10, 0, 0, TEXFMT_RGBA8));
    memset(t->pixels, 0xEE, 10 * 10 * 4);
    std::vector<uint32_t> image(64);
    for (int i = 0; i < 64; ++i) image[i] = uint32_t(i + 1);
    ASSERT_EQ(Graphics::CopySurface(t, 8, 8, image.data(), 256, TEXFMT_RGBA8), 1);
    auto at = [&](int x, int y) {
        uint32_t v;
        memcpy(&v, t->pixels + (y * 10 + x) * 4, 4);
        return v;
    };
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const int sx = std::min(x, 7), sy = std::min(y, 7);
            const uint32_t expected = x == 9 || y == 9 ? 0xEEEEEEEE : image[sy * 8 + sx];
            EXPECT_EQ(at(x, y), expected) << x << "," << y;
        }
    }
    Console().clear();
    EXPECT_EQ(Graphics::CopySurface(t, 8, 8, image.data(), 255, TEXFMT_RGBA8), 0);
    EXPECT_NE(Console().find("Graphics::CopySurface - source buffer does not have enough data for specified "
                             "width/height\n"),
              std::string::npos);
    EXPECT_EQ(Graphics::CopySurface(t, 8, 8, image.data(), 256, TEXFMT_R32F), 0);
    EXPECT_NE(Console().find(
                  "Graphics::CopySurface - source buffer does not match format of destination texture\n"),
              std::string::npos);
}

TEST_F(TextureNullTest, MipChainsCountHalvingsAndAverageRoundingDown) {
    std::vector<uint32_t> texels(256 * 64, 0xFF000000);
    GRTexture* t = Keep(GR_Texture_CreateFromPixels(texels.data(), uint32_t(texels.size() * 4), 256, 64,
                                                    nullptr, TEXFMT_RGBA8, kTexCreateMips));
    GR_Texture_EnsureGPU(t, true, 1, nullptr, 0, 0);
    ASSERT_NE(t->d3d, nullptr);
    EXPECT_EQ(t->d3d->desc.mipLevels, 9u);
    EXPECT_TRUE(t->flags & kTexHasMips);
    GR_Texture_EnsureGPU(t, true, 0, nullptr, 0, 0); // mips off: made again without
    EXPECT_EQ(t->d3d->desc.mipLevels, 1u);
    EXPECT_FALSE(t->flags & kTexHasMips);
    t->mipLimit = 2;
    GR_Texture_EnsureGPU(t, true, 2, nullptr, 0, 0); // marked textures only: this one is marked
    EXPECT_EQ(t->d3d->desc.mipLevels, 3u);

    // Level 1 of a 2 x 3 image: one texel from the top 2 x 2 block, the odd row dropped.
    const uint32_t small[6] = {0x00000000, 0x01010101, 0x01010101, 0x01010101, 0xFFFFFFFF, 0xFFFFFFFF};
    GRTexture* s = Keep(GR_Texture_CreateFromPixels(small, sizeof small, 2, 3, nullptr, TEXFMT_RGBA8, 0));
    GR_Texture_EnsureGPU(s, true, 1, nullptr, 0, 0);
    ASSERT_EQ(s->d3d->desc.mipLevels, 2u);
    gpu::MappedSubresource mapped;
    ASSERT_EQ(GR_D3D_Context->Map(s->d3d->texture, 1, gpu::MapKind::Read, 0, &mapped), gpu::kOk);
    uint32_t level1;
    memcpy(&level1, mapped.data, 4);
    EXPECT_EQ(level1, 0u); // 3 / 4 rounds down
}

TEST_F(TextureNullTest, PushedTargetsAreNotBoundAsTextures) {
    GRTexture* colour = Target(4, 4);
    GRTexture* depth = Keep(GR_Texture_Create(4, 4, 0, kTexCreateDepth, TEXFMT_DEPTH));
    GRTexture* other = Keep(GR_Texture_Create(4, 4, 0, 0, TEXFMT_RGBA8));
    GR_SetTexture(1, other);
    ASSERT_TRUE(GR_PushRenderTarget());
    ASSERT_TRUE(GR_SetRenderTarget(0, colour, depth));
    Console().clear();
    GR_SetTexture(1, colour);
    EXPECT_EQ(Console(), "Trying to set texture that is also bound as surface - bailing...\n");
    Console().clear();
    GR_SetTexture(1, depth);
    EXPECT_EQ(Console(), "Trying to set texture that is also bound as depth buffer - bailing...\n");
    EXPECT_EQ(GR_BoundTextures[1], other);
    // Slot 0 set without a depth texture: the colour texture stands in the depth slot.
    ASSERT_TRUE(GR_SetRenderTarget(0, colour, nullptr));
    Console().clear();
    GR_SetTexture(2, colour);
    EXPECT_EQ(Console(), "Trying to set texture that is also bound as depth buffer - bailing...\n");
    EXPECT_FALSE(GR_SetRenderTarget(4, colour, nullptr));
    RestoreRenderTarget();
    GR_SetTexture(2, colour);
    EXPECT_EQ(GR_BoundTextures[2], colour);
    // Nine entries at most.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(GR_PushRenderTarget());
    EXPECT_FALSE(GR_PushRenderTarget());
    for (int i = 0; i < 8; ++i) RestoreRenderTarget();
    EXPECT_EQ(GR_RenderTargetTopIndex(), 0);
}

TEST_F(TextureNullTest, FreeingATargetOfAPushedEntryIsRefusedUntilItIsPopped) {
    GRTexture* second = Target(4, 4);
    ASSERT_TRUE(GR_PushRenderTarget());
    GR_SetRenderTarget(1, second, nullptr);
    ASSERT_TRUE(GR_PushRenderTarget()); // the texture is a target of the two top entries
    std::string message;
    try {
        GR_Texture_Free(second);
    } catch (const RuntimeErrorException&) {
        message = "raised";
    }
    EXPECT_EQ(message, "raised");
    EXPECT_EQ(GR_Texture_First(), second); // still there
    RestoreRenderTarget();
    RestoreRenderTarget();
    Forget(second);
    GR_Texture_Free(second);
    EXPECT_NE(GR_Texture_First(), second);
}

TEST_F(TextureGlTest, ReadingFromOutsideTheTextureGivesZeros) {
    std::vector<uint32_t> texels(16);
    for (int i = 0; i < 16; ++i) texels[i] = 0x01020300u + uint32_t(i);
    GRTexture* t = MakeTexture(4, 4, texels);
    const std::vector<uint8_t> bytes = Read(t, -2, -2, 5, 4);
    ASSERT_EQ(bytes.size(), 5u * 4 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            uint32_t v;
            memcpy(&v, &bytes[(y * 5 + x) * 4], 4);
            const bool inside = x >= 2 && y >= 2;
            EXPECT_EQ(v, inside ? texels[(y - 2) * 4 + (x - 2)] : 0u) << x << "," << y;
        }
    }
}

// Every surface format keeps its bytes through a write and a read-back.
TEST_F(TextureGlTest, EverySurfaceFormatRoundTripsByteForByte) {
    const int32_t formats[] = {TEXFMT_RGBA8, TEXFMT_R16F, TEXFMT_R32F,    TEXFMT_RGBA4,
                               TEXFMT_R8,    TEXFMT_RG8,  TEXFMT_RGBA16F, TEXFMT_RGBA32F};
    for (int32_t format : formats) {
        SCOPED_TRACE(Texture_FormatName(format));
        EXPECT_TRUE(GR_IsSurfaceFormatSupported(format));
        const int bpp = Texture_BytesPerPixel(format);
        std::vector<uint8_t> bytes(size_t(5) * 3 * bpp);
        if (format == TEXFMT_R16F || format == TEXFMT_RGBA16F) {
            for (size_t i = 0; i < bytes.size() / 2; ++i) {
                const uint16_t h = FloatToHalf(float(i) * 0.375f - 3.0f);
                memcpy(&bytes[i * 2], &h, 2);
            }
        } else if (format == TEXFMT_R32F || format == TEXFMT_RGBA32F) {
            for (size_t i = 0; i < bytes.size() / 4; ++i) {
                const float f = float(i) * 1.25f - 17.5f;
                memcpy(&bytes[i * 4], &f, 4);
            }
        } else {
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 53 + 7);
        }
        GRTexture* t = Target(5, 3, format);
        GR_Texture_WriteRect(bytes.data(), t, 0, 0, 5, 3);
        EXPECT_EQ(Read(t, 0, 0, 5, 3), bytes);
    }
    EXPECT_FALSE(GR_IsSurfaceFormatSupported(TEXFMT_DEPTH));
    EXPECT_FALSE(GR_IsSurfaceFormatSupported(7));
}

TEST_F(TextureGlTest, WritesAndUpdatesAreClippedToTheTexture) {
    GRTexture* t = MakeTexture(4, 4, std::vector<uint32_t>(16, 0));
    const std::vector<uint32_t> block = {1, 2, 3, 4, 5, 6};
    GR_Texture_WriteRect(block.data(), t, 2, -1, 3, 2); // only (2, 0) and (3, 0) land
    std::vector<uint8_t> bytes = Read(t, 0, 0, 4, 1);
    std::vector<uint32_t> row(4);
    memcpy(row.data(), bytes.data(), 16);
    EXPECT_EQ(row, (std::vector<uint32_t>{0, 0, 4, 5}));
    // The pixel memory's rectangle goes up again; outside it the device keeps what it has.
    const uint32_t seven = 7;
    for (int i = 0; i < 16; ++i) memcpy(t->pixels + i * 4, &seven, 4);
    EXPECT_TRUE(GR_Texture_UpdateRect(t, 3, 3, 5, 5));
    bytes = Read(t, 2, 3, 2, 1);
    memcpy(row.data(), bytes.data(), 8);
    EXPECT_EQ(row[0], 0u);
    EXPECT_EQ(row[1], 7u);
    EXPECT_FALSE(GR_Texture_UpdateRect(Target(2, 2), 0, 0, 1, 1)); // no pixel memory
}

TEST_F(TextureGlTest, DepthWritesKeepTheStencilAndReadBack) {
    GRTexture* depth = Keep(GR_Texture_Create(3, 2, 0, kTexCreateDepth, TEXFMT_DEPTH));
    GR_Texture_Prefetch(depth);
    ASSERT_NE(depth->d3d, nullptr);
    ASSERT_NE(depth->d3d->dsv, nullptr);
    GR_D3D_Context->ClearDepthStencilView(depth->d3d->dsv, gpu::kClearDepth | gpu::kClearStencil, 1.0f, 0x5A);
    const float values[6] = {0.0f, 0.25f, 0.5f, 1.0f, -3.0f, 7.0f};
    ASSERT_TRUE(GR_Texture_WriteDepth(values, depth));
    float* read = GR_Texture_ReadDepth(depth);
    ASSERT_NE(read, nullptr);
    const float expected[6] = {0.0f, 0.25f, 0.5f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(read[i], expected[i], 1.0f / 16777215) << i;
    MemMgr_Free(read);
    const std::vector<uint8_t> words = Read(depth, 0, 0, 3, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(words[i * 4 + 3], 0x5A) << i;
    EXPECT_EQ(GR_Texture_ReadDepth(Target(2, 2)), nullptr); // not a depth texture
}

TEST_F(TextureGlTest, MultisampledTargetIsResolvedWhenRead) {
    uint32_t levels = 0;
    GR_D3D_Device->CheckMultisampleQualityLevels(gpu::Format::R8G8B8A8_UNorm, 4, &levels);
    if (levels == 0) GTEST_SKIP() << "no 4-sample targets here";
    g_MultisampleCount = 4;
    GRTexture* target = Target(8, 8);
    GR_Texture_Prefetch(target);
    g_MultisampleCount = 0;
    ASSERT_NE(target->d3d, nullptr);
    EXPECT_EQ(target->sampleCount, 4);
    EXPECT_NE(target->d3d->multisample, nullptr);
    ASSERT_TRUE(GR_PushRenderTarget());
    GR_SetRenderTarget(0, target, nullptr);
    GR_SetViewport(0, 0, 8, 8);
    Graphics_Clear(kBlue, 1.0f, 0, kClearColour);
    EXPECT_TRUE(target->d3d->flags & kTexRecordUnresolved);
    GR_SetOrthoForRect(0, 0, 8, 8, 0);
    auto* v = static_cast<Vertex16*>(VertexBuilder_AllocVertices(PRIM_TRIANGLESTRIP, nullptr, 16, 4));
    v[0] = {0, 0, 0, kRed}, v[1] = {4, 0, 0, kRed}, v[2] = {0, 8, 0, kRed}, v[3] = {4, 8, 0, kRed};
    VertexBuilder_Flush();
    RestoreRenderTarget();
    GR_SetViewport(0, 0, kSize, kSize);
    const std::vector<uint8_t> bytes = Read(target, 0, 0, 8, 1);
    EXPECT_FALSE(target->d3d->flags & kTexRecordUnresolved);
    uint32_t left, right;
    memcpy(&left, &bytes[4], 4);
    memcpy(&right, &bytes[6 * 4], 4);
    EXPECT_EQ(left, kRed);
    EXPECT_EQ(right, kBlue);
}

TEST_F(TextureGlTest, DrawRectIntoCopiesARectangleAndPutsTheViewBack) {
    std::vector<uint32_t> texels(16);
    for (int i = 0; i < 16; ++i) texels[i] = Rgba(uint8_t(i * 16), uint8_t(255 - i), 9);
    GRTexture* source = MakeTexture(4, 4, texels);
    GRTexture* destination = Target(8, 8);
    Matrix44 view;
    GR_GetMatrix(MATRIX_VIEW, &view);
    ASSERT_TRUE(GR_PushRenderTarget());
    GR_SetRenderTarget(0, destination, nullptr);
    GR_SetViewport(0, 0, 8, 8);
    Graphics_Clear(0, 1.0f, 0, kClearColour);
    GR_Texture_DrawRectInto(destination, 5, 6, source, 1, 2, 2, 2);
    RestoreRenderTarget();
    Matrix44 after;
    GR_GetMatrix(MATRIX_VIEW, &after);
    EXPECT_EQ(memcmp(&view, &after, sizeof view), 0);
    const std::vector<uint8_t> bytes = Read(destination, 4, 5, 4, 3);
    auto at = [&](int x, int y) {
        uint32_t v;
        memcpy(&v, &bytes[(y * 4 + x) * 4], 4);
        return v;
    };
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(1, 1), texels[2 * 4 + 1]);
    EXPECT_EQ(at(2, 2), texels[3 * 4 + 2]);
    EXPECT_EQ(at(3, 2), 0u);
}

} // namespace
} // namespace gfx_test
