// The texture, texture-group and tileset built-ins: texture coordinates of entries, page indices and
// numbers that name nothing; the global scale's power-of-two rule; run-time groups from files and
// buffers with their refusals, the reference a group holds on a buffer and what deleting one gives
// back; tileset textures; and (OpenGL offscreen) a group whose style defines sprites, drawn once
// its page has loaded.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/job_manager.h"
#include "draw/draw_clear.h"
#include "draw/texture_functions.h"
#include "gfx/background.h"
#include "gfx/image/png_writer.h"
#include "gfx/render_state.h"
#include "gfx/texture_global_scale.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_load_manager.h"
#include "gfx/texture_value.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "io/file_read.h"
#include "runtime/array.h"
#include "runtime/json_value.h"
#include "runtime/ref_type.h"
#include "runtime/script_exception.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

namespace fs = std::filesystem;

RValue Num(double d) {
    RValue v{};
    RValue_InitReal(&v, d);
    return v;
}
RValue Ptr(intptr_t p) {
    RValue v{};
    RValue_InitPtr(&v, reinterpret_cast<void*>(p));
    return v;
}
RValue Text(const char* text) {
    RValue v{};
    RValue_InitUndefined(&v);
    RValue_SetString(&v, text);
    return v;
}
RValue BufferRef(int32_t index) {
    RValue v{};
    RValue_InitRefValue(&v, REFTYPE_BUFFER, index);
    return v;
}

struct Outcome {
    RValue result{};
    std::string error;
};

Outcome Call(BuiltinFunction f, std::vector<RValue> args) {
    Outcome o;
    RValue_InitUndefined(&o.result);
    try {
        f(o.result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    } catch (const BRTXLException& e) {
        o.error = e.message();
    }
    for (RValue& a : args) RValue_Release(&a);
    return o;
}

std::vector<float> Floats(const RValue& v) {
    std::vector<float> out;
    if (v.kind != VALUE_ARRAY) return {-12345};
    for (int32_t i = 0; i < v.pArray->length; ++i) out.push_back(float(v.pArray->items[i].val));
    return out;
}

const std::vector<float> kWhole = {0, 0, 1, 1, 0, 0, 1, 1};

// A 4 x 2 strip, a red square beside a green one (bytes R, G, B, A).
std::vector<uint32_t> Strip() {
    std::vector<uint32_t> texels(8 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) texels[size_t(y) * 8 + size_t(x)] = x < 4 ? 0xFF0000FFu : 0xFF00FF00u;
    return texels;
}

class TextureFunctionsTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        if (IsSkipped()) return;
        char pattern[] = "/tmp/skarrow_texture_functions_XXXXXX";
        folder_ = mkdtemp(pattern);
        SaveArea_SetRoot(folder_.c_str());
        const std::vector<uint32_t> strip = Strip();
        ASSERT_TRUE(write_png_file("strip.png", reinterpret_cast<const uint8_t*>(strip.data()), 8, 4, -1));
    }
    void TearDown() override {
        for (int32_t i = 0; i < TextureGroup_Count(); ++i) TextureGroup_Delete(i);
        Buffer_FreeAll();
        SaveArea_SetRoot("");
        if (!folder_.empty()) fs::remove_all(folder_);
        TextureGlobalScale_Set(1);
        SpriteTest::TearDown();
    }
    static TextureGroup* Group(const char* name) { return TextureGroup_FindByName(name); }

    std::string folder_;
};

