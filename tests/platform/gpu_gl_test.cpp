// The GL backend keeps Direct3D's meanings: clip-space y up with row 0 on top for drawing, uploads
// and read-backs alike, clockwise front faces, and vertex inputs bound by semantic. Runs offscreen
// (EGL surfaceless); skipped where no GL context can be made.
#include "platform/gpu/gpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace gpu;

constexpr char kVs[] = R"(#version 330 core
in vec2 POSITION0;
in vec2 TEXCOORD0;
in vec4 COLOR0;
out vec2 v_uv;
out vec4 v_colour;
void main() { gl_Position = vec4(POSITION0, 0.5, 1.0); v_uv = TEXCOORD0; v_colour = COLOR0; }
)";
constexpr char kColourPs[] = R"(#version 330 core
in vec2 v_uv;
in vec4 v_colour;
out vec4 o;
void main() { o = v_colour; }
)";
constexpr char kTexturePs[] = R"(#version 330 core
uniform sampler2D image_t0;
layout(std140) uniform Tint_ps0 { vec4 tint; } t;
in vec2 v_uv;
in vec4 v_colour;
out vec4 o;
void main() { o = texture(image_t0, v_uv) * t.tint; }
)";

struct Vertex {
    float x, y, u, v;
    uint32_t colour;
};

class GpuGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceParams params;
        params.backend = Backend::GL;
        std::string why;
        if (Failed(CreateDevice(params, &device, &why))) GTEST_SKIP() << "no OpenGL device: " << why;
        context = device->GetImmediateContext();
        const InputElementDesc elements[] = {{"POSITION", 0, Format::R32G32_Float, 0, 0},
                                             {"TEXCOORD", 0, Format::R32G32_Float, 0, 8},
                                             {"COLOR", 0, Format::R8G8B8A8_UNorm, 0, 16}};
        ASSERT_EQ(device->CreateVertexShader(kVs, strlen(kVs), &vs), kOk);
        ASSERT_EQ(device->CreatePixelShader(kColourPs, strlen(kColourPs), &colourPs), kOk);
        ASSERT_EQ(device->CreateInputLayout(elements, 3, kVs, strlen(kVs), &layout), kOk);
        MakeTarget(4, 4);
    }
    void TearDown() override {
        for (DeviceChild* object : owned) object->Release();
        SafeRelease(rtv);
        SafeRelease(target);
        SafeRelease(layout);
        SafeRelease(colourPs);
        SafeRelease(vs);
        DestroyDevice(device);
    }

    void MakeTarget(uint32_t width, uint32_t height) {
        Texture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = Format::R8G8B8A8_UNorm;
        desc.bindFlags = kBindRenderTarget | kBindShaderResource;
        ASSERT_EQ(device->CreateTexture2D(desc, nullptr, &target), kOk);
        ASSERT_EQ(device->CreateRenderTargetView(target, nullptr, &rtv), kOk);
        const float black[4] = {0, 0, 0, 0};
        context->ClearRenderTargetView(rtv, black);
        context->OMSetRenderTargets(1, &rtv, nullptr);
        const Viewport viewport{0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
        context->RSSetViewports(1, &viewport);
    }

    // Draws a triangle list with the bound pixel shader (the colour one unless set).
    void Draw(const std::vector<Vertex>& vertices, RasterizerState* rasterizer = nullptr) {
        BufferDesc desc;
        desc.byteWidth = static_cast<uint32_t>(vertices.size() * sizeof(Vertex));
        desc.bindFlags = kBindVertexBuffer;
        Buffer* buffer = nullptr;
        const SubresourceData data{vertices.data()};
        ASSERT_EQ(device->CreateBuffer(desc, &data, &buffer), kOk);
        owned.push_back(buffer);
        const uint32_t stride = sizeof(Vertex), offset = 0;
        context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        context->IASetInputLayout(layout);
        context->IASetPrimitiveTopology(Topology::TriangleList);
        context->VSSetShader(vs);
        if (!context->State().pixelShader) context->PSSetShader(colourPs);
        context->RSSetState(rasterizer);
        context->Draw(static_cast<uint32_t>(vertices.size()), 0);
    }

    // The target's texels, row 0 first, as 0xAABBGGRR words.
    std::vector<uint32_t> ReadTarget() {
        Texture2DDesc desc = target->Desc();
        desc.usage = Usage::Staging;
        desc.bindFlags = 0;
        desc.cpuAccessFlags = kCpuAccessRead;
        Texture2D* staging = nullptr;
        EXPECT_EQ(device->CreateTexture2D(desc, nullptr, &staging), kOk);
        context->CopyResource(staging, target);
        MappedSubresource mapped;
        EXPECT_EQ(context->Map(staging, 0, MapKind::Read, 0, &mapped), kOk);
        std::vector<uint32_t> texels(desc.width * desc.height);
        for (uint32_t y = 0; y < desc.height; ++y) {
            memcpy(&texels[y * desc.width], static_cast<uint8_t*>(mapped.data) + y * mapped.rowPitch,
                   desc.width * 4);
        }
        context->Unmap(staging, 0);
        staging->Release();
        return texels;
    }

    Device* device = nullptr;
    Context* context = nullptr;
    VertexShader* vs = nullptr;
    PixelShader* colourPs = nullptr;
    InputLayout* layout = nullptr;
    Texture2D* target = nullptr;
    RenderTargetView* rtv = nullptr;
    std::vector<DeviceChild*> owned;
};

