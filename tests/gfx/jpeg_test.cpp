// JPEG decoding: grey and colour images, the header-only size, tables-only streams, a cut stream
// read without running past its end, and libjpeg's fatal errors raised on the main thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "gfx/image/jpeg.h"
#include "image_fixtures.h"
#include "runtime/error_report.h"

using fixtures::Bytes;

namespace {

// The largest difference of any channel between decoded texels and the source samples.
int MaxError(const uint32_t* pixels, const Bytes& samples, int components) {
    const auto* out = reinterpret_cast<const uint8_t*>(pixels);
    int worst = 0;
    for (size_t i = 0; i < samples.size() / components; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int source = samples[i * components + (components == 1 ? 0 : c)];
            worst = std::max(worst, std::abs(out[i * 4 + c] - source));
        }
        if (out[i * 4 + 3] != 255) return 1000;
    }
    return worst;
}

Bytes Samples(int width, int height, int components) {
    const Bytes rgba = fixtures::SmoothImage(width, height);
    Bytes out;
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < components; ++c) out.push_back(rgba[i + c]);
    return out;
}

TEST(Jpeg, GreyAndColourWithinASmallTolerance) {
    for (int components : {1, 3}) {
        SCOPED_TRACE(components);
        const Bytes samples = Samples(40, 24, components);
        const Bytes jpeg = fixtures::EncodeJpeg(40, 24, components, samples);
        int32_t w = 0, h = 0;
        uint32_t* pixels = JPEG_Decode(jpeg.data(), jpeg.size(), &w, &h);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 24);
        EXPECT_LE(MaxError(pixels, samples, components), 10);
        TextureBuffer_Free(pixels);
        EXPECT_TRUE(JPEG_GetSize(jpeg.data(), jpeg.size(), &w, &h));
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 24);
    }
}

// The segment of a marker (FF xx, length, payload) in a JPEG.
Bytes Segment(const Bytes& jpeg, uint8_t marker) {
    for (size_t i = 2; i + 4 <= jpeg.size();) {
        const size_t length = jpeg[i + 2] << 8 | jpeg[i + 3];
        if (jpeg[i + 1] == marker) return Bytes(jpeg.begin() + i, jpeg.begin() + i + 2 + length);
        i += 2 + length;
    }
    return {};
}

TEST(Jpeg, TablesOnlyStreamsAreReadPast) {
    const Bytes samples = Samples(16, 8, 3);
    const Bytes jpeg = fixtures::EncodeJpeg(16, 8, 3, samples);
    Bytes tables = {0xFF, 0xD8};
    const Bytes dqt = Segment(jpeg, 0xDB);
    ASSERT_FALSE(dqt.empty());
    tables.insert(tables.end(), dqt.begin(), dqt.end());
    tables.insert(tables.end(), {0xFF, 0xD9});
    Bytes both = tables;
    both.insert(both.end(), jpeg.begin(), jpeg.end());
    int32_t w = 0, h = 0;
    uint32_t* pixels = JPEG_Decode(both.data(), both.size(), &w, &h);
    uint32_t* alone = JPEG_Decode(jpeg.data(), jpeg.size(), &w, &h);
    ASSERT_NE(pixels, nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(memcmp(pixels, alone, 16 * 8 * 4), 0);
    TextureBuffer_Free(pixels);
    TextureBuffer_Free(alone);
    // Tables alone hold no image.
    EXPECT_EQ(JPEG_Decode(tables.data(), tables.size(), &w, &h), nullptr);
    EXPECT_EQ(w, -1);
}

TEST(Jpeg, ACutStreamEndsAtItsEnd) {
    const Bytes jpeg = fixtures::EncodeJpeg(64, 64, 3, Samples(64, 64, 3));
    const Bytes cut(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    fixtures::ConsoleCapture console;
    int32_t w = 0, h = 0;
    uint32_t* pixels = JPEG_Decode(cut.data(), cut.size(), &w, &h);
    ASSERT_NE(pixels, nullptr); // the missing rest is libjpeg's to fill
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    TextureBuffer_Free(pixels);
}

TEST(Jpeg, FatalErrorsRaiseLibjpegsMessageOnTheMainThread) {
    const Bytes jpeg = fixtures::EncodeJpeg(8, 8, 1, Samples(8, 8, 1));
    Bytes bad = jpeg;
    bad[3] = 0xD8; // a second start-of-image marker where a segment belongs
    const struct {
        Bytes bytes;
        const char* message;
    } cases[] = {
        {bad, "Invalid JPEG file structure: two SOI markers"},
        {{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x01}, "Bogus marker length"},
    };
    for (const auto& [bytes, message] : cases) {
        int32_t w = 0, h = 0;
        try {
            JPEG_Decode(bytes.data(), bytes.size(), &w, &h);
            ADD_FAILURE() << "no error raised";
        } catch (const RuntimeErrorException& e) {
            EXPECT_EQ(e.message(), message);
        }
        EXPECT_EQ(w, -1);
        EXPECT_THROW(JPEG_GetSize(bytes.data(), bytes.size(), &w, &h), RuntimeErrorException);
    }
}

} // namespace
