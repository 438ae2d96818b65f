#include "datafile_writer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "chunks.h"

namespace datafile {

void DataFileWriter::SetCompiledFunctions(const CompiledNames& names) {
    game_.code.clear();
    for (const std::string& name : names) game_.code.push_back({name, std::nullopt});
}

int32_t DataFileWriter::AddCode(std::string name, std::optional<Bytecode> bytecode) {
    game_.code.push_back({std::move(name), std::move(bytecode)});
    return static_cast<int32_t>(game_.code.size() - 1);
}

int32_t DataFileWriter::AddScript(std::string name, CodeRef code) {
    auto script = std::make_unique<ScriptDef>();
    script->compiledName = "txl_Script_" + name;
    script->code = std::move(code);
    game_.scripts.push_back(std::move(script));
    return static_cast<int32_t>(game_.scripts.size() - 1);
}

int32_t DataFileWriter::AddScriptGap() {
    game_.scripts.emplace_back();
    return static_cast<int32_t>(game_.scripts.size() - 1);
}

ExtensionDef& DataFileWriter::AddExtension(std::string name) {
    game_.extensions.push_back(std::make_unique<ExtensionDef>());
    game_.extensions.back()->name = std::move(name);
    return *game_.extensions.back();
}

TimelineDef& DataFileWriter::AddTimeline(std::string name) {
    game_.timelines.push_back(std::make_unique<TimelineDef>());
    game_.timelines.back()->name = std::move(name);
    return *game_.timelines.back();
}

ObjectDef& DataFileWriter::AddObject(std::string name) {
    game_.objects.push_back(std::make_unique<ObjectDef>());
    game_.objects.back()->name = std::move(name);
    return *game_.objects.back();
}

RoomDef& DataFileWriter::AddRoom(std::string name) {
    game_.rooms.push_back(std::make_unique<RoomDef>());
    game_.rooms.back()->name = std::move(name);
    return *game_.rooms.back();
}

ParticleSystemDef& DataFileWriter::AddParticleSystem(std::string name) {
    game_.particleSystems.push_back(std::make_unique<ParticleSystemDef>());
    game_.particleSystems.back()->name = std::move(name);
    return *game_.particleSystems.back();
}

template <class T>
static int32_t IndexByName(const std::vector<std::unique_ptr<T>>& table, std::string_view name) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] && table[i]->name == name) return static_cast<int32_t>(i);
    return -1;
}

int32_t DataFileWriter::ObjectIndex(std::string_view name) const {
    return IndexByName(game_.objects, name);
}
int32_t DataFileWriter::RoomIndex(std::string_view name) const {
    return IndexByName(game_.rooms, name);
}

VariableDef& DataFileWriter::AddVariable(std::string name, int32_t kind) {
    VariableDef& v = game_.variables.emplace_back();
    v.name = std::move(name);
    v.kind = kind;
    return v;
}

FunctionDef& DataFileWriter::AddFunction(std::string name) {
    FunctionDef& f = game_.functions.emplace_back();
    f.name = std::move(name);
    return f;
}

int32_t DataFileWriter::AddTexture(TextureDef texture) {
    game_.textures.push_back(std::move(texture));
    return static_cast<int32_t>(game_.textures.size() - 1);
}

int32_t DataFileWriter::AddBackground(BackgroundDef background) {
    game_.backgrounds.push_back(std::move(background));
    return static_cast<int32_t>(game_.backgrounds.size() - 1);
}

ShaderDef& DataFileWriter::AddShader(std::string name, std::string vertexSource, std::string pixelSource) {
    game_.shaders.push_back(std::make_unique<ShaderDef>());
    ShaderDef& shader = *game_.shaders.back();
    shader.name = std::move(name);
    shader.vertexSource = std::move(vertexSource);
    shader.pixelSource = std::move(pixelSource);
    return shader;
}

int32_t DataFileWriter::AddPageEntry(TexturePageEntryDef entry) {
    game_.pageEntries.push_back(entry);
    return static_cast<int32_t>(game_.pageEntries.size() - 1);
}