constexpr uint32_t kRed = 0xFF0000FF;

TEST_F(GpuGlTest, ClipSpaceUpIsRowZeroOfTheTarget) {
    // The top-left half of the target: (-1, 1) is its top-left corner.
    Draw({{-1, 1, 0, 0, kRed}, {1, 1, 0, 0, kRed}, {-1, -1, 0, 0, kRed}});
    const std::vector<uint32_t> texels = ReadTarget();
    EXPECT_EQ(texels[0 * 4 + 0], kRed); // top-left
    EXPECT_EQ(texels[0 * 4 + 2], kRed);
    EXPECT_EQ(texels[3 * 4 + 3], 0u); // bottom-right
    EXPECT_EQ(texels[3 * 4 + 2], 0u);
}

TEST_F(GpuGlTest, CullingKeepsClockwiseFrontFaces) {
    RasterizerState* cullBack = nullptr;
    ASSERT_EQ(device->CreateRasterizerState(RasterizerDesc{}, &cullBack), kOk);
    owned.push_back(cullBack);
    // Clockwise on screen (top-left, top-right, bottom-left): a front face, drawn.
    Draw({{-1, 1, 0, 0, kRed}, {1, 1, 0, 0, kRed}, {-1, -1, 0, 0, kRed}}, cullBack);
    // Counter-clockwise on screen: a back face, culled.
    Draw({{1, 1, 0, 0, kRed}, {-1, -1, 0, 0, kRed}, {1, -1, 0, 0, kRed}}, cullBack);
    const std::vector<uint32_t> texels = ReadTarget();
    EXPECT_EQ(texels[0], kRed);
    EXPECT_EQ(texels[3 * 4 + 3], 0u);
}

