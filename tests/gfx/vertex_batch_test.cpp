// The vertex batch: when it appends and when it draws, how strips and fans reach the device, the
// ring of dynamic buffers across frames, and what it refuses. Each case runs on the null device
// and, where one can start, on OpenGL.
#include "gfx_fixture.h"

#include "gfx/render_state.h"

namespace gfx_test {
namespace {

class VertexBatchTest : public GfxTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        StartDisplay(GetParam());
        if (IsSkipped()) return;
        gpu::NullDevice_SetRecording(GR_D3D_Device, true);
        before = Stats();
    }
    uint64_t Draws() const { return Stats().draws - before.draws; }
    uint64_t VerticesDrawn() const { return Stats().verticesDrawn - before.verticesDrawn; }
    bool OnNull() const { return strcmp(GetParam(), "null") == 0; }

    std::vector<uint32_t> RingSizes() const {
        std::vector<uint32_t> sizes;
        for (const VertexBufferGPU* b = VertexBuilder_Ring(); b; b = b->next) sizes.push_back(b->size);
        return sizes;
    }

    gpu::DeviceStats before;
};

TEST_P(VertexBatchTest, QuadsOfOneTextureShareOneDrawAndAnotherTextureSplitsThem) {
    GRTexture* a = MakeTexture(1, 1, {kWhite});
    GRTexture* b = MakeTexture(1, 1, {kRed});
    Quad(a, 0, 0, 4, 4, kWhite);
    Quad(a, 4, 0, 4, 4, kWhite);
    VertexBuilder_Flush();
    EXPECT_EQ(Draws(), 1u);
    EXPECT_EQ(VerticesDrawn(), 12u);

    Quad(a, 0, 0, 4, 4, kWhite);
    Quad(b, 4, 0, 4, 4, kWhite);
    Quad(a, 8, 0, 4, 4, kWhite);
    VertexBuilder_Flush();
    EXPECT_EQ(Draws(), 4u);
}

TEST_P(VertexBatchTest, StripsAreNeverAppendedTo) {
    Vertices16(PRIM_TRIANGLESTRIP, 4);
    Vertices16(PRIM_TRIANGLESTRIP, 4);
    VertexBuilder_Flush();
    EXPECT_EQ(Draws(), 2u);
}

TEST_P(VertexBatchTest, FanBecomesATriangleListAndAShortFanDrawsNothing) {
    Vertices16(PRIM_TRIANGLEFAN, 5);
    VertexBuilder_Flush();
    EXPECT_EQ(Draws(), 1u);
    EXPECT_EQ(VerticesDrawn(), 9u);
    if (OnNull()) {
        const gpu::NullDraw& draw = gpu::NullDevice_Draws(GR_D3D_Device).back();
        EXPECT_EQ(draw.topology, gpu::Topology::TriangleList);
        std::vector<float> order;
        for (size_t i = 0; i + sizeof(Vertex16) <= draw.vertices.size(); i += sizeof(Vertex16)) {
            order.push_back(reinterpret_cast<const Vertex16*>(&draw.vertices[i])->x);
        }
        EXPECT_EQ(order, (std::vector<float>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    }

    Vertices16(PRIM_TRIANGLEFAN, 2);
    VertexBuilder_Flush();
    EXPECT_EQ(Draws(), 1u);
    EXPECT_EQ(VertexBuilder_Pending(), 0);
}

TEST_P(VertexBatchTest, OneRequestAboveTheBatchLimitIsServedAsOneBatch) {
    Vertices16(PRIM_TRIANGLELIST, 20000);
    VertexBuilder_Flush();
    EXPECT_EQ(Draws(), 1u);
    EXPECT_EQ(VerticesDrawn(), 20000u);
}

TEST_P(VertexBatchTest, BatchLargerThanEveryFreeBufferGetsABufferOfExactlyItsSize) {
    Vertices16(PRIM_TRIANGLELIST, 3);
    VertexBuilder_Flush();
    ASSERT_EQ(RingSizes(), std::vector<uint32_t>{589824u});
    // 30,000 textured vertices: 720,000 bytes; the one buffer was mapped in this frame.
    ASSERT_NE(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, nullptr, 24, 30000), nullptr);
    VertexBuilder_Flush();
    EXPECT_EQ(RingSizes(), (std::vector<uint32_t>{589824u, 720000u}));
}

TEST_P(VertexBatchTest, BufferMappedThisFrameIsNeverTakenWithDiscard) {
    // Batches of 300,000 bytes: two never fit in one 589,824-byte buffer.
    auto batch = [] {
        ASSERT_NE(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, nullptr, 24, 12500), nullptr);
        VertexBuilder_Flush();
    };
    for (int i = 0; i < 3; ++i) batch();
    EXPECT_EQ(RingSizes().size(), 3u);
    EXPECT_EQ(Stats().mapsDiscard - before.mapsDiscard, 3u);
    EXPECT_EQ(Stats().mapsNoOverwrite - before.mapsNoOverwrite, 0u);

    // Next frame the first buffer, mapped only in the frame before, is taken again with discard;
    // a small batch then appends to it without waiting.
    VertexBuilder_EndFrame();
    batch();
    Vertices16(PRIM_TRIANGLELIST, 3);
    VertexBuilder_Flush();
    EXPECT_EQ(RingSizes().size(), 3u);
    EXPECT_EQ(Stats().mapsDiscard - before.mapsDiscard, 4u);
    EXPECT_EQ(Stats().mapsNoOverwrite - before.mapsNoOverwrite, 1u);
    EXPECT_EQ(VertexBuilder_Ring()->lastMappedFrame, VertexBuilder_Stats().frame);
}

