// A 64 x 64 display on a chosen GPU backend with the default 2D view (room pixels are target
// pixels) and a fresh draw state: the primitives' vertices as the null device records them, or
// the pixels OpenGL draws from them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "draw/draw_state.h"
#include "draw/quad_colours.h"
#include "gfx/clear.h"
#include "gfx/display.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"
#include "platform/gpu/null/null_gpu.h"

namespace draw_test {

// One vertex of a recorded draw, whichever of the two built-in layouts it came in.
struct DrawnVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
struct Drawn {
    gpu::Topology topology;
    uint32_t stride;
    std::vector<DrawnVertex> vertices;

    float MinX() const {
        return Reduce([](float a, float b) { return a < b ? a : b; }, &DrawnVertex::x);
    }
    float MaxX() const {
        return Reduce([](float a, float b) { return a > b ? a : b; }, &DrawnVertex::x);
    }
    float MinY() const {
        return Reduce([](float a, float b) { return a < b ? a : b; }, &DrawnVertex::y);
    }
    float MaxY() const {
        return Reduce([](float a, float b) { return a > b ? a : b; }, &DrawnVertex::y);
    }

private:
    template <typename F>
    float Reduce(F f, float DrawnVertex::*field) const {
        float r = vertices.empty() ? 0.0f : vertices[0].*field;
        for (const DrawnVertex& v : vertices) r = f(r, v.*field);
        return r;
    }
};

// The draw state as a game starts with it: white, opaque, precision 24, the primitive offset on.
inline void ResetDrawState() {
    g_DrawState = DrawState{};
    g_DrawState.colour = 0xFFFFFFFFu;
    GR_Draw_InitCirclePrecision();
    g_CornerIdMarking = false;
    SetCurrentDrawDepth(0.0f);
}

class DrawTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    // "null" or "gl"; a GL display that cannot start skips the test.
    void StartDisplay(const char* backend) {
        ResetDrawState();
        setenv("SKARROW_GPU", backend, 1);
        Console().clear();
        Console_SetOutputHook([](const char* text) { Console() += text; });
        const bool started = GR_D3D_Init(nullptr, kSize, kSize, 0);
        if (!started || strcmp(GR_D3D_Device->BackendName(), backend) != 0) {
            GTEST_SKIP() << "no " << backend << " device here (OpenGL through EGL could not start)";
        }
        GR_D3D_StartFrame();
        Graphics_Clear(0, 1.0f, 0, kClearColour | kClearDepthBuffer | kClearStencilBuffer);
        gpu::NullDevice_SetRecording(GR_D3D_Device, true);
    }

    void TearDown() override {
        if (GR_D3D_Device) Display_Shutdown();
        Console_SetOutputHook(nullptr);
        ResetDrawState();
    }

    static std::string& Console() {
        static std::string text;
        return text;
    }

    // The draws the batch makes of what `draw` writes into it (null device).
    static std::vector<Drawn> Capture(const std::function<void()>& draw) {
        VertexBuilder_Flush();
        gpu::NullDevice_ClearDraws(GR_D3D_Device);
        draw();
        VertexBuilder_Flush();
        std::vector<Drawn> out;
        for (const gpu::NullDraw& d : gpu::NullDevice_Draws(GR_D3D_Device)) {
            Drawn drawn{d.topology, d.stride, {}};
            for (size_t at = 0; at + d.stride <= d.vertices.size(); at += d.stride) {
                const uint8_t* p = &d.vertices[at];
                DrawnVertex v{};
                if (d.stride == 16) {
                    memcpy(&v.x, p, 12);
                    memcpy(&v.colour, p + 12, 4);
                } else {
                    memcpy(&v.u, p, 8);
                    memcpy(&v.colour, p + 8, 4);
                    memcpy(&v.x, p + 12, 12);
                }
                drawn.vertices.push_back(v);
            }
            out.push_back(std::move(drawn));
        }
        return out;
    }

    // The screen texture's texels (0xAABBGGRR), row 0 first.
    static std::vector<uint32_t> ReadScreen() {
        VertexBuilder_Flush();
        int32_t format = 0;
        uint8_t* block = GR_Screen_GrabRect(0, 0, kSize, kSize, &format);
        std::vector<uint32_t> texels(kSize * kSize);
        if (block) memcpy(texels.data(), block, texels.size() * 4);
        MemMgr_Free(block);
        return texels;
    }
};

} // namespace draw_test
