// DataFileWriter: builds a game data file in memory, chunk by chunk, in the layouts the runner
// reads.
//
//     datafile::DataFileWriter w;
//     w.SetCompiledFunctions({"txl_Script_scr_hello", "txl_Object_obj_player_Create_0"});
//     w.Gen8().projectName = "Hello";
//     w.AddScript("scr_hello");
//     w.AddObject("obj_player").On(datafile::kEventCreate, 0, "txl_Object_obj_player_Create_0");
//     w.AddRoom("rm_start").Instance(64, 64, "obj_player");
//     std::vector<uint8_t> bytes = w.Build();
//
// The code table is the one list of compiled functions (compiled_list.h): code index i is row i,
// and every code reference names a row. Chunks are written in the order chunks.h lists them; the
// string table comes near the end, so string references are patched once it is laid out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiled_list.h"
#include "game_data.h"

namespace datafile {

class DataFileWriter {
public:
    Gen8Header& Gen8() { return game_.gen8; }
    GameOptions& Options() { return game_.options; }
    GameData& Data() { return game_; }
    const GameData& Data() const { return game_; }

    // The code table, row i = code index i. SetCompiledFunctions replaces it by the
    // compiled-function list (rows without byte code); AddCode appends a row, with byte code for
    // data files run as byte code, and returns its code index.
    void SetCompiledFunctions(const CompiledNames& names);
    int32_t AddCode(std::string name, std::optional<Bytecode> bytecode = std::nullopt);

    // A script named `name` whose compiled name is "txl_Script_" + name; its code is the row of
    // that compiled name unless `code` says otherwise. Returns the script index.
    int32_t AddScript(std::string name, CodeRef code = {});
    // An empty script slot (offset 0 in the table).
    int32_t AddScriptGap();

    void AddGlobalInit(CodeRef code) { game_.globalInit.push_back(std::move(code)); }
    void AddGameEnd(CodeRef code) { game_.gameEnd.push_back(std::move(code)); }

    // An extension package (EXTN), and an empty package slot.
    ExtensionDef& AddExtension(std::string name);
    void AddExtensionGap() { game_.extensions.emplace_back(); }

    // Table entries; the references stay valid while more are added. Gaps leave empty slots.
    TimelineDef& AddTimeline(std::string name);
    ObjectDef& AddObject(std::string name);
    RoomDef& AddRoom(std::string name);
    void AddTimelineGap() { game_.timelines.emplace_back(); }
    void AddObjectGap() { game_.objects.emplace_back(); }
    void AddRoomGap() { game_.rooms.emplace_back(); }
    ParticleSystemDef& AddParticleSystem(std::string name);
    void AddParticleSystemGap() { game_.particleSystems.emplace_back(); }
    // A filter or effect type of FEDS under the entry's name, with its JSON info text.
    void AddEffect(std::string name, std::string info) {
        game_.effects.push_back({std::move(name), std::move(info)});
    }
    int32_t ObjectIndex(std::string_view name) const; // -1 when no object has the name
    int32_t RoomIndex(std::string_view name) const;

    // A shader of the two GLSL 330 stages (none: an entry without records); a gap leaves an empty
    // slot.
    ShaderDef& AddShader(std::string name, std::string vertexSource = {}, std::string pixelSource = {});
    void AddShaderGap() { game_.shaders.emplace_back(); }

    VariableDef& AddVariable(std::string name, int32_t kind = -1);
    FunctionDef& AddFunction(std::string name);
    int32_t AddTexture(TextureDef texture);
    // A background or tileset (BGND) -> its index.
    int32_t AddBackground(BackgroundDef background);
    // A texture-page entry (TPAG) -> its index; an embedded image (EMBI) naming one by index.
    int32_t AddPageEntry(TexturePageEntryDef entry);
    void AddEmbeddedImage(std::string name, int32_t entry);
    // A texture group (TGIN) -> its index.
    int32_t AddTextureGroup(TextureGroupDef group);
    // A sprite (SPRT); the reference stays valid while more are added. A gap is an empty slot.
    SpriteDef& AddSprite(std::string name);
    void AddSpriteGap() { game_.sprites.emplace_back(); }
    FontDef& AddFont(std::string name);
    void AddFontGap() { game_.fonts.emplace_back(); }

    // Index of `text` in the string table (the operand of a string push), added when new.
    int32_t StringIndex(std::string_view text);

    // The file. Build() stops the program with a message when the game does not resolve (an
    // unknown code or object name...): that is a fault of the calling test. TryBuild reports it.
    std::vector<uint8_t> Build() const;
    bool TryBuild(std::vector<uint8_t>& out, std::string& error) const;

    // Writes every texture group's page files into `folder` (the data file's), making the groups'
    // sub-folders -> false with the reason when a file cannot be written.
    bool WritePageFiles(const std::string& folder, std::string& error) const;

private:
    GameData game_;
};

} // namespace datafile
