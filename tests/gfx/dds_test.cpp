// DDS headers: the three accepted formats, every refusal, short blocks, and the data after the
// header.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/image/dds.h"
#include "gfx/image/image_common.h"
#include "image_fixtures.h"

using fixtures::Bytes;

namespace {

Bytes Header(const char* fourCC, uint32_t dxgi = 0, size_t size = 148) {
    Bytes b(size, 0);
    auto put = [&b](size_t at, uint32_t v) {
        if (at + 4 <= b.size()) memcpy(&b[at], &v, 4);
    };
    memcpy(b.data(), "DDS ", 4);
    put(4, 124);
    put(12, 32); // height
    put(16, 64); // width
    put(28, 7);  // mips
    put(32, 0xAAAA);
    put(36, 0xBBBB);
    put(76, 32);
    put(80, 4);
    if (size >= 88) memcpy(&b[84], fourCC, 4);
    put(128, dxgi);
    return b;
}

TEST(Dds, HeadersByFormat) {
    const char kCustom[5] = {'\xFF', '\xFF', '\xFF', '\xFF', 0};
    auto with = [](Bytes b, size_t at, uint32_t v) {
        memcpy(&b[at], &v, 4);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t format; // 0: refused
    } cases[] = {
        {"DXT5", Header("DXT5"), 5},
        {"DX10 with DXGI 98", Header("DX10", 98), 16},
        {"all FF", Header(kCustom), 17},
        {"DX10 with DXGI 28", Header("DX10", 28), 0},
        {"DXT1", Header("DXT1"), 0},
        {"header size 123", with(Header("DXT5"), 4, 123), 0},
        {"pixel format size 31", with(Header("DXT5"), 76, 31), 0},
        {"pixel format flags not only FourCC", with(Header("DXT5"), 80, 5), 0},
        {"DXT5 block shorter than the header", Header("DXT5", 0, 127), 0},
        {"DX10 block shorter than its header", Header("DX10", 98, 147), 0},
        {"DXT5 of exactly the header", Header("DXT5", 0, 128), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t w = 0, h = 0, mips = 0, format = 0;
        uint32_t extra[2] = {0, 0};
        const bool ok = DDS_ParseHeader(c.bytes.data(), c.bytes.size(), &w, &h, &mips, &format, extra);
        EXPECT_EQ(ok, c.format != 0);
        if (!ok) continue;
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 32);
        EXPECT_EQ(mips, 7);
        EXPECT_EQ(extra[0], c.format == 17 ? 0xAAAAu : 0u);
        EXPECT_EQ(extra[1], c.format == 17 ? 0xBBBBu : 0u);
    }
}

TEST(Dds, CopyDataTakesTheBytesAfterTheHeader) {
    for (const char* fourCC : {"DXT5", "DX10"}) {
        SCOPED_TRACE(fourCC);
        const size_t header = strcmp(fourCC, "DX10") == 0 ? 148 : 128;
        Bytes dds = Header(fourCC, 98, header);
        dds.insert(dds.end(), {1, 2, 3, 4, 5});
        auto* copy = static_cast<uint8_t*>(DDS_CopyData(dds.data(), dds.size()));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Bytes(copy, copy + 5), (Bytes{1, 2, 3, 4, 5}));
        TextureBuffer_Free(copy);
        EXPECT_EQ(DDS_CopyData(dds.data(), header), nullptr);
        EXPECT_EQ(DDS_CopyData(dds.data(), header - 1), nullptr);
    }
    EXPECT_EQ(DDS_CopyData(nullptr, 500), nullptr);
}

} // namespace
