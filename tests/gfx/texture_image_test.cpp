// Textures made from encoded images: the size and format from each kind of header, decoding when the
// device texture is made (the texels read back on OpenGL), the images a texture refuses (cut short,
// too large) and the levels a DDS file brings.
#include "gfx_fixture.h"

#include "datafile/qiof_encoder.h"
#include "gfx/texture_global_scale.h"
#include "image_fixtures.h"
#include "runtime/error_report.h"

namespace gfx_test {
namespace {

using fixtures::Bytes;

// The bytes in a memory-manager block, as the texture takes them over.
const uint8_t* Owned(const Bytes& bytes) {
    auto* block = static_cast<uint8_t*>(MemMgr_AllocNoClear(bytes.size()));
    memcpy(block, bytes.data(), bytes.size());
    return block;
}

void Put32(Bytes& b, size_t at, uint32_t v) {
    memcpy(&b[at], &v, 4);
}

Bytes Cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes Raw(uint32_t w, uint32_t h, uint32_t kind, const Bytes& texels) {
    Bytes b(16);
    memcpy(b.data(), "RAW ", 4);
    Put32(b, 4, w), Put32(b, 8, h), Put32(b, 12, kind);
    b.insert(b.end(), texels.begin(), texels.end());
    return b;
}

// A DXT5 DDS header for w x h with `mips` levels, then `data` bytes of blocks (value = byte index).
Bytes Dds(uint32_t w, uint32_t h, uint32_t mips, size_t data) {
    Bytes b(128 + data, 0);
    memcpy(b.data(), "DDS ", 4);
    Put32(b, 4, 124), Put32(b, 12, h), Put32(b, 16, w), Put32(b, 28, mips), Put32(b, 76, 32), Put32(b, 80, 4);
    memcpy(&b[84], "DXT5", 4);
    for (size_t i = 0; i < data; ++i) b[128 + i] = uint8_t(i);
    return b;
}

Bytes Gif(int w, int h, uint8_t index, int transparent = -1) {
    fixtures::GifLayout gif;
    gif.screenWidth = gif.width = w;
    gif.screenHeight = gif.height = h;
    gif.globalMap = {10, 20, 30, 200, 100, 50};
    gif.indices = Bytes(size_t(w) * h, index);
    gif.transparent = transparent;
    return fixtures::EncodeGif(gif);
}

class TextureImageTest : public GfxTest {
protected:
    // Null also when reading the header raised libjpeg's error.
    GRTexture* FromImage(const Bytes& bytes, bool scalable = false, TextureInfo* info = nullptr) {
        const uint8_t* block = Owned(bytes);
        GRTexture* t = nullptr;
        try {
            t = Texture_CreateFromImage(block, bytes.size(), info, scalable);
        } catch (const RuntimeErrorException&) {
        }
        if (t) {
            textures.push_back(t);
        } else {
            MemMgr_Free(const_cast<uint8_t*>(block));
        }
        return t;
    }
    std::vector<uint8_t> Read(GRTexture* t, int w, int h) {
        uint8_t* block = GR_Texture_ReadRect(t, 0, 0, w, h);
        std::vector<uint8_t> bytes;
        if (block) bytes.assign(block, block + size_t(w) * h * Texture_BytesPerPixel(t->format));
        MemMgr_Free(block);
        return bytes;
    }
};

TEST(TextureFromImage, SizeFormatAndDescriptionFromEachHeader) {
    const Bytes texels = fixtures::SmoothImage(6, 3);
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t format; // -1: no texture
        int32_t bits, mips;
    } cases[] = {
        {"png", fixtures::EncodePngRgba(6, 3, texels), 6, 32, 0},
        {"gif", Gif(6, 3, 1), 6, 32, 0},
        {"jpeg", fixtures::EncodeJpeg(6, 3, 1, Bytes(18, 5)), 6, 32, 0},
        {"fioq", datafile::EncodeQIOF(texels.data(), 6, 3), 6, 32, 0},
        {"2zoq", datafile::EncodeQIOF(texels.data(), 6, 3, true), 6, 32, 0},
        {"raw rgba4", Raw(6, 3, 1, Bytes(36)), 11, 16, 0},
        {"raw rgba8", Raw(6, 3, 0, Bytes(72)), 6, 32, 0},
        {"dds with levels", Dds(6, 3, 3, 64), 5, 16, 3},
        {"unknown", {'B', 'M', 0, 0, 0, 0, 0, 0}, -1, 0, 0},
        {"raw header cut", Cut(Raw(6, 3, 1, {}), 10), -1, 0, 0},
        {"raw texels cut", Raw(6, 3, 1, Bytes(35)), -1, 0, 0},
        {"raw side beyond int32", Raw(0x80000000u, 1, 0, Bytes(8)), -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureInfo info{};
        GRTexture* texture = Texture_CreateFromImage(c.bytes.data(), c.bytes.size(), &info, true);
        if (c.format < 0) {
            EXPECT_EQ(texture, nullptr);
            continue;
        }
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width, 6);
        EXPECT_EQ(texture->height, 3);
        EXPECT_EQ(texture->format, c.format);
        EXPECT_EQ(texture->source, c.bytes.data());
        EXPECT_EQ(texture->pixels, nullptr);
        EXPECT_EQ(info.width, 6);
        EXPECT_EQ(info.height, 3);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.bitsPerPixel, c.bits);
        EXPECT_EQ(info.mipLevels, c.mips);
        EXPECT_EQ((texture->flags & kTexOwnMips) != 0, c.mips > 1);
        // The bytes are the test's: the texture must not free them.
        texture->source = nullptr;
        GR_Texture_Free(texture);
    }
}

