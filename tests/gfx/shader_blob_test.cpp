// Shader records: the builder's std140 offsets and block sizes against GL's own reflection, the
// reader taking back what the builder wrote, and damaged records refused without a read outside
// their bytes (the records are exact-size copies, so AddressSanitizer sees any such read).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datafile/shader_blob.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_blob.h"
#include "gfx/shader_program.h"
#include "platform/gpu/gl/gl_api.h"
#include "platform/gpu/gpu.h"
#include "runtime/script_exception.h"

namespace {

constexpr char kMixedBlock[] = R"(#version 330 core
layout(std140) uniform Mixed {
    float a;
    vec3 b;
    float c;
    vec2 pairs[3];
    mat4 m;
    mat3 n;
    layout(row_major) mat2x3 r;
    int i;
    vec4 v;
    float tail[2];
    ivec2 iv;
};
out vec4 o;
void main() {
    o = vec4(a + b.x + c + pairs[2].y + m[3].x + n[2].z + r[1].y + float(i) + v.w + tail[1] + float(iv.y));
}
)";

TEST(ShaderBlobGl, BuilderOffsetsAndBlockSizeMatchGlReflection) {
    gpu::DeviceParams params;
    params.backend = gpu::Backend::GL;
    gpu::Device* device = nullptr;
    std::string why;
    if (gpu::Failed(gpu::CreateDevice(params, &device, &why))) GTEST_SKIP() << "no OpenGL device: " << why;
    using namespace gpu::gl;
    if (!glGetUniformIndices || !glGetActiveUniformsiv) {
        gpu::DestroyDevice(device);
        GTEST_SKIP() << "no uniform reflection queries";
    }
    datafile::ShaderStageInfo info;
    std::string error;
    ASSERT_TRUE(datafile::ReflectShaderSource(kMixedBlock, datafile::ShaderStage::Pixel, &info, &error))
        << error;

    constexpr char kVs[] = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    auto compile = [](GLenum stage, const char* text) {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, kVs), ps = compile(GL_FRAGMENT_SHADER, kMixedBlock);
    glAttachShader(program, vs);
    glAttachShader(program, ps);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);

    GLint blockSize = 0;
    glGetActiveUniformBlockiv(program, glGetUniformBlockIndex(program, "Mixed"), GL_UNIFORM_BLOCK_DATA_SIZE,
                              &blockSize);
    ASSERT_EQ(info.buffers.size(), 1u);
    EXPECT_EQ(info.buffers[0].size, static_cast<uint32_t>(blockSize));
    ASSERT_EQ(info.uniforms.size(), 11u);
    for (const datafile::ShaderBlobUniform& u : info.uniforms) {
        const char* name = u.name.c_str();
        GLuint index = GL_INVALID_INDEX;
        glGetUniformIndices(program, 1, &name, &index);
        ASSERT_NE(index, GL_INVALID_INDEX) << name;
        GLint offset = -1;
        glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
        EXPECT_EQ(u.offset, static_cast<uint32_t>(offset)) << name;
    }
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(ps);
    gpu::DestroyDevice(device);
}

constexpr char kVertex[] = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec4 in_Colour;
layout(std140) uniform VertexData { mat4 tx_Matrices[5]; };
out vec4 v_colour;
void main() { gl_Position = tx_Matrices[4] * vec4(in_Position, 1.0); v_colour = in_Colour; }
)";
constexpr char kPixel[] = R"(#version 330 core
layout(std140) uniform PixelData { vec4 tint; vec2 pairs[3]; };
uniform sampler2D tx_BaseTexture;
in vec4 v_colour;
out vec4 o;
void main() { o = texture(tx_BaseTexture, vec2(0.5)) * v_colour * tint + vec4(pairs[0], 0.0, 0.0); }
)";

std::vector<uint8_t> Blob(const char* source, datafile::ShaderStage stage) {
    datafile::ShaderStageInfo info;
    std::string error;
    EXPECT_TRUE(datafile::ReflectShaderSource(source, stage, &info, &error)) << error;
    return datafile::WriteShaderBlob(info, source);
}

void SetWord(std::vector<uint8_t>& blob, size_t at, uint32_t value) {
    memcpy(blob.data() + at, &value, 4);
}
uint32_t Word(const std::vector<uint8_t>& blob, size_t at) {
    uint32_t v = 0;
    memcpy(&v, blob.data() + at, 4);
    return v;
}

TEST(ShaderBlobRead, ReadsBackWhatTheBuilderWrote) {
    const std::vector<uint8_t> vertex = Blob(kVertex, datafile::ShaderStage::Vertex);
    ShaderReflection r;
    ASSERT_TRUE(ShaderBlob_Read(vertex.data(), vertex.size(), &r));
    EXPECT_EQ(r.bytecode, kVertex);
    ASSERT_EQ(r.buffers.size(), 1u);
    EXPECT_EQ(r.buffers[0].name, "VertexData");
    EXPECT_EQ(r.buffers[0].size, 320u);
    ASSERT_EQ(r.uniforms.size(), 1u);
    EXPECT_EQ(r.uniforms[0].name, "tx_Matrices");
    EXPECT_EQ(r.uniforms[0].type, 5u);
    EXPECT_EQ(r.uniforms[0].elements, 5u);
    EXPECT_EQ(r.uniforms[0].size, 320u);
    ASSERT_EQ(r.inputs.size(), 2u);
    EXPECT_EQ(r.inputs[1].semantic, "COLOR");
    const std::vector<uint8_t> pixel = Blob(kPixel, datafile::ShaderStage::Pixel);
    ASSERT_TRUE(ShaderBlob_Read(pixel.data(), pixel.size(), &r));
    ASSERT_EQ(r.samplers.size(), 1u);
    EXPECT_EQ(r.samplers[0].name, "tx_BaseTexture");
    EXPECT_TRUE(r.inputs.empty());
}