void DataFileWriter::AddEmbeddedImage(std::string name, int32_t entry) {
    game_.embeddedImages.push_back({std::move(name), entry});
}

SpriteDef& DataFileWriter::AddSprite(std::string name) {
    game_.sprites.push_back(std::make_unique<SpriteDef>());
    game_.sprites.back()->name = std::move(name);
    return *game_.sprites.back();
}

FontDef& DataFileWriter::AddFont(std::string name) {
    game_.fonts.push_back(std::make_unique<FontDef>());
    game_.fonts.back()->name = std::move(name);
    return *game_.fonts.back();
}

int32_t DataFileWriter::AddTextureGroup(TextureGroupDef group) {
    game_.textureGroups.push_back(std::move(group));
    return static_cast<int32_t>(game_.textureGroups.size() - 1);
}

bool DataFileWriter::WritePageFiles(const std::string& folder, std::string& error) const {
    for (const TextureGroupDef& group : game_.textureGroups) {
        std::string at = folder;
        if (!group.directory.empty()) {
            at += "/" + group.directory;
            if (mkdir(at.c_str(), 0755) != 0 && errno != EEXIST) {
                error = "cannot make the folder " + at;
                return false;
            }
        }
        for (const PageFileDef& file : group.files) {
            const std::string path =
                at + "/" + group.name + "_" + std::to_string(file.number) + group.extension;
            FILE* out = std::fopen(path.c_str(), "wb");
            const bool written =
                out && std::fwrite(file.bytes.data(), 1, file.bytes.size(), out) == file.bytes.size();
            if (out) std::fclose(out);
            if (!written) {
                error = "cannot write " + path;
                return false;
            }
        }
    }
    return true;
}

int32_t DataFileWriter::StringIndex(std::string_view text) {
    for (size_t i = 0; i < game_.strings.size(); ++i)
        if (game_.strings[i] == text) return static_cast<int32_t>(i);
    game_.strings.emplace_back(text);
    return static_cast<int32_t>(game_.strings.size() - 1);
}

struct ChunkEntry {
    uint32_t tag;
    void (*write)(BuildContext&);
    bool (*present)(const GameData&);
};

#define DATAFILE_CHUNK_ENTRY(tag, writer, present) {FourCC(#tag), writer, present},
static const ChunkEntry kChunks[] = {DATAFILE_CHUNKS(DATAFILE_CHUNK_ENTRY)};
#undef DATAFILE_CHUNK_ENTRY

bool DataFileWriter::TryBuild(std::vector<uint8_t>& result, std::string& error) const {
    ByteWriter out;
    BuildContext ctx(game_, out);
    out.U32(FourCC("FORM"));
    const uint32_t formSize = out.Reserve32();
    for (const ChunkEntry& chunk : kChunks) {
        if (ctx.Failed()) break;
        if (!chunk.present(game_)) continue;
        out.U32(chunk.tag);
        const uint32_t sizeWord = out.Reserve32();
        chunk.write(ctx);
        // Chunk sizes are whole words, so every chunk starts on a 4-byte boundary.
        out.Align(4);
        out.Patch32(sizeWord, out.Pos() - sizeWord - 4);
    }
    if (!ctx.Failed() && ctx.StringsPending()) ctx.Fail("a chunk after STRG refers to a text");
    if (!ctx.Failed() && ctx.PageEntriesPending())
        ctx.Fail("a texture-page entry is referred to and there is none of it");
    if (ctx.Failed()) {
        error = ctx.error;
        return false;
    }
    out.Patch32(formSize, out.Pos() - 8);
    result = out.Take();
    return true;
}

std::vector<uint8_t> DataFileWriter::Build() const {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!TryBuild(bytes, error)) {
        std::fprintf(stderr, "DataFileWriter::Build: %s\n", error.c_str());
        std::abort();
    }
    return bytes;
}

} // namespace datafile