TEST_F(TextureFunctionsTest, UVsOfAKnownEntryAreSharesOfItsPageAndAnythingElseIsTheWholeTexture) {
    // A trimmed frame on the 128 x 32 page: 32 texels in, drawn 30 x 28 at (2, 3) of a 32 x 32 frame.
    TPageEntry entry{32, 8, 32, 16, 2, 3, 30, 28, 32, 32, int16_t(page_)};
    TPageEntry_Register(&entry);
    TPageEntry unknown = entry;
    const struct {
        const char* what;
        RValue value;
        std::vector<float> uvs;
    } cases[] = {
        {"a known entry", Ptr(intptr_t(&entry)), {0.25f, 0.25f, 0.5f, 0.75f, 2, 3, 30.0f / 32, 28.0f / 32}},
        {"a page index", Num(page_), kWhole},
        {"no texture", Num(-1), kWhole},
        // Past the table's slots, but no entry the runner knows: never read as one.
        {"an unknown address", Ptr(intptr_t(&unknown)), kWhole},
        {"a large number", Num(1e9), kWhole},
    };
    for (const auto& c : cases) {
        const Outcome o = Call(F_TextureGetUVs, {c.value});
        EXPECT_EQ(o.error, "") << c.what;
        EXPECT_EQ(Floats(o.result), c.uvs) << c.what;
    }
    TPageEntry_Unregister(&entry);
}

TEST_F(TextureFunctionsTest, TheGlobalScaleTakesOnlyPositivePowersOfTwo) {
    const char* kError =
        "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)";
    for (double scale : {8.0, 0.0, -4.0, 3.0, 1.0, 6.0}) {
        const int32_t before = TextureGlobalScale_Get();
        const Outcome o = Call(F_TextureGlobalScale, {Num(scale)});
        const bool accepted = scale == 1 || scale == 8;
        EXPECT_EQ(o.error, accepted ? "" : kError) << scale;
        EXPECT_EQ(TextureGlobalScale_Get(), accepted ? int32_t(scale) : before) << scale;
    }
}

TEST_F(TextureFunctionsTest,
       AGroupIsRefusedForATakenNameAMissingFileABadBufferBadJsonOrAStyleKeyItDoesNotKnow) {
    ASSERT_EQ(Call(F_TextureGroupAdd, {Text("Level"), Text("strip.png"), Text("{}")}).error, "");
    const struct {
        const char* what;
        std::vector<RValue> args;
        std::string error;
    } cases[] = {
        {"a name in other letters",
         {Text("LEVEL"), Text("strip.png"), Text("{}")},
         "texturegroup_add(): error - texture group with name \"LEVEL\" already exists\n"},
        {"a missing file",
         {Text("a"), Text("nothing.png"), Text("{}")},
         "unable to find texture nothing.png\n"},
        {"a buffer that is gone", {Text("b"), BufferRef(77), Text("{}")}, "invalid buffer reference"},
        {"json that does not parse",
         {Text("c"), Text("strip.png"), Text("{\"sprites\": ")},
         "json parsing error - unexpected end of data"},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(F_TextureGroupAdd, c.args).error, c.error) << c.what;
    // A style (here a struct) with a member it does not know raises once every member was read.
    RValue style{};
    ASSERT_TRUE(JsonParseToRValue(&style, R"({"sprite": {}, "sprites": {"spr_d": {"width": 3}}})"));
    EXPECT_EQ(Call(F_TextureGroupAdd, {Text("d"), Text("strip.png"), style}).error,
              "unknown texture group style key sprite");
    EXPECT_GE(Sprite_FindByName("spr_d"), 0);
    // A group stops at its first error, keeping what it made.
    RValueArray* list = Array_Create();
    Array_SetLength(list, 2);
    RValue_SetString(&list->items[0], "strip.png");
    RValue_SetString(&list->items[1], "gone.png");
    RValue entries{};
    entries.kind = VALUE_ARRAY;
    entries.pArray = list;
    EXPECT_EQ(Call(F_TextureGroupAdd, {Text("half"), entries, Text("{}")}).error,
              "unable to find texture gone.png\n");
    ASSERT_NE(Group("half"), nullptr);
    EXPECT_EQ(Group("half")->textures.size(), 1u);
}

