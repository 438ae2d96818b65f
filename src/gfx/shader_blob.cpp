#include "gfx/shader_blob.h"

#include <cstring>

namespace {

constexpr size_t kHeaderBytes = 0x34;

// Reads within [0, size): every access is checked before it is made.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint32_t Word(size_t at) const {
        uint32_t v = 0;
        memcpy(&v, data_ + at, 4); // callers checked at + 4 <= size
        return v;
    }
    // A table of count entries at offset: inside the bytes; absent (offset 0) only when empty.
    bool Table(uint32_t offset, uint32_t count, size_t entryBytes) const {
        if (count == 0) return true;
        if (offset == 0) return false;
        return uint64_t{offset} + uint64_t{count} * entryBytes <= size_;
    }
    // The NUL-terminated name at offset (0: none, empty) -> false when it runs past the bytes.
    bool Name(uint32_t offset, std::string* out) const {
        out->clear();
        if (offset == 0) return true;
        if (offset >= size_) return false;
        const void* end = memchr(data_ + offset, 0, size_ - offset);
        if (!end) return false;
        out->assign(reinterpret_cast<const char*>(data_ + offset),
                    static_cast<const uint8_t*>(end) - (data_ + offset));
        return true;
    }
    const uint8_t* At(size_t at) const { return data_ + at; }

private:
    const uint8_t* data_;
    size_t size_;
};

bool Read(const Reader& r, size_t size, ShaderReflection* out) {
    if (size < kHeaderBytes) return false;
    out->reserved = r.Word(0x00);
    const uint32_t buffers = r.Word(0x04), uniforms = r.Word(0x08), samplers = r.Word(0x0C);
    const uint32_t inputs = r.Word(0x14), bytecodeSize = r.Word(0x18);
    const uint32_t bufferTable = r.Word(0x1C), uniformTable = r.Word(0x20), samplerTable = r.Word(0x24);
    const uint32_t inputTable = r.Word(0x2C), bytecode = r.Word(0x30);
    if (buffers > kShaderBufferSlots || inputs > kShaderMaxInputs) return false;
    if (!r.Table(bufferTable, buffers, 20) || !r.Table(uniformTable, uniforms, 32) ||
        !r.Table(samplerTable, samplers, 12) || !r.Table(inputTable, inputs, 20) ||
        !r.Table(bytecode, bytecodeSize, 1)) {
        return false;
    }
    for (uint32_t i = 0; i < buffers; ++i) {
        const size_t e = bufferTable + size_t{i} * 20;
        ShaderBlobBuffer b{{}, r.Word(e + 4), r.Word(e + 16)};
        if (!r.Name(r.Word(e), &b.name) || b.slot >= kShaderBufferSlots || b.size > kShaderMaxBufferBytes) {
            return false;
        }
        out->buffers.push_back(std::move(b));
    }
    for (uint32_t i = 0; i < uniforms; ++i) {
        const size_t e = uniformTable + size_t{i} * 32;
        ShaderBlobUniform u{{},
                            r.Word(e + 4),
                            r.Word(e + 8),
                            r.Word(e + 12),
                            r.Word(e + 16),
                            r.Word(e + 20),
                            r.Word(e + 24),
                            r.Word(e + 28)};
        if (!r.Name(r.Word(e), &u.name)) return false;
        out->uniforms.push_back(std::move(u));
    }
    for (uint32_t i = 0; i < samplers; ++i) {
        const size_t e = samplerTable + size_t{i} * 12;
        ShaderBlobSampler s{{}, r.Word(e + 4)};
        if (!r.Name(r.Word(e), &s.name) || s.slot >= kShaderSamplerSlots) return false;
        out->samplers.push_back(std::move(s));
    }
    for (uint32_t i = 0; i < inputs; ++i) {
        const size_t e = inputTable + size_t{i} * 20;
        ShaderBlobInput in{{}, r.Word(e + 4)};
        if (!r.Name(r.Word(e), &in.semantic)) return false;
        out->inputs.push_back(std::move(in));
    }
    if (bytecodeSize) out->bytecode.assign(reinterpret_cast<const char*>(r.At(bytecode)), bytecodeSize);
    return true;
}

} // namespace

bool ShaderBlob_Read(const uint8_t* blob, size_t size, ShaderReflection* out) {
    *out = ShaderReflection{};
    if (!blob) return false;
    if (Read(Reader(blob, size), size, out)) return true;
    *out = ShaderReflection{};
    return false;
}
