// The shader records' tables as the builder reads them from GLSL declarations: std140 offsets and
// sizes, samplers and the input signature, and what it refuses. (Offsets are checked against GL's
// own reflection in tests/gfx/shader_blob_test.cpp.)
#include "datafile/shader_blob.h"

#include <gtest/gtest.h>

using namespace datafile;

namespace {

ShaderStageInfo Reflect(const std::string& source, ShaderStage stage = ShaderStage::Pixel) {
    ShaderStageInfo info;
    std::string error;
    EXPECT_TRUE(ReflectShaderSource(source, stage, &info, &error)) << error;
    return info;
}

TEST(ShaderBlobBuilder, BlockMembersTakeStd140OffsetsAndTheirUsedSizes) {
    const ShaderStageInfo info = Reflect(R"(#version 330 core
// a comment with uniform float notInABlock;
layout(std140) uniform First {
    float a;        // 0
    vec3 b;         // 16, a float may follow in its last component
    float c;        // 28
    vec2 pairs[3];  // 32: one register each, the last used to 8 bytes
    mat4 m;         // 80
    mat3 n;         // 144: three columns of three
    layout(row_major) mat2x3 r; // 192: three rows of two
    int i;          // 240
    bool flag;      // 244
    uvec4 u;        // 256
} first;
layout(std140) uniform Second { vec4 v; };
uniform sampler2D tx_BaseTexture;
uniform sampler2D other, third;
void main() { }
)");
    ASSERT_EQ(info.buffers.size(), 2u);
    EXPECT_EQ(info.buffers[0].name, "First");
    EXPECT_EQ(info.buffers[0].slot, 0u);
    EXPECT_EQ(info.buffers[0].size, 272u);
    EXPECT_EQ(info.buffers[1].slot, 1u);
    EXPECT_EQ(info.buffers[1].size, 16u);
    struct Expected {
        const char* name;
        uint32_t offset, size, type, columns, rows, elements;
    };
    const Expected expected[] = {
        {"a", 0, 4, kShaderTypeFloat, 1, 1, 0},     {"b", 16, 12, kShaderTypeFloat, 3, 1, 0},
        {"c", 28, 4, kShaderTypeFloat, 1, 1, 0},    {"pairs", 32, 40, kShaderTypeFloat, 2, 1, 3},
        {"m", 80, 64, kShaderTypeMatrix, 4, 4, 0},  {"n", 144, 44, kShaderTypeMatrix, 3, 3, 0},
        {"r", 192, 40, kShaderTypeMatrix, 2, 3, 0}, {"i", 240, 4, kShaderTypeInt, 1, 1, 0},
        {"flag", 244, 4, kShaderTypeBool, 1, 1, 0}, {"u", 256, 16, kShaderTypeUint, 4, 1, 0},
        {"v", 0, 16, kShaderTypeFloat, 4, 1, 0}};
    ASSERT_EQ(info.uniforms.size(), std::size(expected));
    for (size_t k = 0; k < std::size(expected); ++k) {
        const ShaderBlobUniform& u = info.uniforms[k];
        SCOPED_TRACE(u.name);
        EXPECT_EQ(u.name, expected[k].name);
        EXPECT_EQ(u.buffer, k < 10 ? 0u : 1u);
        EXPECT_EQ(u.offset, expected[k].offset);
        EXPECT_EQ(u.size, expected[k].size);
        EXPECT_EQ(u.type, expected[k].type);
        EXPECT_EQ(u.columns, expected[k].columns);
        EXPECT_EQ(u.rows, expected[k].rows);
        EXPECT_EQ(u.elements, expected[k].elements);
    }
    ASSERT_EQ(info.samplers.size(), 3u);
    EXPECT_EQ(info.samplers[0].name, "tx_BaseTexture");
    EXPECT_EQ(info.samplers[2].name, "third");
    EXPECT_EQ(info.samplers[2].slot, 2u);
}

TEST(ShaderBlobBuilder, VertexInputsAreSignatureElementsByLocation) {
    const ShaderStageInfo info = Reflect(R"(#version 330 core
layout(location = 2) in vec4 in_Colour;
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec2 in_TextureCoord1;
layout(location = 3) in vec3 NORMAL;
out vec4 v_colour;
vec4 Shade(in vec4 c) { return c; }
void main() { gl_Position = vec4(in_Position, 1.0); v_colour = Shade(in_Colour); }
)",
                                         ShaderStage::Vertex);
    ASSERT_EQ(info.inputs.size(), 4u);
    const std::pair<const char*, uint32_t> expected[] = {
        {"POSITION", 0}, {"TEXCOORD", 1}, {"COLOR", 0}, {"NORMAL", 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(info.inputs[i].semantic, expected[i].first) << i;
        EXPECT_EQ(info.inputs[i].index, expected[i].second) << i;
    }
}

TEST(ShaderBlobBuilder, WhatAConstantBufferCannotHoldIsRefused) {
    struct Case {
        const char* source;
        ShaderStage stage;
        const char* reason; // a part of the error
    };
    const Case cases[] = {
        {"uniform float loose;", ShaderStage::Pixel, "outside a uniform block"},
        {"uniform Plain { float a; };", ShaderStage::Pixel, "must be layout(std140)"},
        {"struct S { float a; }; layout(std140) uniform B { S s; };", ShaderStage::Pixel, "not supported"},
        {"uniform samplerCube cube;", ShaderStage::Pixel, "only sampler2D"},
        {"in vec3 in_Position;", ShaderStage::Vertex, "needs layout(location = n)"},
        {"layout(location = 1) in vec3 in_Position;", ShaderStage::Vertex, "location 0 is missing"},
        {"layout(location = 0) in vec3 in_Whatever;", ShaderStage::Vertex, "names no semantic"},
        {"layout(std140) uniform B { float a; }; layout(std140) uniform B { float b; };", ShaderStage::Pixel,
         "declared twice"},
    };
    for (const Case& c : cases) {
        ShaderStageInfo info;
        std::string error;
        EXPECT_FALSE(ReflectShaderSource(c.source, c.stage, &info, &error)) << c.source;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.source << ": " << error;
    }
    // Pixel-stage inputs are the vertex stage's outputs: no signature, nothing refused.
    EXPECT_TRUE(Reflect("in vec4 v_colour;").inputs.empty());
}

TEST(ShaderBlobBuilder, ABlockNameBothStagesDeclareIsRefused) {
    const std::string vs = "layout(location = 0) in vec3 in_Position;\n"
                           "layout(std140) uniform Material { vec4 a; };\n";
    std::vector<uint8_t> vertex, pixel;
    std::string error;
    EXPECT_FALSE(
        BuildShaderBlobs(vs, "layout(std140) uniform Material { vec4 b; };", &vertex, &pixel, &error));
    EXPECT_NE(error.find("Material is declared by both stages"), std::string::npos) << error;
    EXPECT_TRUE(
        BuildShaderBlobs(vs, "layout(std140) uniform PixelMaterial { vec4 b; };", &vertex, &pixel, &error))
        << error;
    EXPECT_FALSE(vertex.empty());
    EXPECT_FALSE(pixel.empty());
}

} // namespace