TEST_F(TextureFunctionsTest, PagesOfAGroupLoadLaterFromTheirFileOrBufferWhichTheGroupHolds) {
    int32_t size = 0;
    uint8_t* png = ReadSaveFile("strip.png", &size);
    const int32_t buffer = BufferManager_CreateBuffer(size, BUFFER_FIXED, 1);
    Buffer_WriteBytes(buffer, png, size);
    MemMgr_Free(png);
    RValueArray* list = Array_Create();
    Array_SetLength(list, 2);
    RValue_SetString(&list->items[0], "strip.png");
    RValue_InitRefValue(&list->items[1], REFTYPE_BUFFER, buffer);
    RValue entries{};
    entries.kind = VALUE_ARRAY;
    entries.pArray = list;
    ASSERT_EQ(Call(F_TextureGroupAdd, {Text("pages"), entries, Text("{}")}).error, "");
    TextureGroup* group = Group("pages");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->type, TEXGROUP_ADDED);
    ASSERT_EQ(group->textures.size(), 2u);
    EXPECT_EQ(group->files[0], folder_ + "/strip.png");
    EXPECT_EQ(group->files[1], "");
    EXPECT_EQ(GetIBuffer(buffer)->asyncUseCount, 1);
    for (int32_t index : group->textures) {
        const TexturePage* page = TexturePage_Find(index);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->dataFilePage, kPageOfAddedGroup);
        // Nothing read yet: a 1 x 1 page without a texture of its own.
        EXPECT_EQ(page->width, 1);
        EXPECT_TRUE(page->texture == nullptr || page->borrowed);
        const TexturePage* loaded = TexturePage_Get(index, false, true, true);
        ASSERT_NE(loaded, nullptr);
        EXPECT_FALSE(loaded->borrowed);
        EXPECT_EQ(loaded->width, 8);
        EXPECT_EQ(loaded->height, 4);
    }
    const std::vector<int32_t> pages = group->textures;
    EXPECT_TRUE(Call(F_TextureGroupDelete, {Text("PAGES")}).result.val);
    EXPECT_EQ(Group("pages"), nullptr);
    EXPECT_EQ(GetIBuffer(buffer)->asyncUseCount, 0);
    for (int32_t index : pages) EXPECT_EQ(TexturePage_Find(index)->texture, nullptr);
    // Gone, or never one of the script's.
    EXPECT_FALSE(Call(F_TextureGroupDelete, {Text("pages")}).result.val);
    int32_t id = -1;
    TextureGroup* fromFile = TextureGroup_Alloc(&id);
    fromFile->name = "FromFile";
    fromFile->type = TEXGROUP_DEFAULT;
    EXPECT_FALSE(Call(F_TextureGroupDelete, {Text("fromfile")}).result.val);
    fromFile->type = TEXGROUP_ADDED;
}

TEST_F(TextureFunctionsTest, DeletingAGroupDeletesTheSpritesItDefined) {
    ASSERT_EQ(Call(F_TextureGroupAdd, {Text("g"), Text("strip.png"), Text("{}")}).error, "");
    const int32_t added = Sprite_AddNew("spr_added");
    Group("g")->sprites = {added};
    EXPECT_TRUE(Call(F_TextureGroupDelete, {Text("g")}).result.val);
    EXPECT_FALSE(Sprite_Exists(added));
}

TEST_F(TextureFunctionsTest, ATilesetsTextureIsItsEntryElseItsPage) {
    const int32_t plain = Background_Add("ts_page");
    Background_Get(plain)->texturePage = page_;
    const int32_t trimmed = Background_Add("ts_entry");
    TPageEntry entry{64, 0, 64, 32, 0, 0, 64, 32, 64, 32, int16_t(page_)};
    Background_Get(trimmed)->entry = &entry;
    TPageEntry_Register(&entry);

    Outcome o = Call(F_TilesetGetTexture, {Num(plain)});
    EXPECT_EQ(o.result.kind, VALUE_PTR);
    EXPECT_EQ(reinterpret_cast<intptr_t>(o.result.ptr), page_);
    o = Call(F_TilesetGetTexture, {Num(trimmed)});
    EXPECT_EQ(o.result.ptr, &entry);
    EXPECT_EQ(Floats(Call(F_TilesetGetUVs, {Num(trimmed)}).result),
              (std::vector<float>{0.5f, 0, 1, 1, 0, 0, 1, 1}));
    EXPECT_EQ(Floats(Call(F_TilesetGetUVs, {Num(plain)}).result), kWhole);
    for (BuiltinFunction f : {F_TilesetGetTexture, F_TilesetGetUVs})
        EXPECT_EQ(Call(f, {Num(999)}).error, "Trying to get texture from non-existing tileset.");

    Background_Get(trimmed)->entry = nullptr;
    TPageEntry_Unregister(&entry);
    Background_Get(plain)->texturePage = -1;
    Background_Delete(plain);
    Background_Delete(trimmed);
}

} // namespace
} // namespace draw_test

