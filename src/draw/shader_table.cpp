#include "draw/shader_table.h"

#include <cinttypes>
#include <cstring>
#include <memory>

#include "base/console.h"
#include "base/data_file.h"
#include "draw/shader_select.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"

namespace {

// Byte offsets inside an entry.
constexpr uint32_t kEntryKind = 4;
constexpr uint32_t kEntrySources = 8;
constexpr uint32_t kEntryVertex = 32;
constexpr uint32_t kEntryPixel = 36;
constexpr uint32_t kEntryAttributeCount = 40;
constexpr uint32_t kEntryFixedSize = 44; // the attribute names follow
constexpr uint32_t kKindExtension = 0x80000000u;

std::vector<CShader*> g_Shaders;

// An offset the entry keeps as an address: 0 is none; anything else must lie inside the file.
bool KeptAddress(uint32_t offset, const uint8_t** out, int32_t shader, const char* what) {
    const FileView& v = g_DataFile.view;
    *out = nullptr;
    if (offset == 0) return true;
    if (offset >= v.Size())
        return DataFile_Error("shader %d's %s at %u lies outside the file", shader, what, offset);
    *out = v.Base() + offset;
    return true;
}

// One entry, checked whole, into a shader not yet linked -> false, reported.
bool ReadEntry(int32_t index, uint32_t entry, CShader* s) {
    const FileView& v = g_DataFile.view;
    if (!v.Has(entry, kEntryFixedSize))
        return DataFile_Error("shader %d's entry at %u lies outside the file", index, entry);
    s->index = index;
    s->name = v.Text(v.U32(entry));
    if (!s->name) return DataFile_Error("shader %d's name lies outside the file", index);
    const uint32_t kind = v.U32(entry + kEntryKind);
    s->kind = static_cast<int32_t>(kind & ~kKindExtension);
    for (uint32_t k = 0; k < 6; ++k) {
        if (!KeptAddress(v.U32(entry + kEntrySources + 4 * k), &s->sources[k], index, "source")) return false;
    }
    const uint32_t vertex = v.U32(entry + kEntryVertex);
    const uint32_t pixel = v.U32(entry + kEntryPixel);
    if (!KeptAddress(vertex, &s->vertexRecord, index, "vertex shader record")) return false;
    if (!KeptAddress(pixel, &s->pixelRecord, index, "pixel shader record")) return false;
    // A record may be read up to the end of the file; the record reader checks its own tables.
    s->vertexRecordSize = vertex ? v.Size() - vertex : 0;
    s->pixelRecordSize = pixel ? v.Size() - pixel : 0;

    const int32_t attributes = v.I32(entry + kEntryAttributeCount);
    if (attributes < 0)
        return DataFile_Error("shader \"%s\" has a negative attribute count %d", s->name, attributes);
    const uint64_t names = uint64_t{entry} + kEntryFixedSize;
    if (!v.Has(names, 4ull * static_cast<uint32_t>(attributes)))
        return DataFile_Error("shader \"%s\"'s %d attribute names lie outside the file", s->name, attributes);
    s->attributeNames.reserve(static_cast<size_t>(attributes));
    for (int32_t a = 0; a < attributes; ++a) {
        const char* name = v.Text(v.U32(names + 4ull * a));
        if (!name)
            return DataFile_Error("shader \"%s\"'s attribute %d's name lies outside the file", s->name, a);
        s->attributeNames.push_back(name);
    }

    if (kind & kKindExtension) {
        const uint64_t block = names + 4ull * static_cast<uint32_t>(attributes);
        if (!v.Has(block, 4))
            return DataFile_Error("shader \"%s\"'s extension block lies outside the file", s->name);
        const int32_t version = v.I32(block);
        if (version >= 1) {
            if (!v.Has(block + 4, 32))
                return DataFile_Error("shader \"%s\"'s extension pairs lie outside the file", s->name);
            for (uint32_t p = 0; p < 4; ++p) {
                ShaderExtensionPair& pair = s->extensionPairs[p];
                if (!KeptAddress(v.U32(block + 4 + 8 * p), &pair.address, index, "extension offset"))
                    return false;
                pair.value = v.I32(block + 8 + 8 * p);
            }
        }
    }
    return true;
}

// Links a read shader; a shader that neither links nor says why gets the generic text.
void Prepare(CShader* s) {
    if (Shader_Prepare(s) || s->errorText) return;
    g_pDebugConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                            s->name);
    s->errorText = "Invalid shader";
}

} // namespace

bool Shader_Load(const DataChunk& chunk) {
    Shader_FreeAll();
    const FileView& v = g_DataFile.view;
    if (chunk.size < 4)
        return DataFile_Error("SHDR at offset %" PRIu64 " is too short for its count", chunk.header);
    const uint32_t count = v.U32(chunk.offset);
    if (count > (chunk.size - 4) / 4)
        return DataFile_Error("SHDR at offset %" PRIu64 " lists %u shaders but holds room for %u",
                              chunk.header, count, (chunk.size - 4) / 4);
    // Every entry is read and checked before any is linked: a damaged chunk makes no program.
    std::vector<std::unique_ptr<CShader>> shaders(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = v.U32(chunk.offset + 4 + 4ull * i);
        if (entry == 0) continue;
        auto shader = std::make_unique<CShader>();
        if (!ReadEntry(static_cast<int32_t>(i), entry, shader.get())) return false;
        shaders[i] = std::move(shader);
    }
    g_Shaders.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        if (!shaders[i]) continue;
        g_Shaders[i] = shaders[i].release();
        Prepare(g_Shaders[i]);
    }
    return true;
}

void Shader_FreeAll() {
    ShaderSelection_Clear();
    ShaderProgram_FreeAll();
    for (CShader* s : g_Shaders) delete s;
    g_Shaders.clear();
}

int32_t Shader_Count() {
    return static_cast<int32_t>(g_Shaders.size());
}

CShader* Shader_Get(int32_t index) {
    return index >= 0 && index < Shader_Count() ? g_Shaders[static_cast<size_t>(index)] : nullptr;
}

bool Shader_Exists(int32_t index) {
    return Shader_Get(index) != nullptr;
}

const char* Shader_GetName(int32_t index) {
    const CShader* s = Shader_Get(index);
    return s ? s->name : "<undefined>";
}

int32_t GR_Shader_FindByName(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < g_Shaders.size(); ++i) {
        if (g_Shaders[i] && strcmp(g_Shaders[i]->name, name) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

void Shader_ListIndices(std::vector<int32_t>& list) {
    for (size_t i = 0; i < g_Shaders.size(); ++i) {
        if (g_Shaders[i]) list.push_back(static_cast<int32_t>(i));
    }
}