TEST_P(VertexBatchTest, RenderStateChangeBetweenTwoDrawsFlushesTheFirst) {
    GRTexture* t = MakeTexture(1, 1, {kWhite});
    Quad(t, 0, 0, 4, 4, kWhite);
    RenderStateManager::SetRenderState(RS_FOGENABLE, 1);
    Quad(t, 4, 0, 4, 4, kWhite);
    VertexBuilder_Flush();
    EXPECT_EQ(Draws(), 2u);
    // Setting a state and setting it back before the next draw leaves nothing to apply.
    RenderStateManager::SetRenderState(RS_BLENDENABLE, 0);
    RenderStateManager::SetRenderState(RS_BLENDENABLE, 1);
    EXPECT_FALSE(RenderStateManager::AnyDirty());
    Quad(t, 0, 0, 4, 4, kWhite);
    Quad(t, 4, 0, 4, 4, kWhite);
    VertexBuilder_Flush();
    EXPECT_EQ(Draws(), 3u);
}

TEST_P(VertexBatchTest, UnknownUserFormatReservesNothing) {
    EXPECT_EQ(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, nullptr, 0x10003E7, 3), nullptr);
    EXPECT_EQ(VertexBuilder_Pending(), 0);
    EXPECT_NE(Console().find("Invalid vertex format: 0x10003e7\n"), std::string::npos);
    VertexBuilder_Flush();
    EXPECT_EQ(Draws(), 0u);
}

TEST_P(VertexBatchTest, FailedRingBufferDropsItsBatchAndReportsOnce) {
    GR_D3D_Device->InjectCreateFailure(gpu::kOutOfMemory);
    ::testing::internal::CaptureStderr();
    Vertices16(PRIM_TRIANGLELIST, 3);
    VertexBuilder_Flush();
    const std::string boxes = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(VertexBuilder_Pending(), 0);
    EXPECT_EQ(VertexBuilder_Ring(), nullptr);
    const std::string report =
        "Win32 function failed: HRESULT: 0x8007000e - There is not enough memory for the "
        "request.\n\nCall: GR_D3D_Device->CreateBuffer at line 279 in file /VertexBuilderM";
    const size_t at = boxes.find(report);
    EXPECT_NE(at, std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("Win32 function failed", at + 1), std::string::npos);

    Vertices16(PRIM_TRIANGLELIST, 3);
    VertexBuilder_Flush();
    EXPECT_EQ(Draws(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, VertexBatchTest, ::testing::Values("null", "gl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(VertexBatch, ReturnedVerticesNeverLeaveLessThanNothingPending) {
    ASSERT_NE(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, nullptr, 16, 3), nullptr);
    VertexBuilder_ReturnVertices(1);
    EXPECT_EQ(VertexBuilder_Pending(), 2);
    VertexBuilder_ReturnVertices(5);
    EXPECT_EQ(VertexBuilder_Pending(), 0);
    VertexBuilder_Flush();
}

TEST(VertexBatch, DrawDepthStaysWithinTheDepthRange) {
    SetCurrentDrawDepth(20000);
    EXPECT_EQ(GetCurrentDrawDepth(), 16000.0f);
    EXPECT_EQ(ClampDepth(-17000), -16000.0f);
    EXPECT_EQ(ClampDepth(123.5f), 123.5f);
    SetCurrentDrawDepth(0);
}

} // namespace
} // namespace gfx_test
