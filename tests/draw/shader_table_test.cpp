// The shader table from a written SHDR chunk: entries with their kept fields, lookups, the entries
// whose records do not link, and damaged chunks that fail the load without reading outside the
// file.
#include <cstring>
#include <string>

#include "runtime/asset_names.h"
#include "shader_fixture.h"

namespace draw_test {
namespace {

class ShaderTableTest : public ShaderGameTest {};

// The text an address of the loaded file holds.
std::string TextAt(const uint8_t* address) {
    return address ? reinterpret_cast<const char*>(address) : "<none>";
}

TEST_F(ShaderTableTest, EntriesKeepTheirFieldsAndLinkIntoPrograms) {
    datafile::DataFileWriter w = NewGame();
    datafile::ShaderDef& a = w.AddShader("sh_tint", kTexturedVertex, kTintPixel);
    a.kind = 1;
    a.sources = {"glsl es vertex", "glsl es pixel", "", "", "hlsl9 vertex", "hlsl9 pixel"};
    a.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    w.AddShaderGap();
    datafile::ShaderDef& b = w.AddShader("sh_builtins", kBuiltinsVertex, kBuiltinsPixel);
    b.extensionVersion = 1;
    b.extensionPairs = {{{"first", 7}, {"", -1}, {"third", 3}, {"fourth", 0x7FFFFFFF}}};
    datafile::ShaderDef& c = w.AddShader("sh_tint", kTexturedVertex, kTintPixel); // a second of the name
    c.kind = 5;
    c.extensionVersion = 0; // the kind's bit 31 with no pairs
    StartGame("null", w);
    if (IsSkipped()) return;

    ASSERT_EQ(Shader_Count(), 4);
    EXPECT_FALSE(Shader_Exists(1));
    EXPECT_EQ(Shader_Get(1), nullptr);
    EXPECT_FALSE(Shader_Exists(4));
    EXPECT_STREQ(Shader_GetName(1), "<undefined>");
    EXPECT_STREQ(Shader_GetName(2), "sh_builtins");
    EXPECT_EQ(GR_Shader_FindByName("sh_tint"), 0); // the lowest index
    EXPECT_EQ(GR_Shader_FindByName("sh_builtins"), 2);
    EXPECT_EQ(GR_Shader_FindByName("sh_Tint"), -1);
    std::vector<int32_t> ids = {99};
    Shader_ListIndices(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{99, 0, 2, 3}));
    EXPECT_STREQ(Asset_GetName(2, REFTYPE_SHADER - REFTYPE_ASSET_BASE), "sh_builtins");

    const CShader* sa = Shader_Get(0);
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(sa->index, 0);
    EXPECT_EQ(sa->kind, 1);
    EXPECT_EQ(TextAt(sa->sources[0]), "glsl es vertex");
    EXPECT_EQ(sa->sources[2], nullptr);
    EXPECT_EQ(TextAt(sa->sources[5]), "hlsl9 pixel");
    ASSERT_EQ(sa->attributeNames.size(), 3u);
    EXPECT_STREQ(sa->attributeNames[2], "in_TextureCoord");
    EXPECT_FALSE(sa->errorText);
    EXPECT_GE(sa->program, 0);
    EXPECT_EQ(sa->baseTextureSampler, 0);
    EXPECT_EQ(sa->builtinUniforms[SHADER_U_MATRICES], 0);
    EXPECT_EQ(sa->builtinUniforms[SHADER_U_FOG_COLOUR], -1);
    for (const ShaderExtensionPair& pair : sa->extensionPairs) EXPECT_EQ(pair.address, nullptr);

    const CShader* sb = Shader_Get(2);
    EXPECT_EQ(sb->kind, 0); // bit 31 is the extension block's, not the kind's
    EXPECT_EQ(TextAt(sb->extensionPairs[0].address), "first");
    EXPECT_EQ(sb->extensionPairs[0].value, 7);
    EXPECT_EQ(sb->extensionPairs[1].address, nullptr);
    EXPECT_EQ(sb->extensionPairs[1].value, -1);
    EXPECT_EQ(sb->extensionPairs[3].value, 0x7FFFFFFF);
    EXPECT_EQ(sb->baseTextureSampler, -1);
    for (int u = 0; u < SHADER_U_COUNT; ++u)
        EXPECT_GE(sb->builtinUniforms[u], 0) << ShaderBuiltinUniform_Name(u);