namespace draw_test {
namespace {

// Drawn by OpenGL offscreen (skipped where it cannot start): a group of the strip with a style of
// two sprites, one on each square.
class TextureGroupPixelsTest : public DrawTest {
protected:
    void SetUp() override {
        StartDisplay("gl");
        if (IsSkipped()) return;
        for (int k : {SS_MAGFILTER, SS_MINFILTER, SS_MIPFILTER}) RenderStateManager::SetSamplerState(0, k, 0);
        char pattern[] = "/tmp/skarrow_texture_group_pixels_XXXXXX";
        folder_ = mkdtemp(pattern);
        SaveArea_SetRoot(folder_.c_str());
        const std::vector<uint32_t> strip = Strip();
        ASSERT_TRUE(write_png_file("strip.png", reinterpret_cast<const uint8_t*>(strip.data()), 8, 4, -1));
        g_SpriteCullOff = true;
        JobManager_Create();
    }
    void TearDown() override {
        if (g_pJobManager) {
            TheTextureLoadManager().Clear();
            delete g_pJobManager;
            g_pJobManager = nullptr;
        }
        for (int32_t i = 0; i < TextureGroup_Count(); ++i) TextureGroup_Delete(i);
        Sprite_FreeAll();
        SaveArea_SetRoot("");
        if (!folder_.empty()) fs::remove_all(folder_);
        g_SpriteCullOff = false;
        DrawTest::TearDown();
    }
    // The sprite's first frame drawn at (10, 20) -> the 4 x 4 pixels there.
    static std::vector<uint32_t> Drawn(const CSprite& s) {
        GR_Draw_Clear(0xFF000000u);
        s.DrawSimple(0, 10, 20);
        const std::vector<uint32_t> screen = ReadScreen();
        std::vector<uint32_t> square;
        for (int y = 20; y < 24; ++y)
            for (int x = 10; x < 14; ++x) square.push_back(screen[size_t(y) * kSize + size_t(x)]);
        return square;
    }

    std::string folder_;
};

TEST_F(TextureGroupPixelsTest, ADefinedSpriteDrawsItsFrameOnceThePageHasLoadedAndGoesWithTheGroup) {
    const char* style = R"({"sprites": {
        "spr_red": {"width": 4, "height": 4, "frames": [{}]},
        "spr_green": {"width": 4, "height": 4, "frames": [{"x": 4}]}}})";
    ASSERT_EQ(Call(F_TextureGroupAdd, {Text("strip_group"), Text("strip.png"), Text(style)}).error, "");
    const int32_t red = Sprite_FindByName("spr_red"), green = Sprite_FindByName("spr_green");
    ASSERT_GE(red, 0);
    ASSERT_GE(green, 0);
    const std::vector<uint32_t> greenSquare(16, 0xFF00FF00u);
    std::vector<uint32_t> drawn;
    // Frames as the step runs them: the first draw asks for the page, which loads in the background.
    for (int frame = 0; frame < 2000 && drawn != greenSquare; ++frame) {
        TheTextureLoadManager().Update();
        g_pJobManager->RunMainThreadJobs(1000);
        drawn = Drawn(*Sprite_Get(green));
        if (drawn != greenSquare) usleep(1000);
    }
    EXPECT_EQ(drawn, greenSquare);
    EXPECT_EQ(Drawn(*Sprite_Get(red)), std::vector<uint32_t>(16, 0xFF0000FFu));

    EXPECT_TRUE(Call(F_TextureGroupDelete, {Text("strip_group")}).result.val);
    EXPECT_FALSE(Sprite_Exists(red));
    EXPECT_FALSE(Sprite_Exists(green));
}

} // namespace
} // namespace draw_test
