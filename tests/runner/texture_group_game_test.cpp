// A dynamic texture group in a running game, drawn through offscreen OpenGL: an object draws an
// entry of a page whose file lies beside the data file. The first frame shows the fallback texture
// lent to the page; within 8 frames the page's own pixels, read and decoded in the background.
#include <unistd.h>

#include <climits>

#include "draw/user_primitive.h"
#include "game_fixture.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_load_manager.h"
#include "gfx/texture_pages.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"

namespace {

constexpr uint32_t kMagenta = 0xFFFF00FFu; // as read back: bytes R, G, B, A
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

std::vector<uint8_t> RawImage(uint32_t width, uint32_t height, uint32_t rgba) {
    std::vector<uint8_t> bytes(16 + 4ull * width * height);
    memcpy(bytes.data(), "RAW ", 4);
    const uint32_t header[3] = {width, height, 0};
    memcpy(bytes.data() + 4, header, sizeof header);
    for (size_t at = 16; at < bytes.size(); at += 4) memcpy(&bytes[at], &rgba, 4);
    return bytes;
}

// A PNG of size x size texels of one colour, stored (zlib level 0) so no encoder is needed: the
// signature, IHDR, one IDAT of stored deflate blocks, IEND.
std::vector<uint8_t> SolidPng(uint32_t size, uint32_t rgba) {
    auto be32 = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
    };
    auto crc = [](const uint8_t* p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return ~c;
    };
    auto chunk = [&](std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& data) {
        be32(out, uint32_t(data.size()));
        const size_t start = out.size();
        out.insert(out.end(), tag, tag + 4);
        out.insert(out.end(), data.begin(), data.end());
        be32(out, crc(&out[start], out.size() - start));
    };
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < size; ++y) {
        raw.push_back(0); // no filter
        for (uint32_t x = 0; x < size; ++x)
            for (int b = 0; b < 4; ++b) raw.push_back(uint8_t(rgba >> (8 * b)));
    }
    std::vector<uint8_t> z = {0x78, 0x01, 1}; // one final stored block
    const uint16_t len = uint16_t(raw.size()), nlen = uint16_t(~len);
    z.insert(z.end(), {uint8_t(len), uint8_t(len >> 8), uint8_t(nlen), uint8_t(nlen >> 8)});
    z.insert(z.end(), raw.begin(), raw.end());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
    be32(z, b << 16 | a);
    std::vector<uint8_t> ihdr;
    be32(ihdr, size);
    be32(ihdr, size);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

// Draw: TPAG entry 1 (on the dynamic group's first page) over the top-left 16 x 16 pixels.
TXL_EVENT(show, Draw_0) {
    TXL_ENTER_EVENT(show, Draw_0);
    const FileView& v = g_DataFile.view;
    const auto entry = reinterpret_cast<intptr_t>(v.Base() + v.U32(g_DataFile.tpag + 4 + 4 * 1));
    GR_Draw_PrimitiveBegin(5, entry);
    GR_Draw_VertexTexture(0, 0, 0, 0);
    GR_Draw_VertexTexture(16, 0, 1, 0);
    GR_Draw_VertexTexture(0, 16, 0, 1);
    GR_Draw_VertexTexture(16, 16, 1, 1);
    GR_Draw_PrimitiveEnd();
}

#define TEXTURE_GAME_FUNCTIONS(X) X(txl_Object_show_Draw_0)

const CompiledFunctionEntry kRows[] = {TEXTURE_GAME_FUNCTIONS(TXL_ROW)};

class TextureGroupGame : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows));
        // The game is prepared before the display starts here: the states it saves are the
        // defaults, whatever a game started earlier in this process left.
        RenderStateManager::ResetForTest();
        setenv("SKARROW_GPU", "gl", 1);
        ASSERT_NE(getcwd(savedDirectory_, sizeof savedDirectory_), nullptr);
        // The page files lie beside the data file, in the folder the game runs in.
        ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
    }
    void TearDown() override {
        GameTest::TearDown();
        if (*savedDirectory_) EXPECT_EQ(chdir(savedDirectory_), 0);
        for (const char* name : {"dyn_0.png", "dyn_1.png"}) unlink((folder_.Path() + "/" + name).c_str());
        setenv("SKARROW_GPU", "null", 1);
    }

    static uint32_t TopLeft() {
        VertexBuilder_Flush();
        int32_t format = 0;
        uint8_t* block = GR_Screen_GrabRect(0, 0, 16, 16, &format);
        uint32_t texel = 0;
        if (block) memcpy(&texel, block + (8 * 16 + 8) * 4, 4);
        MemMgr_Free(block);
        return texel;
    }

    char savedDirectory_[PATH_MAX] = {};
};

TEST_F(TextureGroupGame, APageOfADynamicGroupShowsThePlaceholderThenItsOwnPixels) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    w.AddTexture({0, 0, 4, 4, 0, RawImage(4, 4, kMagenta)});
    w.AddTexture({0, 0, 8, 8, 0, {}});
    w.AddTexture({0, 0, 8, 8, 1, {}});
    w.AddPageEntry({0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0});
    w.AddPageEntry({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 1});
    w.AddEmbeddedImage("__fallbacktexture_4", 0);
    w.AddTextureGroup({"Default", "", ".png", 0, {0}, {}, {}, {}, {}});
    w.AddTextureGroup(
        {"dyn", "", ".png", 1, {1, 2}, {}, {}, {}, {{0, SolidPng(8, kRed)}, {1, SolidPng(8, kGreen)}}});
    w.AddObject("obj_show").On(datafile::kEventDraw, 0, "txl_Object_show_Draw_0");
    w.AddRoom("rm_main").Instance(0, 0, "obj_show");
    std::string error;
    ASSERT_TRUE(w.WritePageFiles(folder_.Path(), error)) << error;
    Start(w);
    if (strcmp(GR_D3D_Device->BackendName(), "gl") != 0) GTEST_SKIP() << "no OpenGL device here";

    Frames(1);
    EXPECT_EQ(TopLeft(), kMagenta) << "the fallback texture is lent to the page";
    std::vector<uint32_t> shown;
    for (int frame = 2; frame <= 8 && (shown.empty() || shown.back() != kRed); ++frame) {
        Frames(1);
        shown.push_back(TopLeft());
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), kRed) << "the page's own pixels within 8 frames";
    for (uint32_t texel : shown) EXPECT_TRUE(texel == kMagenta || texel == kRed) << std::hex << texel;
    Frames(4);
    EXPECT_EQ(TopLeft(), kRed);
    EXPECT_EQ(TheTextureLoadManager().textureRequests.count + TheTextureLoadManager().groupRequests.count, 0)
        << "every request finished and was freed";
    EXPECT_EQ(TextureGroup_GetStatus(1), 3);
}

} // namespace
