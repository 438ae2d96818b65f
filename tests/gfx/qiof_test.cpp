// The engine's own images: the writer's encoder against the decoder, every op, and damaged images
// ("2zoq" streams, sizes, truncated and overlong streams).
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "datafile/qiof_encoder.h"
#include "gfx/image/qiof.h"
#include "image_fixtures.h"

using fixtures::Bytes;

namespace {

Bytes Header(const char* magic, uint16_t width, uint16_t height, uint32_t word = 0) {
    Bytes out(12);
    memcpy(out.data(), magic, 4);
    memcpy(&out[4], &width, 2);
    memcpy(&out[6], &height, 2);
    memcpy(&out[8], &word, 4);
    return out;
}

Bytes Plain(uint16_t width, uint16_t height, const Bytes& stream) {
    Bytes out = Header("fioq", width, height);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

// Decodes -> texels as bytes (empty for none).
Bytes Decode(const Bytes& image, int32_t* width = nullptr, int32_t* height = nullptr) {
    int32_t w = 0, h = 0;
    uint32_t* pixels = QIOF_Decode(image.data(), image.size(), &w, &h);
    if (width) *width = w;
    if (height) *height = h;
    if (!pixels) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    Bytes out(bytes, bytes + size_t(w) * h * 4);
    TextureBuffer_Free(pixels);
    return out;
}

Bytes Texels(std::initializer_list<std::array<uint8_t, 4>> texels) {
    Bytes out;
    for (const auto& t : texels) out.insert(out.end(), t.begin(), t.end());
    return out;
}

TEST(Qiof, EncoderAndDecoderAgree) {
    Bytes runs(300 * 40 * 4, 0);
    for (size_t i = 0; i < runs.size(); i += 4) runs[i] = i < 9000 * 4 ? 7 : 9; // one run longer than 8224
    struct Case {
        const char* name;
        uint16_t width, height;
        Bytes texels;
    } cases[] = {
        {"random", 37, 23, fixtures::RandomImage(37, 23, 5)},
        {"smooth", 64, 48, fixtures::SmoothImage(64, 48)},
        {"long runs", 300, 40, runs},
        {"one texel", 1, 1, Bytes{0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        for (bool wrap : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (wrap ? " 2zoq" : " fioq"));
            const Bytes image = datafile::EncodeQIOF(c.texels.data(), c.width, c.height, wrap);
            EXPECT_EQ(memcmp(image.data(), wrap ? "2zoq" : "fioq", 4), 0);
            int32_t w = 0, h = 0;
            EXPECT_EQ(Decode(image, &w, &h), c.texels);
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
            EXPECT_TRUE(QIOF_GetSize(image.data(), image.size(), &w, &h));
            EXPECT_EQ(w, c.width);
        }
    }
}

TEST(Qiof, EveryOpOnHandWrittenStreams) {
    struct Case {
        const char* name;
        uint16_t width;
        Bytes stream;
        Bytes texels;
    } cases[] = {
        {"index 0 then a run: transparent black", 4, {0x00, 0x42}, Bytes(16, 0)},
        {"long run 0x60 0x00 writes 33",
         34,
         {0x60, 0x00, 0xF8, 0x05},
         [] {
             Bytes t = Texels({{0, 0, 0, 255}});
             Bytes all;
             for (int i = 0; i < 33; ++i) all.insert(all.end(), t.begin(), t.end());
             all.insert(all.end(), {5, 0, 0, 255});
             return all;
         }()},
        {"small differences -2..1",
         2,
         {0x80 | 0x2 << 4 | 0x1 << 2 | 0x3, 0xBF},
         Texels({{254, 1, 255, 255}, {253, 0, 254, 255}})},
        {"medium difference", 1, {0xC0 | 0x10, 0x87}, Texels({{240, 248, 7, 255}})},
        {"large difference with alpha", 1, {0xE0, 0x84, 0x3F}, Texels({{1, 1, 1, 254}})},
        {"set bytes w and z", 1, {0xF9, 0x11, 0x22}, Texels({{0x11, 0, 0, 0x22}})},
        {"set every byte, then back through the table",
         3,
         {0xFF, 1, 2, 3, 4, 0xF8, 9, 0x04},
         Texels({{1, 2, 3, 4}, {9, 2, 3, 4}, {1, 2, 3, 4}})},
        // The start pixel (0, 0, 0, 255) hashes to slot 63, which the run did not write.
        {"run ops store nothing", 2, {0x40, 0x3F}, Texels({{0, 0, 0, 255}, {0, 0, 0, 0}})},
        {"a run past the last pixel stops", 2, {0x5F, 0xF8, 1}, Texels({{0, 0, 0, 255}, {0, 0, 0, 255}})},
        {"a stream that ends early leaves the rest blank",
         3,
         {0xF8, 1, 0xE0, 0x00},
         Texels({{1, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(Plain(c.width, 1, c.stream)), c.texels);
    }
}

TEST(Qiof, DamagedImagesGiveNoPixels) {
    const Bytes texels = fixtures::SmoothImage(16, 16);
    const Bytes wrapped = datafile::EncodeQIOF(texels.data(), 16, 16, true);
    const Bytes plain = datafile::EncodeQIOF(texels.data(), 16, 16, false);
    auto withWord = [](Bytes b, size_t at, uint32_t v) {
        memcpy(&b[at], &v, 4);
        return b;
    };
    // Wraps an inner image (header and stream) as "2zoq" with the outer header's size.
    auto wrap = [](const Bytes& inner, uint16_t width, uint16_t height) {
        Bytes out = Header("2zoq", width, height, static_cast<uint32_t>(inner.size()));
        const Bytes compressed = fixtures::Bzip2(inner);
        out.insert(out.end(), compressed.begin(), compressed.end());
        return out;
    };
    Bytes damaged = wrapped;
    for (size_t i = 20; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;
    Bytes innerOtherSize = plain;
    innerOtherSize[4] = 8; // 8 x 16 inside a 16 x 16 wrapper
    Bytes innerNotFioq = plain;
    innerNotFioq[0] = 'x';
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"damaged bzip2 stream", damaged},
        {"cut bzip2 stream", Bytes(wrapped.begin(), wrapped.end() - 10)},
        {"unwrapped size below the stream", withWord(wrapped, 8, static_cast<uint32_t>(plain.size() - 1))},
        {"unwrapped size above 12 + 5 x w x h", withWord(wrapped, 8, 12 + 5 * 16 * 16 + 1)},
        {"unwrapped size below a header", withWord(wrapped, 8, 11)},
        {"inner header of another size", wrap(innerOtherSize, 16, 16)},
        {"inner magic not fioq", wrap(innerNotFioq, 16, 16)},
        {"unknown magic", withWord(plain, 0, 0x716F6966 ^ 1)},
        {"shorter than the header", Bytes(plain.begin(), plain.begin() + 11)},
        {"width 0", Header("fioq", 0, 5)},
        {"height 0", Header("fioq", 5, 0)},
        {"above 16384 on a side", Header("fioq", 16385, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t w = 0, h = 0;
        EXPECT_EQ(QIOF_Decode(c.bytes.data(), c.bytes.size(), &w, &h), nullptr);
        EXPECT_EQ(w, -1);
        EXPECT_EQ(h, -1);
    }
    // The unwrapped size may exceed the inner image: the stream just ends early.
    EXPECT_EQ(Decode(withWord(wrapped, 8, static_cast<uint32_t>(plain.size() + 100))), texels);
}

} // namespace
