// The swap chain's recreate test, one line per reason, and the frame copy: the frame texture drawn
// upright onto the back buffer through the built-in shaders, everything as before it afterwards.
#include "gfx_fixture.h"

#include "datafile/shader_blob.h"
#include "gfx/display_internal.h"
#include "gfx/main_window_state.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/render_targets.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "gfx/swap_chain_copy.h"
#include "platform/shared_block/shared_block.h"
#include "platform/window/null/null_window.h"

namespace gfx_test {
namespace {

class SwapChainCopyTest : public GfxTest {
protected:
    void TearDown() override {
        GR_Shader_SetCurrent(nullptr);
        ShaderProgram_FreeAll();
        GfxTest::TearDown();
        if (window) PlatformWindow_Destroy(window);
        platform::ResetMessageQueue();
        g_Sync = false;
        g_pSharedRunnerBlock->fullscreen = g_pSharedRunnerBlock->exclusiveFullscreen = 0;
    }

    // The back buffer's texels, row 0 first.
    std::vector<uint32_t> BackBuffer() {
        gpu::Texture2D* buffer = Display_SwapChain()->GetBuffer();
        gpu::Texture2DDesc desc = buffer->Desc();
        desc.usage = gpu::Usage::Staging;
        desc.bindFlags = 0;
        desc.cpuAccessFlags = gpu::kCpuAccessRead;
        gpu::Texture2D* staging = nullptr;
        EXPECT_EQ(GR_D3D_Device->CreateTexture2D(desc, nullptr, &staging), gpu::kOk);
        GR_D3D_Context->CopyResource(staging, buffer);
        gpu::MappedSubresource mapped;
        GR_D3D_Context->Map(staging, 0, gpu::MapKind::Read, 0, &mapped);
        std::vector<uint32_t> texels(size_t(desc.width) * desc.height);
        for (uint32_t y = 0; y < desc.height; ++y) {
            memcpy(&texels[size_t(y) * desc.width],
                   static_cast<uint8_t*>(mapped.data) + size_t(y) * mapped.rowPitch, desc.width * 4);
        }
        GR_D3D_Context->Unmap(staging, 0);
        staging->Release();
        return texels;
    }

    void Rectangle(float x0, float y0, float x1, float y1, uint32_t colour) {
        auto* v = static_cast<Vertex16*>(VertexBuilder_AllocVertices(PRIM_TRIANGLESTRIP, nullptr, 16, 4));
        ASSERT_NE(v, nullptr);
        v[0] = {x0, y0, 0, colour}, v[1] = {x1, y0, 0, colour}, v[2] = {x0, y1, 0, colour},
        v[3] = {x1, y1, 0, colour};
    }

