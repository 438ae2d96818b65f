// libFuzzer target: any bytes as a shader record. The reader must refuse what reaches outside the
// bytes; what it takes is made into a program (no device: records and CPU copies only) as both of
// its stages, and every uniform written through the current shader as four floats and as five
// matrices, plain and transposed, which must stay inside each uniform.
#include <cstdint>
#include <cstring>
#include <memory>

#include "gfx/shader_asset.h"
#include "gfx/shader_blob.h"
#include "gfx/shader_program.h"
#include "gfx/shader_uniforms.h"
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFuzz_Init();
    // An exact copy: a read past the record's last byte is a heap overflow.
    const std::unique_ptr<uint8_t[]> record(new uint8_t[size ? size : 1]);
    if (size) memcpy(record.get(), data, size);
    ShaderReflection reflection;
    if (!ShaderBlob_Read(record.get(), size, &reflection)) return 0;
    for (int kind = 0; kind < 2; ++kind) {
        CShader shader;
        shader.kind = kind;
        shader.vertexRecord = shader.pixelRecord = record.get();
        shader.vertexRecordSize = shader.pixelRecordSize = size;
        if (!Shader_Prepare(&shader)) continue;
        GR_Shader_SetCurrent(&shader);
        const double values[4] = {1, 2, 3, 4};
        float matrices[5 * 16];
        for (int i = 0; i < 5 * 16; ++i) matrices[i] = float(i);
        for (int u = 0; u < static_cast<int>(ShaderProgram_Get(shader.program)->uniforms.size()); ++u) {
            Shader_SetUniformF(u, 4, values);
            Shader_SetUniformI(u, 4, values);
            Shader_SetUniformMatrices(u, 5, matrices);
        }
        GR_Shader_SetCurrent(nullptr);
    }
    ShaderProgram_FreeAll();
    return 0;
}
