// The shader records of the data file: one compiled stage (here GLSL 330 source) with the tables
// that reflect it. All numbers are little-endian 32-bit words; offsets count from the record's
// first byte, 0 meaning absent; names are NUL-terminated texts inside the record.
//
//   0x00 reserved word          0x1C offset of the constant-buffer table (20-byte entries:
//   0x04 constant buffers            name, slot, two words not read, size)
//   0x08 uniforms               0x20 offset of the uniform table (32 bytes: name, buffer, offset,
//   0x0C samplers                    size, type, columns, rows, array elements)
//   0x10 fourth table (ignored) 0x24 offset of the sampler table (12 bytes: name, slot, a word)
//   0x14 input elements         0x28 offset of the fourth table (ignored)
//   0x18 bytecode size          0x2C offset of the input signature (20 bytes: semantic name,
//                                    semantic index, three words not read)
//                               0x30 offset of the bytecode
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ShaderBlobBuffer {
    std::string name;
    uint32_t slot;
    uint32_t size;
};
struct ShaderBlobUniform {
    std::string name;
    uint32_t buffer; // the stage's constant buffer
    uint32_t offset;
    uint32_t size;
    uint32_t type; // 5: matrix
    uint32_t columns, rows, elements;
};
struct ShaderBlobSampler {
    std::string name;
    uint32_t slot;
};
struct ShaderBlobInput {
    std::string semantic;
    uint32_t index;
};

// A record as read: counts, owned names and entry words, and an owned copy of the bytecode.
struct ShaderReflection {
    uint32_t reserved = 0;
    std::vector<ShaderBlobBuffer> buffers;
    std::vector<ShaderBlobUniform> uniforms;
    std::vector<ShaderBlobSampler> samplers;
    std::vector<ShaderBlobInput> inputs;
    std::string bytecode;
};

// The largest constant buffer a stage may declare (4096 registers of 16 bytes), the slots a stage
// has for constant buffers and samplers, and the inputs a vertex stage may declare.
inline constexpr uint32_t kShaderMaxBufferBytes = 65536;
inline constexpr uint32_t kShaderBufferSlots = 14;
inline constexpr uint32_t kShaderSamplerSlots = 16;
inline constexpr uint32_t kShaderMaxInputs = 16;

// Reads a record of which `size` bytes may be read -> false, with *out emptied, when a table, a
// name or the bytecode reaches outside those bytes, a table is present in count only, or a
// buffer, slot or input count is beyond what a device takes. Nothing outside the bytes is read.
bool ShaderBlob_Read(const uint8_t* blob, size_t size, ShaderReflection* out);