    const CShader* sc = Shader_Get(3);
    EXPECT_EQ(sc->kind, 5);
    for (const ShaderExtensionPair& pair : sc->extensionPairs) {
        EXPECT_EQ(pair.address, nullptr);
        EXPECT_EQ(pair.value, 0);
    }
}

TEST_F(ShaderTableTest, EntriesThatDoNotLinkKeepTheirErrorText) {
    datafile::DataFileWriter w = NewGame();
    w.AddShader("sh_vertex_failed").vertexError = "ERROR: 0:3: 'vec5' : no such type";
    w.AddShader("sh_pixel_failed").pixelError = "pixel stage failed";
    w.AddShader("sh_empty");
    StartGame("null", w);
    if (IsSkipped()) return;

    const struct {
        int32_t index;
        const char* error;
        uint8_t stage;
    } cases[] = {
        {0, "ERROR: 0:3: 'vec5' : no such type", 0},
        {1, "pixel stage failed", 1},
        {2, "Invalid shader", 0},
    };
    for (const auto& c : cases) {
        const CShader* s = Shader_Get(c.index);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->errorText) << c.index;
        EXPECT_EQ(*s->errorText, c.error);
        EXPECT_EQ(s->errorStage, c.stage);
        EXPECT_EQ(s->program, -1);
        EXPECT_EQ(CallNumber("shader_is_compiled", {Number(c.index)}), 0);
    }
    EXPECT_NE(
        Console().find("Invalid shader (is it marked as incompatible type for this target?) \"sh_empty\":\n"),
        std::string::npos);
    EXPECT_EQ(Console().find("\"sh_vertex_failed\""), std::string::npos);
}

TEST_F(ShaderTableTest, ANewFileWithoutShadersEmptiesTheTable) {
    datafile::DataFileWriter w = NewGame();
    w.AddShader("sh_tint", kTexturedVertex, kTintPixel);
    StartGame("null", w);
    if (IsSkipped()) return;
    ShaderSet(0);
    ASSERT_EQ(Shader_Count(), 1);
    Load(NewGame());
    EXPECT_EQ(Shader_Count(), 0);
    EXPECT_EQ(GR_Shader_Current(), nullptr);
    EXPECT_EQ(Shader_GetCurrentIndex(), -1);
    EXPECT_EQ(ShaderProgram_Count(), 0);
}

// Damaged chunks: each word of the first entry pointed somewhere it must not.
TEST_F(ShaderTableTest, DamagedChunksFailTheLoad) {
    StartDisplay("null");
    if (IsSkipped()) return;
    datafile::DataFileWriter w = NewGame();
    datafile::ShaderDef& s = w.AddShader("sh_tint", kTexturedVertex, kTintPixel);
    s.attributes = {"in_Position"};
    s.extensionVersion = 1;
    const std::vector<uint8_t> good = w.Build();
    uint32_t size = 0;
    const uint32_t chunk = ChunkData(good, "SHDR", &size);
    ASSERT_NE(chunk, 0u);
    const uint32_t entry = Word(good, chunk + 4);
    const uint32_t past = static_cast<uint32_t>(good.size());
    const struct {
        uint32_t at;
        uint32_t value;
        const char* error;
    } cases[] = {
        {chunk, 0x40000000, "lists 1073741824 shaders but holds room for "},
        {chunk + 4, past - 8, "shader 0's entry at"},
        {entry, past + 100, "shader 0's name lies outside the file"},
        {entry + 8, past, "shader 0's source at"},
        {entry + 32, 0xFFFFFFF0, "shader 0's vertex shader record at 4294967280 lies outside the file"},
        {entry + 36, past, "shader 0's pixel shader record at"},
        {entry + 40, 0xFFFFFFFF, "shader \"sh_tint\" has a negative attribute count -1"},
        {entry + 40, 0x20000000, "shader \"sh_tint\"'s 536870912 attribute names lie outside the file"},
        {entry + 44, past + 1, "shader \"sh_tint\"'s attribute 0's name lies outside the file"},
        {entry + 52, past, "shader 0's extension offset at"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<uint8_t> bytes = good;
        SetWord(bytes, c.at, c.value);
        ResetLoaderState();
        Console().clear();
        EXPECT_FALSE(LoadFile(folder.Write("data.win", bytes)));
        EXPECT_NE(DataFile_LastError().find(c.error), std::string::npos) << DataFile_LastError();
        EXPECT_NE(Console().find("Error in data file"), std::string::npos);
        EXPECT_EQ(Shader_Count(), 0);
        EXPECT_EQ(ShaderProgram_Count(), 0);
    }
}

} // namespace
} // namespace draw_test