TEST_F(GpuGlTest, UploadedRowZeroSamplesAtTheTopAndConstantBuffersBindBySlot) {
    const uint32_t texels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    Texture2DDesc desc;
    desc.width = desc.height = 2;
    desc.format = Format::R8G8B8A8_UNorm;
    desc.bindFlags = kBindShaderResource;
    Texture2D* texture = nullptr;
    ShaderResourceView* srv = nullptr;
    ASSERT_EQ(device->CreateTexture2D(desc, nullptr, &texture), kOk);
    context->UpdateSubresource(texture, 0, nullptr, texels, 8, 0);
    ASSERT_EQ(device->CreateShaderResourceView(texture, nullptr, &srv), kOk);
    PixelShader* ps = nullptr;
    ASSERT_EQ(device->CreatePixelShader(kTexturePs, strlen(kTexturePs), &ps), kOk);
    SamplerDesc point;
    point.filter = 0;
    SamplerState* sampler = nullptr;
    ASSERT_EQ(device->CreateSamplerState(point, &sampler), kOk);
    const float white[4] = {1, 1, 1, 1};
    BufferDesc cb;
    cb.byteWidth = 16;
    cb.bindFlags = kBindConstantBuffer;
    Buffer* tint = nullptr;
    ASSERT_EQ(device->CreateBuffer(cb, nullptr, &tint), kOk);
    context->UpdateSubresource(tint, 0, nullptr, white, 0, 0);
    owned.insert(owned.end(), {tint, sampler, ps, srv, texture});

    SafeRelease(rtv);
    SafeRelease(target);
    MakeTarget(2, 2);
    context->PSSetShader(ps);
    context->PSSetShaderResources(0, 1, &srv);
    context->PSSetSamplers(0, 1, &sampler);
    context->PSSetConstantBuffers(0, 1, &tint);
    // A quad whose texture row 0 is at clip-space top.
    Draw({{-1, 1, 0, 0, 0},
          {1, 1, 1, 0, 0},
          {1, -1, 1, 1, 0},
          {1, -1, 1, 1, 0},
          {-1, -1, 0, 1, 0},
          {-1, 1, 0, 0, 0}});
    EXPECT_EQ(ReadTarget(), std::vector<uint32_t>(texels, texels + 4));
}

TEST_F(GpuGlTest, InputLayoutMustFeedEveryDeclaredInput) {
    const InputElementDesc onlyPosition[] = {{"POSITION", 0, Format::R32G32_Float, 0, 0}};
    InputLayout* partial = nullptr;
    EXPECT_EQ(device->CreateInputLayout(onlyPosition, 1, kVs, strlen(kVs), &partial), kInvalidArg);
    EXPECT_EQ(partial, nullptr);
}

TEST_F(GpuGlTest, DiscardAndNoOverwriteMapsKeepWhatEarlierDrawsRead) {
    BufferDesc desc;
    desc.byteWidth = 6 * sizeof(Vertex);
    desc.usage = Usage::Dynamic;
    desc.bindFlags = kBindVertexBuffer;
    desc.cpuAccessFlags = kCpuAccessWrite;
    Buffer* ring = nullptr;
    ASSERT_EQ(device->CreateBuffer(desc, nullptr, &ring), kOk);
    owned.push_back(ring);
    const uint32_t stride = sizeof(Vertex);
    context->IASetInputLayout(layout);
    context->IASetPrimitiveTopology(Topology::TriangleList);
    context->VSSetShader(vs);
    context->PSSetShader(colourPs);
    const Vertex halves[2][3] = {
        {{-1, 1, 0, 0, kRed}, {1, 1, 0, 0, kRed}, {-1, -1, 0, 0, kRed}},
        {{1, 1, 0, 0, 0xFF00FF00}, {1, -1, 0, 0, 0xFF00FF00}, {-1, -1, 0, 0, 0xFF00FF00}}};
    for (uint32_t i = 0; i < 2; ++i) {
        MappedSubresource mapped;
        ASSERT_EQ(
            context->Map(ring, 0, i == 0 ? MapKind::WriteDiscard : MapKind::WriteNoOverwrite, 0, &mapped),
            kOk);
        memcpy(static_cast<uint8_t*>(mapped.data) + i * sizeof halves[i], halves[i], sizeof halves[i]);
        context->Unmap(ring, 0);
        const uint32_t offset = i * sizeof halves[i];
        context->IASetVertexBuffers(0, 1, &ring, &stride, &offset);
        context->Draw(3, 0);
    }
    const std::vector<uint32_t> texels = ReadTarget();
    EXPECT_EQ(texels[0], kRed);
    EXPECT_EQ(texels[15], 0xFF00FF00u);
    EXPECT_EQ(device->Stats().mapsDiscard, 1u);
    EXPECT_EQ(device->Stats().mapsNoOverwrite, 1u);
}

} // namespace
