// SHDR: shader assets. Offsets from the start of the chunk data:
//   0 u32 count N   4 + 4i: file offset of shader i's entry, 0 for an empty slot
// Entry: 0 offset of the name; 4 kind (bit 31 set with an extension block); 8 six offsets of the
// kept source texts (0 for none); 32 offset of the vertex shader record; 36 of the pixel shader
// record; 40 i32 attribute count n; 44 n offsets of attribute names; with an extension block its
// i32 version and, from version 1, four pairs {offset of a text (0 for none), i32 value}.
// The records (or a failed stage's error text) follow the entries, each on a 4-byte boundary.
#include "chunks.h"
#include "shader_blob.h"

namespace datafile {

namespace {

constexpr uint32_t kKindExtension = 0x80000000u;

// The stage records of a shader, or the text of its failed stage -> false when it cannot be made.
struct StagePayload {
    std::vector<uint8_t> vertex, pixel; // empty: offset 0
};
bool MakePayload(const ShaderDef& s, StagePayload* out, std::string* error) {
    auto text = [](const std::string& t) {
        std::vector<uint8_t> bytes(t.begin(), t.end());
        bytes.push_back(0);
        return bytes;
    };
    if (!s.vertexError.empty() && !s.pixelError.empty()) {
        *error = "only one stage's build can have failed";
        return false;
    }
    if (!s.vertexError.empty()) {
        out->vertex = text(s.vertexError);
        return true;
    }
    if (!s.pixelError.empty()) {
        out->pixel = text(s.pixelError);
        return true;
    }
    if (s.vertexSource.empty() && s.pixelSource.empty()) return true;
    if (s.vertexSource.empty() || s.pixelSource.empty()) {
        *error = "a shader needs the sources of both stages";
        return false;
    }
    return BuildShaderBlobs(s.vertexSource, s.pixelSource, &out->vertex, &out->pixel, error);
}

} // namespace

void WriteShdr(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const auto& shaders = ctx.game.shaders;
    std::vector<StagePayload> payloads(shaders.size());
    for (size_t i = 0; i < shaders.size(); ++i) {
        std::string error;
        if (shaders[i] && !MakePayload(*shaders[i], &payloads[i], &error)) {
            ctx.Fail("shader \"" + shaders[i]->name + "\": " + error);
            return;
        }
    }

    out.U32(static_cast<uint32_t>(shaders.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * shaders.size());
    // Each entry's two record words, patched once the records are placed.
    std::vector<uint32_t> recordWords(shaders.size(), 0);
    for (size_t i = 0; i < shaders.size(); ++i) {
        if (!shaders[i]) continue;
        const ShaderDef& s = *shaders[i];
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        ctx.Str(s.name);
        out.U32((s.kind & ~kKindExtension) | (s.extensionVersion ? kKindExtension : 0));
        for (const std::string& source : s.sources) ctx.OptStr(source);
        recordWords[i] = out.Reserve32();
        out.Reserve32();
        out.I32(static_cast<int32_t>(s.attributes.size()));
        for (const std::string& attribute : s.attributes) ctx.Str(attribute);
        if (s.extensionVersion) {
            out.I32(*s.extensionVersion);
            if (*s.extensionVersion >= 1) {
                for (const auto& [text, value] : s.extensionPairs) {
                    ctx.OptStr(text);
                    out.I32(value);
                }
            }
        }
    }
    for (size_t i = 0; i < shaders.size(); ++i) {
        const std::vector<uint8_t>* stages[2] = {&payloads[i].vertex, &payloads[i].pixel};
        for (uint32_t k = 0; k < 2; ++k) {
            if (stages[k]->empty()) continue;
            out.Align(4);
            out.Patch32(recordWords[i] + 4 * k, out.Pos());
            out.Bytes(stages[k]->data(), stages[k]->size());
        }
    }
}

} // namespace datafile
