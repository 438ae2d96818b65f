// Writes the shader-record fuzzer's seed corpus: records the builder makes of a vertex and a pixel
// shader with blocks of every kind of member, samplers and inputs. Usage: shader_fuzz_seeds FOLDER.
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "datafile/shader_blob.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    mkdir(folder.c_str(), 0755);
    const char* vertex = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec4 in_Colour;
layout(location = 2) in vec2 in_TextureCoord;
layout(std140) uniform VertexData { mat4 tx_Matrices[5]; vec4 tx_Lights_Direction[8]; };
void main() { gl_Position = tx_Matrices[4] * vec4(in_Position, 1.0); }
)";
    const char* pixel = R"(#version 330 core
layout(std140) uniform PixelData { float f; vec2 pairs[3]; mat3 n; layout(row_major) mat2x3 r; ivec4 i; };
layout(std140) uniform More { mat4 m[2]; float tail[4]; };
uniform sampler2D tx_BaseTexture;
uniform sampler2D sampler__other;
out vec4 o;
void main() { o = texture(tx_BaseTexture, pairs[0]) * f; }
)";
    std::vector<uint8_t> v, p;
    std::string error;
    if (!datafile::BuildShaderBlobs(vertex, pixel, &v, &p, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::pair<const char*, const std::vector<uint8_t>*> seeds[] = {{"vertex", &v}, {"pixel", &p}};
    for (const auto& [name, bytes] : seeds) {
        FILE* out = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!out) return 1;
        std::fwrite(bytes->data(), 1, bytes->size(), out);
        if (std::fclose(out) != 0) return 1;
    }
    return 0;
}
