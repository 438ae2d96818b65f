// A display on a chosen GPU backend with a small screen texture as the frame's target, the default
// 2D view (room pixels are target pixels) and point sampling; helpers that draw through the vertex
// batch and read the screen back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/clear.h"
#include "gfx/display.h"
#include "gfx/render_targets.h"
#include "gfx/texture.h"
#include "gfx/texture_stages.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"
#include "platform/gpu/null/null_gpu.h"

namespace gfx_test {

// Colours as the vertex words hold them: bytes red, green, blue, alpha in memory.
constexpr uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}
constexpr uint32_t kRed = Rgba(255, 0, 0);
constexpr uint32_t kGreen = Rgba(0, 255, 0);
constexpr uint32_t kBlue = Rgba(0, 0, 255);
constexpr uint32_t kWhite = Rgba(255, 255, 255);

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};
struct Vertex24 {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

class GfxTest : public ::testing::Test {
protected:
    static constexpr int kSize = 16;

    // "null" or "gl" with a screen of side `side`; a GL display that cannot start skips the test.
    void StartDisplay(const char* backend, int side = kSize) {
        setenv("SKARROW_GPU", backend, 1);
        Console().clear();
        Console_SetOutputHook([](const char* text) { Console() += text; });
        screenSide = side;
        const bool started = GR_D3D_Init(nullptr, side, side, 0);
        if (!started || strcmp(GR_D3D_Device->BackendName(), backend) != 0) {
            GTEST_SKIP() << "no " << backend << " device here (OpenGL through EGL could not start)";
        }
        GR_D3D_StartFrame();
        Graphics_Clear(0, 1.0f, 0, kClearColour | kClearDepthBuffer | kClearStencilBuffer);
    }

    void TearDown() override {
        for (GRTexture* t : textures) GR_Texture_Free(t);
        Display_Shutdown();
        Console_SetOutputHook(nullptr);
    }

    static std::string& Console() {
        static std::string text;
        return text;
    }

    gpu::DeviceStats Stats() const { return GR_D3D_Device->Stats(); }

    GRTexture* MakeTexture(int width, int height, const std::vector<uint32_t>& texels) {
        GRTexture* t = GR_Texture_CreateFromPixels(texels.data(), uint32_t(texels.size() * 4), width, height,
                                                   nullptr, TEXFMT_RGBA8, kTexCreateRawCopy);
        textures.push_back(t);
        return t;
    }

    // A 6-vertex textured quad (triangle list) over [x, x + w) x [y, y + h) at depth z.
    void Quad(GRTexture* texture, float x, float y, float w, float h, uint32_t colour, float z = 0) {
        auto* v = static_cast<Vertex24*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, texture, 24, 6));
        ASSERT_NE(v, nullptr);
        const Vertex24 tl{0, 0, colour, x, y, z}, tr{1, 0, colour, x + w, y, z},
            br{1, 1, colour, x + w, y + h, z}, bl{0, 1, colour, x, y + h, z};
        v[0] = tl, v[1] = tr, v[2] = br, v[3] = br, v[4] = bl, v[5] = tl;
    }

    // n untextured vertices of a primitive type, numbered in x so that draws can be told apart.
    void Vertices16(int type, int n, uint32_t colour = kRed) {
        auto* v = static_cast<Vertex16*>(VertexBuilder_AllocVertices(type, nullptr, 16, n));
        ASSERT_NE(v, nullptr);
        for (int i = 0; i < n; ++i) v[i] = {float(i), 0, 0, colour};
    }

    // The screen texture's texels (0xAABBGGRR), row 0 first.
    std::vector<uint32_t> ReadScreen() {
        VertexBuilder_Flush();
        int32_t format = 0;
        uint8_t* block = GR_Screen_GrabRect(0, 0, screenSide, screenSide, &format);
        std::vector<uint32_t> texels(size_t(screenSide) * screenSide);
        if (block) memcpy(texels.data(), block, texels.size() * 4);
        MemMgr_Free(block);
        return texels;
    }
    uint32_t At(const std::vector<uint32_t>& texels, int x, int y) const {
        return texels[y * screenSide + x];
    }

    std::vector<GRTexture*> textures;
    int screenSide = kSize;
};

} // namespace gfx_test