TEST(TextureFromImage, UnreadableHeaderGivesAOneByOneTextureAndNotScalableIsKept) {
    fixtures::ConsoleCapture console;
    Bytes png = fixtures::EncodePngRgba(4, 4, fixtures::SmoothImage(4, 4));
    png.resize(12); // the signature and part of IHDR
    GRTexture* t = Texture_CreateFromImage(png.data(), png.size(), nullptr, false);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(console.Has("an error occured\n"));
    EXPECT_EQ(t->width, 1);
    EXPECT_EQ(t->height, 1);
    EXPECT_EQ(t->flags, kTexNotScalable);
    t->source = nullptr;
    GR_Texture_Free(t);
}

class TextureImagePixelTest : public TextureImageTest {
protected:
    void SetUp() override { StartDisplay("gl"); }
};

TEST_F(TextureImagePixelTest, EachKindDecodesToItsTexelsWhenFirstUsed) {
    const Bytes texels = fixtures::RandomImage(5, 4, 7);
    Bytes rgba4(40);
    for (size_t i = 0; i < rgba4.size(); ++i) rgba4[i] = uint8_t(i * 37 + 1);
    struct Case {
        const char* name;
        Bytes image;
        Bytes expected;
    } cases[] = {
        {"png", fixtures::EncodePngRgba(5, 4, texels), texels},
        {"fioq", datafile::EncodeQIOF(texels.data(), 5, 4), texels},
        {"2zoq", datafile::EncodeQIOF(texels.data(), 5, 4, true), texels},
        {"raw rgba8", Raw(5, 4, 0, texels), texels},
        // Blue in the low four bits of each 16-bit texel, as Direct3D's B4G4R4A4 keeps it.
        {"raw rgba4", Raw(5, 4, 1, rgba4), rgba4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRTexture* t = FromImage(c.image);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->d3d, nullptr); // nothing decoded yet
        EXPECT_EQ(Read(t, 5, 4), c.expected);
        EXPECT_TRUE(t->flags & kTexResident);
    }
    // A GIF's transparent index gives alpha 0; JPEG's grey comes back within its loss.
    GRTexture* gif = FromImage(Gif(3, 2, 1, 1));
    const std::vector<uint8_t> gifTexels = Read(gif, 3, 2);
    ASSERT_EQ(gifTexels.size(), 24u);
    EXPECT_EQ(gifTexels[3], 0);
    GRTexture* jpeg = FromImage(fixtures::EncodeJpeg(8, 8, 1, Bytes(64, 90)));
    const std::vector<uint8_t> jpegTexels = Read(jpeg, 8, 8);
    ASSERT_EQ(jpegTexels.size(), 256u);
    EXPECT_NEAR(jpegTexels[0], 90, 2);
    EXPECT_EQ(jpegTexels[3], 255);
}