// A copy of exactly the damaged bytes, so a read beyond them is a heap overflow.
bool ReadExact(const std::vector<uint8_t>& bytes) {
    const std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) memcpy(copy.get(), bytes.data(), bytes.size());
    ShaderReflection r;
    const bool ok = ShaderBlob_Read(copy.get(), bytes.size(), &r);
    EXPECT_TRUE(ok || (r.uniforms.empty() && r.bytecode.empty()));
    return ok;
}

TEST(ShaderBlobRead, DamagedRecordsAreRefused) {
    const std::vector<uint8_t> good = Blob(kPixel, datafile::ShaderStage::Pixel);
    ASSERT_TRUE(ReadExact(good));
    const uint32_t uniformTable = Word(good, 0x20), bytecode = Word(good, 0x30);
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&, uint32_t uniformTable, uint32_t bytecode);
    };
    const Case cases[] = {
        {"shorter than its header", [](std::vector<uint8_t>& b, uint32_t, uint32_t) { b.resize(0x33); }},
        {"uniform table past the end",
         [](std::vector<uint8_t>& b, uint32_t, uint32_t) { SetWord(b, 0x08, 0x08000000); }},
        {"name offset past the end",
         [](std::vector<uint8_t>& b, uint32_t table, uint32_t) { SetWord(b, table, uint32_t(b.size())); }},
        {"name without its NUL",
         [](std::vector<uint8_t>& b, uint32_t table, uint32_t code) { SetWord(b, table, code); }},
        {"bytecode past the end",
         [](std::vector<uint8_t>& b, uint32_t, uint32_t) { SetWord(b, 0x18, Word(b, 0x18) + 1); }},
        {"table in count only", [](std::vector<uint8_t>& b, uint32_t, uint32_t) { SetWord(b, 0x14, 1); }},
        {"buffer beyond 64 KiB",
         [](std::vector<uint8_t>& b, uint32_t, uint32_t) { SetWord(b, Word(b, 0x1C) + 16, 65552); }},
        {"buffer slot beyond 13",
         [](std::vector<uint8_t>& b, uint32_t, uint32_t) { SetWord(b, Word(b, 0x1C) + 4, 14); }},
        {"offset wrapping past 4 GiB",
         [](std::vector<uint8_t>& b, uint32_t, uint32_t) { SetWord(b, 0x20, 0xFFFFFFF0u); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = good;
        c.damage(damaged, uniformTable, bytecode);
        EXPECT_FALSE(ReadExact(damaged)) << c.what;
    }
    // The last byte cut off: the bytecode runs past the end.
    EXPECT_FALSE(ReadExact(std::vector<uint8_t>(good.begin(), good.end() - 1)));
    EXPECT_FALSE(ReadExact({}));
}

TEST(ShaderBlobRead, ADamagedRecordFailsTheLinkWithItsStagesText) {
    const std::vector<uint8_t> vertex = Blob(kVertex, datafile::ShaderStage::Vertex);
    const std::vector<uint8_t> pixel = Blob(kPixel, datafile::ShaderStage::Pixel);
    std::vector<uint8_t> cut(pixel.begin(), pixel.begin() + 40);
    struct Case {
        const std::vector<uint8_t>* vertex;
        const std::vector<uint8_t>* pixel;
        const char* text;
        uint8_t stage;
    };
    const Case cases[] = {{&cut, &pixel, "Vertex shader not compatible with this device", 0},
                          {&vertex, &cut, "Pixel shader not compatible with this device", 1}};
    for (const Case& c : cases) {
        CShader shader;
        shader.vertexRecord = c.vertex->data();
        shader.vertexRecordSize = c.vertex->size();
        shader.pixelRecord = c.pixel->data();
        shader.pixelRecordSize = c.pixel->size();
        EXPECT_FALSE(Shader_Prepare(&shader));
        ASSERT_TRUE(shader.errorText.has_value());
        EXPECT_EQ(*shader.errorText, c.text);
        EXPECT_EQ(shader.errorStage, c.stage);
        EXPECT_EQ(shader.program, -1);
        EXPECT_EQ(shader.builtinUniforms[SHADER_U_MATRICES], -1);
    }
    // One record only: its text is the build error of its stage.
    const char buildError[] = "ERROR: 0:3: 'x' : undeclared identifier";
    CShader failed;
    failed.pixelRecord = reinterpret_cast<const uint8_t*>(buildError);
    failed.pixelRecordSize = 12; // the text runs on past what may be read
    EXPECT_FALSE(Shader_Link(&failed));
    EXPECT_EQ(*failed.errorText, "ERROR: 0:3: ");
    EXPECT_EQ(failed.errorStage, 1);
    // Using it reports the text as a runtime error, remembering which shader and stage.
    failed.name = "sh_broken";
    std::string raised;
    try {
        Shader_ReportLinkError(&failed);
    } catch (const RuntimeErrorException& e) {
        raised = e.message();
    }
    EXPECT_EQ(raised, "ERROR: 0:3: ");
    EXPECT_STREQ(Shader_LastLinkErrorName(), "sh_broken");
    EXPECT_EQ(Shader_LastLinkErrorStage(), 1);
}

} // namespace