    PlatformWindow* window = nullptr;
};

TEST_F(SwapChainCopyTest, EachRecreateReasonPrintsItsLine) {
    setenv("SKARROW_GPU", "null", 1);
    Console().clear();
    Console_SetOutputHook([](const char* text) { Console() += text; });
    WindowCreateParams params;
    params.width = 64;
    params.height = 64;
    window = NullWindow_Create(params);
    ASSERT_TRUE(GR_D3D_Init(window, 64, 64, 0));
    int screenWidth = 0, screenHeight = 0;
    window->GetScreenSize(&screenWidth, &screenHeight);
    int x = 0, y = 0;
    window->GetPosition(&x, &y);
    display_detail::DisplayState& d = display_detail::g_Display;
    const struct {
        const char* what;
        uint32_t flags;
        std::function<void()> change, undo;
        bool recreate;
        const char* line;
    } cases[] = {
        {"nothing", 0, [] {}, [] {}, false, ""},
        {"sync", 0, [] { g_Sync = true; }, [] { g_Sync = false; }, true,
         "VSync setting changed (was: 0, want: 1) - need to recreate swap chain\n"},
        {"flags", 0x20, [] {}, [] {}, true,
         "Screen flags changed (was: 0x00000000, want: 0x00000020) - need to recreate swap chain\n"},
        {"full screen", 0,
         [] { g_pSharedRunnerBlock->fullscreen = g_pSharedRunnerBlock->exclusiveFullscreen = 1; },
         [] { g_pSharedRunnerBlock->fullscreen = g_pSharedRunnerBlock->exclusiveFullscreen = 0; }, true,
         "Fullscreen state changed (was: 0, want: 1) - need to recreate swap chain\n"},
        {"kind", 0, [&] { d.legacy = true; }, [&] { d.legacy = false; }, true,
         "Swapchain API type changed (was legacy: 1, need legacy: 0) - need to recreate swap chain\n"},
        {"off every display", 0, [&] { window->SetPosition(-100000, -100000); },
         [&] { window->SetPosition(x, y); }, true,
         "Swap chain output not currently available (window spanning monitors?) - will recreate\n"},
        {"the other display", 0, [&] { window->SetPosition(screenWidth + 10, 10); },
         [&] { window->SetPosition(x, y); }, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Console().clear();
        EXPECT_EQ(Display_SwapChainNeedsRecreate(c.flags), c.recreate);
        EXPECT_EQ(Console(), c.line);
        c.undo();
    }
    // A real change of flags makes the swap chain again, and it then records them.
    Console().clear();
    CreateSwapChain(window, 64, 64, 0x20);
    EXPECT_NE(Console().find("Screen flags changed"), std::string::npos);
    Console().clear();
    EXPECT_FALSE(Display_SwapChainNeedsRecreate(0x20));
}

TEST_F(SwapChainCopyTest, TheFrameIsCopiedUprightThroughTheBuiltInShaders) {
    StartDisplay("gl", 64);
    Graphics_Clear(kBlue, 1.0f, 0, kClearColour);
    Rectangle(0, 0, 16, 8, kRed);
    // A current user shader (everything it draws is green) is set aside for the copy.
    std::vector<uint8_t> vertex, pixel;
    std::string error;
    ASSERT_TRUE(datafile::BuildShaderBlobs(
        "#version 330 core\nlayout(location = 0) in vec3 in_Position;\n"
        "void main() { gl_Position = vec4(in_Position, 1.0); }\n",
        "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(0, 1, 0, 1); }\n", &vertex, &pixel, &error))
        << error;
    CShader shader;
    shader.vertexRecord = vertex.data(), shader.vertexRecordSize = vertex.size();
    shader.pixelRecord = pixel.data(), shader.pixelRecordSize = pixel.size();
    ASSERT_TRUE(Shader_Prepare(&shader));
    GR_Shader_SetCurrent(&shader);
    GR_D3D_Present(true);
    EXPECT_EQ(GR_Shader_Current(), &shader);
    const std::vector<uint32_t> back = BackBuffer();
    ASSERT_EQ(back.size(), 64u * 64);
    EXPECT_EQ(back[2 * 64 + 2], kRed);
    EXPECT_EQ(back[2 * 64 + 20], kBlue);
    EXPECT_EQ(back[20 * 64 + 2], kBlue);
    EXPECT_EQ(back[63 * 64 + 63], kBlue);
}

TEST_F(SwapChainCopyTest, AfterAPresentEveryStateAndMatrixIsAsBefore) {
    StartDisplay("gl", 64);
    RenderStateManager::SetRenderState(RS_BLENDENABLE, 0);
    RenderStateManager::SetRenderState(RS_CULLMODE, 2);
    RenderStateManager::SetRenderState(RS_ZTESTENABLE, 1);
    RenderStateManager::SetRenderState(RS_ZFUNC, 4);
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, 7);
    RenderStateManager::SetRenderState(RS_ALPHATESTENABLE, 1);
    Matrix44 world;
    Matrix_Identity(&world);
    world.m[12] = 3;
    GR_SetMatrix(MATRIX_WORLD, world);
    GR_SetViewport(2, 4, 40, 50);
    GR_SetScissor(3, 5, 20, 30);
    GRTexture* texture = MakeTexture(1, 1, {kWhite});
    struct Snapshot {
        Matrix44 matrices[5];
        int viewport[4], scissor[4];
        gpu::RenderTargetBlendDesc blend;
        gpu::DepthStencilDesc depth;
        gpu::RasterizerDesc raster;
        GRTexture* stage0;
        int targetTop;
    };
    auto snapshot = [&] {
        Quad(texture, 0, 0, 4, 4, kWhite);
        VertexBuilder_Flush();
        Snapshot s;
        for (int i = 0; i < 5; ++i) GR_GetMatrix(i, &s.matrices[i]);
        GR_GetViewport(&s.viewport[0], &s.viewport[1], &s.viewport[2], &s.viewport[3]);
        GR_GetScissor(&s.scissor[0], &s.scissor[1], &s.scissor[2], &s.scissor[3]);
        const gpu::PipelineState& p = GR_D3D_Context->State();
        s.blend = p.blendState->GetDesc().renderTarget[0];
        s.depth = p.depthStencilState->GetDesc();
        s.raster = p.rasterizerState->GetDesc();
        s.stage0 = RenderStateManager::GetTexture(0);
        s.targetTop = GR_RenderTargetTopIndex();
        return s;
    };
    const Snapshot before = snapshot();
    GR_D3D_Present(true);
    GR_D3D_StartFrame();
    EXPECT_EQ(RenderStateManager::GetTexture(0), before.stage0);
    const Snapshot after = snapshot();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(memcmp(after.matrices[i].m, before.matrices[i].m, 64), 0) << i;
    EXPECT_EQ(memcmp(after.viewport, before.viewport, sizeof before.viewport), 0);
    EXPECT_EQ(memcmp(after.scissor, before.scissor, sizeof before.scissor), 0);
    EXPECT_FALSE(after.blend.blendEnable);
    EXPECT_EQ(after.blend.renderTargetWriteMask, 7);
    EXPECT_TRUE(after.depth.depthEnable);
    EXPECT_EQ(after.depth.depthFunc, before.depth.depthFunc);
    EXPECT_EQ(after.raster.cullMode, gpu::CullMode::Back);
    EXPECT_EQ(after.targetTop, before.targetTop);
    EXPECT_EQ(GR_RenderTargetTop().colours[0], GR_ScreenTexture());
}

} // namespace
} // namespace gfx_test