TEST_F(TextureImagePixelTest, BlockCompressedDdsDrawsItsTexels) {
    uint32_t support = 0;
    GR_D3D_Device->CheckFormatSupport(gpu::Format::BC3_UNorm, &support);
    if (!support) GTEST_SKIP() << "no S3TC here";
    // One DXT5 block: alpha 255 throughout; both colour end points pure green (565), index 0.
    Bytes dds = Dds(4, 4, 1, 16);
    const uint8_t block[16] = {255, 255, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    memcpy(&dds[128], block, 16);
    GRTexture* t = FromImage(dds);
    ASSERT_NE(t, nullptr);
    Quad(t, 0, 0, 4, 4, kWhite);
    const std::vector<uint32_t> screen = ReadScreen();
    ASSERT_NE(t->d3d, nullptr);
    EXPECT_EQ(t->d3d->desc.format, gpu::Format::BC3_UNorm);
    EXPECT_EQ(At(screen, 2, 2), kGreen);
}

TEST_F(TextureImagePixelTest, GlobalScaleHalvesOnlyScalablePngs) {
    const Bytes png = fixtures::EncodePngRgba(8, 4, fixtures::SmoothImage(8, 4));
    TextureGlobalScale_Set(2);
    GRTexture* scalable = FromImage(png, true);
    GRTexture* fixed = FromImage(png, false);
    GR_Texture_Prefetch(scalable);
    GR_Texture_Prefetch(fixed);
    TextureGlobalScale_Set(1);
    EXPECT_EQ(scalable->width, 8); // the header's size stays the texture's
    ASSERT_NE(scalable->d3d, nullptr);
    EXPECT_EQ(scalable->d3d->desc.width, 4u);
    EXPECT_EQ(scalable->d3d->desc.height, 2u);
    ASSERT_NE(fixed->d3d, nullptr);
    EXPECT_EQ(fixed->d3d->desc.width, 8u);
}

TEST_F(TextureImagePixelTest, ImageAboveTheLargestSideIsReportedAndDrawsAsTheFallback) {
    GRTexture* t = FromImage(Raw(20000, 100, 0, Bytes(size_t(20000) * 100 * 4, 0)));
    ASSERT_NE(t, nullptr);
    ::testing::internal::CaptureStderr();
    Quad(t, 0, 0, 4, 4, kRed);
    const std::vector<uint32_t> screen = ReadScreen();
    Quad(t, 4, 0, 4, 4, kRed); // not tried again under the same device
    ReadScreen();
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    const std::string message =
        "Attempting to create a texture of size 20000 x 100 in SetupD3DTexture, this is "
        "bigger than the maximum allowable dimension (16384)\n";
    const size_t at = stderrText.find(message);
    EXPECT_NE(at, std::string::npos) << stderrText;
    EXPECT_EQ(stderrText.find(message, at + 1), std::string::npos);
    EXPECT_EQ(t->d3d, nullptr);
    EXPECT_EQ(At(screen, 1, 1), kRed); // the white fallback tinted red
}

// Images cut short or claiming too much: no texture, or a texture that never gets device texels;
// nothing is read past the bytes (the sanitizer build checks).
TEST_F(TextureImageTest, DamagedImagesGiveNoTexture) {
    StartDisplay("null");
    fixtures::ConsoleCapture console;
    const Bytes texels = fixtures::RandomImage(16, 16, 3);
    const Bytes png = fixtures::EncodePngRgba(16, 16, texels);
    const Bytes gif = Gif(16, 16, 1);
    const Bytes jpeg = fixtures::EncodeJpeg(16, 16, 3, fixtures::RandomImage(16, 16, 5));
    const Bytes qiof = datafile::EncodeQIOF(texels.data(), 16, 16);
    Bytes hugePng = png;
    hugePng[16] = 0, hugePng[17] = 0, hugePng[18] = 0x4E, hugePng[19] = 0x20; // IHDR width 20000
    Bytes hugeJpeg = jpeg;
    for (size_t i = 0; i + 8 < hugeJpeg.size(); ++i) {
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) { // SOF0: height and width at +5 and +7
            hugeJpeg[i + 7] = 0x4E, hugeJpeg[i + 8] = 0x20;
            break;
        }
    }
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"raw header", Cut(Raw(4, 4, 0, {}), 15)},
        {"raw texels", Raw(4, 4, 0, Bytes(63))},
        {"raw oversized", Raw(0xFFFFFFF0u, 0xFFFFFFF0u, 0, Bytes(64))},
        {"png header", Cut(png, 20)},
        {"png data", Cut(png, png.size() / 2)},
        {"png oversized", hugePng},
        {"gif header", Cut(gif, 8)},
        {"gif data", Cut(gif, gif.size() - 6)},
        {"jpeg header", Cut(jpeg, 40)},
        {"jpeg oversized", hugeJpeg},
        {"qiof header", Cut(qiof, 6)},
        {"dds header", Cut(Dds(8, 8, 1, 0), 100)},
        {"dds level 0", Dds(8, 8, 1, 63)},
        {"dds oversized", Dds(20000, 8, 1, 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRTexture* t = FromImage(c.bytes);
        if (!t) continue;
        try {
            GR_Texture_Prefetch(t);
        } catch (const RuntimeErrorException&) {
        }
        GR_SetTexture(0, t);
        EXPECT_EQ(t->d3d, nullptr);
        EXPECT_EQ(GR_BoundTextures[0], nullptr); // the stage shows the fallback
    }
}

TEST_F(TextureImageTest, DdsGivesTheLevelsItsBytesHold) {
    StartDisplay("null");
    // 8 x 8 DXT5: levels of 4, 1, 1 and 1 blocks of 16 bytes.
    struct Case {
        size_t bytes;
        uint32_t levels;
    } cases[] = {{64 + 16 + 16 + 16, 4}, {64 + 16 + 16 + 15, 3}, {64 + 16, 2}, {64 + 8, 1}, {64, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        GRTexture* t = FromImage(Dds(8, 8, 4, c.bytes));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->mipLimit, 4);
        GR_Texture_Prefetch(t);
        ASSERT_NE(t->d3d, nullptr);
        ASSERT_NE(t->d3d->texture, nullptr);
        EXPECT_EQ(t->d3d->desc.mipLevels, c.levels);
        EXPECT_EQ(t->d3d->desc.format, gpu::Format::BC3_UNorm);
        // Level 1 holds the bytes that follow level 0.
        if (c.levels < 2) continue;
        gpu::MappedSubresource mapped;
        ASSERT_EQ(GR_D3D_Context->Map(t->d3d->texture, 1, gpu::MapKind::Read, 0, &mapped), gpu::kOk);
        EXPECT_EQ(static_cast<const uint8_t*>(mapped.data)[0], 64);
        GR_D3D_Context->Unmap(t->d3d->texture, 1);
    }
}

} // namespace
} // namespace gfx_test
