// Shader programs: a shader asset's vertex and pixel records made into device shaders linked as one
// program, a constant buffer with a CPU copy for every constant buffer of either stage, the flat
// list of uniforms that scripts address by index, the sampler slots, and an input layout per
// vertex format drawn with the program, made when first drawn.
//
// Uniform writes (shader_uniforms.h) go into the CPU copies and mark their buffer dirty; the vertex
// batch commits the dirty buffers just before it draws with the program. Programs live until the
// program ends: a device loss releases their device objects and the recovery makes them again from
// the kept records, with the CPU copies (so the values set before the loss) and the uniform and
// sampler lists unchanged.
//
// GL has one binding space for uniform blocks where Direct3D has one per stage: a vertex-stage
// buffer of slot n binds at n, a pixel-stage one above the vertex stage's slots (the GPU stand-in
// places them); a block declared by both stages is one block to GL, which is why the record
// builder refuses one name in both stages.
//
// Main thread only.
#pragma once

#include "gfx/shader_blob.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gpu {
class Buffer;
class InputLayout;
class PixelShader;
class VertexShader;
} // namespace gpu
struct CShader;

struct ShaderConstantBuffer {
    uint32_t slot;
    uint32_t size;
    int stage;                // 0 vertex, 1 pixel
    std::vector<uint8_t> cpu; // zeroed at creation; kept through device losses
    gpu::Buffer* buffer;      // null while released, or when it could not be made
    bool dirty;               // written since its last upload
};
struct ShaderSampler {
    std::string name;
    uint32_t slot;
    int stage;
};
struct ShaderUniform {
    std::string name;
    uint8_t* data;   // into its buffer's CPU copy, at the offset
    int buffer;      // into the program's buffers
    uint32_t offset; // bytes into the buffer
    uint32_t size;   // bytes; offset + size lies inside the buffer
    uint32_t type;   // 5: matrix
    uint32_t columns, rows, elements;
};
struct ShaderInputElement {
    int usage;           // vertex usage code (1 POSITION, 2 COLOR, 3 NORMAL, 4 TEXCOORD, ...)
    uint32_t usageIndex; // semantic index
};

struct ShaderProgram {
    gpu::VertexShader* vertexShader = nullptr;
    gpu::PixelShader* pixelShader = nullptr;
    ShaderReflection vertex, pixel;
    std::vector<ShaderConstantBuffer> buffers; // the vertex stage's first
    std::vector<ShaderSampler> samplers;
    std::vector<ShaderUniform> uniforms; // the vertex stage's first
    std::vector<ShaderInputElement> inputs;
    struct Layout {
        uint32_t format;
        gpu::InputLayout* layout; // null: the format cannot feed this program
    };
    std::vector<Layout> layouts;
    int lastLayout = -1;
};

// Makes a program from a vertex and a pixel record (each with the bytes that may be read from it)
// -> its index in the program table; -1 when the vertex record is damaged or its shader cannot be
// made, -2 for the pixel record, its shader or the link. Without a device the program is made
// without device objects (the device's creation makes them).
int ShaderProgram_Create(const uint8_t* vertexBlob, size_t vertexSize, const uint8_t* pixelBlob,
                         size_t pixelSize);
// The program at an index, or null.
ShaderProgram* ShaderProgram_Get(int index);
int ShaderProgram_Count();
// Uploads each dirty buffer's CPU copy (clearing its flag), then binds every buffer at its slot of
// its stage.
void ShaderProgram_CommitConstants(ShaderProgram* program);
// The input layout of a vertex format (16, 24, 36 or a user format id) -> null when the format
// cannot feed the program ("Could not generate input layout ..." once per format).
gpu::InputLayout* ShaderProgram_GetInputLayout(ShaderProgram* program, uint32_t format);
// Device loss and shut-down: every program's shaders, buffers and layouts are released (buffers
// left dirty); the records, CPU copies and lists stay.
void ShaderProgram_ReleaseAll();
// Device creation and recovery: every program without shaders makes them again from its records;
// when both stages are made, its buffers too.
void ShaderProgram_RecreateAll();
// Frees every program and empties the table (the end of the program, tests).
void ShaderProgram_FreeAll();

// Links an asset: with both records a program (-1: "Vertex shader not compatible with this device",
// stage 0; -2: "Pixel shader not compatible with this device", stage 1); with one record only,
// its text is the build error of its stage; with none, nothing -> whether a program was made.
bool Shader_Link(CShader* shader);
// Shader_Link, then on success the handles of the built-in sampler and uniforms.
bool Shader_Prepare(CShader* shader);
// Index in the program's uniforms of the first named `name` or "_" + name -> -1 without a shader,
// name, program or match.
int Shader_GetUniformIndex(const CShader* shader, const char* name);
// Slot of the first sampler named `name` or "sampler__" + name -> -1 when none.
int Shader_GetSamplerIndex(const CShader* shader, const char* name);
// When the asset has an error text: remembers its name and stage for the error report and raises
// the text as a runtime error.
void Shader_ReportLinkError(const CShader* shader);
// The shader and stage Shader_ReportLinkError last reported ("" and -1 before any).
const char* Shader_LastLinkErrorName();
int Shader_LastLinkErrorStage();

// The shader the vertex batch draws with; null while the built-in shaders draw. The shader
// selection sets it when it commits a shader (after flushing the batch and before uploading the
// built-in uniforms), and sets none before it frees the shader it made current; anything that must
// draw with the built-in shaders sets it aside and back.
void GR_Shader_SetCurrent(CShader* shader);
CShader* GR_Shader_Current();
// The current shader's program, or null (no shader, or a shader without a program).
ShaderProgram* GR_Shader_CurrentProgram();
// The stage the batch binds its texture to: the current shader's tx_BaseTexture slot, 0 without a
// shader (-1 when the shader has no such sampler: no stage is bound).
int GR_Shader_BaseTextureStage();

// Sets the current shader aside for the built-in shaders, and back when it goes.
class BuiltinShaderScope {
public:
    BuiltinShaderScope();
    ~BuiltinShaderScope();
    BuiltinShaderScope(const BuiltinShaderScope&) = delete;
    BuiltinShaderScope& operator=(const BuiltinShaderScope&) = delete;

private:
    CShader* saved_;
};
