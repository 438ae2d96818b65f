// Shader records of the SHDR chunk: one stage's GLSL 330 source wrapped with the reflection tables
// the runner reads (constant buffers, uniforms, samplers, input signature).
//
// The tables come from the stage's own declarations:
//  - each `layout(std140) uniform Name { ... }` block is a constant buffer, slot = its place among
//    the stage's blocks; its members are uniforms at their std140 offsets. A member's size is what
//    a write may fill: the last element of an array, and the last column of a matrix, count only
//    their used components (a vec2[3] is 40 bytes, a mat3 44), as Direct3D reports them.
//  - each `uniform sampler2D name;` is a sampler, slot = its place among the stage's samplers;
//  - each vertex input `layout(location = i) in <type> name;` is signature element i, its semantic
//    named by the input's name (table in shader_blob.cpp: in_Position is POSITION0, in_TextureCoord1
//    TEXCOORD1, ...); the locations must be 0..n-1.
// Anything a Direct3D shader could not declare is refused with a reason: uniforms outside a block,
// blocks without std140, struct members, inputs without a location, and (BuildShaderBlobs) a block
// name both stages declare, since GL would make the two one block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

// Uniform type codes of the table (the runner acts on 5 only: square float matrices of shader kind
// 1 are written transposed).
enum ShaderUniformType : uint32_t {
    kShaderTypeBool = 1,
    kShaderTypeInt = 2,
    kShaderTypeFloat = 3,
    kShaderTypeUint = 4,
    kShaderTypeMatrix = 5,
};

struct ShaderBlobBuffer {
    std::string name;
    uint32_t slot = 0;
    uint32_t size = 0; // bytes: the std140 block size, a multiple of 16
};
struct ShaderBlobUniform {
    std::string name;
    uint32_t buffer = 0; // the stage's constant buffer
    uint32_t offset = 0; // bytes into it
    uint32_t size = 0;
    uint32_t type = 0;
    uint32_t columns = 0, rows = 0; // vecN: N x 1; matCxR: C x R
    uint32_t elements = 0;          // array length; 0 for a single value
};
struct ShaderBlobSampler {
    std::string name;
    uint32_t slot = 0;
};
struct ShaderBlobInput {
    std::string semantic; // "POSITION", "TEXCOORD", ...
    uint32_t index = 0;   // semantic index
};

struct ShaderStageInfo {
    std::vector<ShaderBlobBuffer> buffers;
    std::vector<ShaderBlobUniform> uniforms;
    std::vector<ShaderBlobSampler> samplers;
    std::vector<ShaderBlobInput> inputs; // by location (vertex stage)
};

enum class ShaderStage { Vertex, Pixel };

// The tables of one stage's source -> false with the reason in *error.
bool ReflectShaderSource(const std::string& source, ShaderStage stage, ShaderStageInfo* out,
                         std::string* error);
// The record: a 52-byte header (reserved word, the counts of buffers, uniforms, samplers, the
// unused fourth table and inputs, the bytecode size, then the offsets of the tables and of the
// bytecode), the tables, their names (NUL-terminated) and the source as bytecode.
std::vector<uint8_t> WriteShaderBlob(const ShaderStageInfo& info, const std::string& source);
// Both stages' records -> false with the reason when either cannot be reflected or both declare a
// block of one name.
bool BuildShaderBlobs(const std::string& vertexSource, const std::string& pixelSource,
                      std::vector<uint8_t>* vertexBlob, std::vector<uint8_t>* pixelBlob, std::string* error);

} // namespace datafile
