#include "gfx/shader_uniforms.h"

#include "base/console.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"

#include <algorithm>
#include <cstring>

namespace {

// The uniform a writer addresses, with its program -> null when the preconditions fail.
ShaderUniform* Target(int index, ShaderProgram** program) {
    if (index < 0) return nullptr;
    ShaderProgram* p = GR_Shader_CurrentProgram();
    if (!p || index >= static_cast<int>(p->uniforms.size())) return nullptr;
    *program = p;
    return &p->uniforms[index];
}

bool TransposeForCurrent() {
    return GR_Shader_Current() && GR_Shader_Current()->kind == 1;
}

// Copies the first `bytes` of `from` to offset `at` of the uniform, as far as it reaches.
void Put(ShaderUniform* u, uint64_t at, const void* from, uint32_t bytes) {
    if (at >= u->size) return;
    memcpy(u->data + at, from, static_cast<size_t>(std::min<uint64_t>(bytes, u->size - at)));
}

// Square matrices with their rows written as columns: each matrix into whole 16-byte registers.
void WriteTransposed(ShaderUniform* u, const uint8_t* data, uint32_t bytes) {
    const uint32_t n = u->columns;
    const uint32_t inBytes = n == 4 ? 64 : n == 3 ? 36 : 16; // a 4x4, 3x3 or 2x2 of floats
    const uint32_t outBytes = n * 16;
    for (uint64_t k = 0; k < bytes / inBytes && k * outBytes < u->size; ++k) {
        float a[16], out[16] = {};
        memcpy(a, data + k * inBytes, inBytes);
        for (uint32_t r = 0; r < n; ++r) {
            for (uint32_t c = 0; c < n; ++c) out[r * 4 + c] = a[c * n + r];
        }
        Put(u, k * outBytes, out, outBytes);
    }
}

bool SetFloats(int index, int count, const double values[4]) {
    ShaderProgram* p = nullptr;
    ShaderUniform* u = Target(index, &p);
    if (!u) return false;
    count = std::clamp(count, 0, 4);
    float f[4] = {};
    for (int i = 0; i < count; ++i) f[i] = static_cast<float>(values[i]);
    ShaderProgram_WriteUniform(p, u, f, static_cast<uint32_t>(count) * 4, TransposeForCurrent());
    return true;
}

bool SetInts(int index, int count, const double values[4]) {
    ShaderProgram* p = nullptr;
    ShaderUniform* u = Target(index, &p);
    if (!u) return false;
    count = std::clamp(count, 0, 4);
    int32_t v[4] = {};
    for (int i = 0; i < count; ++i) v[i] = Real_TruncToInt32(values[i]);
    ShaderProgram_WriteUniform(p, u, v, static_cast<uint32_t>(count) * 4, TransposeForCurrent());
    return true;
}

bool SetArray(int index, int count, const void* values, const char* tooLarge) {
    ShaderProgram* p = nullptr;
    ShaderUniform* u = Target(index, &p);
    if (!u) return false;
    count = std::max(count, 0);
    const uint64_t holds = uint64_t{u->columns} * u->rows * std::max<uint32_t>(u->elements, 1);
    if (holds < static_cast<uint64_t>(count)) {
        ReportRuntimeErrorText(tooLarge);
        return false;
    }
    ShaderProgram_WriteUniform(p, u, values, static_cast<uint32_t>(count) * 4, TransposeForCurrent());
    return true;
}

} // namespace

void ShaderProgram_WriteUniform(ShaderProgram* p, ShaderUniform* u, const void* data, uint32_t bytes,
                                bool transpose) {
    const auto* from = static_cast<const uint8_t*>(data);
    if (u->columns != 4 && u->elements != 0 && u->rows == 1) {
        // An array of short vectors: each element at the start of its own register.
        const uint32_t e = u->columns * 4;
        const uint32_t n = e ? bytes / e : 0;
        if (n < 1) {
            g_pDebugConsole->Output("Trying to set too little data for shader uniform %s...\n",
                                    u->name.c_str());
            return;
        }
        if (uint64_t{n} * 16 + e - 16 > u->size) {
            g_pDebugConsole->Output("Trying to set too much data for shader uniform %s...\n",
                                    u->name.c_str());
            return;
        }
        for (uint32_t i = 0; i < n; ++i) memcpy(u->data + size_t{i} * 16, from + size_t{i} * e, e);
        Put(u, uint64_t{n} * 16, from + size_t{n} * e, bytes - n * e); // a part element in the next register
    } else if (u->type == 5 && u->columns == u->rows && u->columns >= 2 && u->columns <= 4 && transpose) {
        WriteTransposed(u, from, bytes);
    } else {
        Put(u, 0, from, bytes);
    }
    p->buffers[u->buffer].dirty = true;
}

bool Shader_SetUniformF(int index, int count, const double values[4]) {
    return SetFloats(index, count, values);
}

bool Shader_SetUniformI(int index, int count, const double values[4]) {
    return SetInts(index, count, values);
}

bool Shader_SetUniformIDirect(int index, int count, const double values[4]) {
    return SetInts(index, count, values);
}

bool Shader_SetUniformFArray(int index, int count, const float* values) {
    return SetArray(index, count, values, "shader_set_uniform_f_array: Array too large for shader");
}

bool Shader_SetUniformIArray(int index, int count, const int32_t* values) {
    return SetArray(index, count, values, "shader_set_uniform_i_array: Array too large for shader");
}

bool Shader_SetUniformMatrices(int index, int count, const float* matrices) {
    ShaderProgram* p = nullptr;
    ShaderUniform* u = Target(index, &p);
    if (!u) return false;
    // Bounded by the uniform's size in the write; the byte count only says how much is given.
    const uint64_t bytes = std::min<uint64_t>(uint64_t(std::max(count, 0)) * 64, 0xFFFFFFC0u);
    ShaderProgram_WriteUniform(p, u, matrices, static_cast<uint32_t>(bytes), TransposeForCurrent());
    return true;
}
