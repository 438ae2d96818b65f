// FreeType fonts from the DejaVu faces (fonts-dejavu-core): finding the file, glyph metrics, the
// cache page size, the glyph cache drawn by OpenGL and read back (cells reused within one frame),
// SDF switching, the effect parameters and the uniforms of an SDF pass.
#include <map>
#include <string>

#include "gfx/font/font.h"
#include "gfx/font/font_freetype.h"
#include "gfx/font/font_internal.h"
#include "gfx/font/font_sdf.h"
#include "gfx/font/font_table.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "io/file_read.h"
#include "runner/loader_fixture.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/value.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

struct Vertex24 {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

class FreeTypeFontTest : public DrawTest {
protected:
    void SetUp() override {
        // No shader assets unless a test installs its fake; the drawing layer's hooks come back after.
        savedShaderHooks_ = g_FontShaderHooks;
        g_FontShaderHooks = FontShaderHooks();
        StartDisplay(Backend());
        if (IsSkipped()) return;
        ResetLoaderState();
        Font_Init();
        g_FontTexturePageSize = 1024;
    }
    void TearDown() override {
        Font_Shutdown();
        g_FontTexturePageSize = 1024;
        g_FontShaderHooks = savedShaderHooks_;
        ResetLoaderState();
        DrawTest::TearDown();
    }
    virtual const char* Backend() const { return "null"; }
    FontShaderHooks savedShaderHooks_;

    // The glyph's cached image as a textured quad at (x, y), one texel per pixel.
    static void DrawGlyph(CFontTX* font, int32_t c, float x, float y) {
        const FontGlyph* g = font->GetGlyph(c, true);
        ASSERT_NE(g, nullptr);
        ASSERT_GE(g->x, 0) << "cached";
        const TexturePage* page = TexturePage_Get(font->texture);
        ASSERT_NE(page, nullptr);
        const float u0 = g->x * page->texelWidth, v0 = g->y * page->texelHeight;
        const float u1 = (g->x + g->w) * page->texelWidth, v1 = (g->y + g->h) * page->texelHeight;
        auto* v =
            static_cast<Vertex24*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, page->texture, 24, 6));
        ASSERT_NE(v, nullptr);
        const float w = g->w, h = g->h;
        const Vertex24 tl{u0, v0, 0xFFFFFFFF, x, y, 0}, tr{u1, v0, 0xFFFFFFFF, x + w, y, 0},
            br{u1, v1, 0xFFFFFFFF, x + w, y + h, 0}, bl{u0, v1, 0xFFFFFFFF, x, y + h, 0};
        v[0] = tl, v[1] = tr, v[2] = br, v[3] = br, v[4] = bl, v[5] = tl;
    }
};

class FreeTypeFontPixelTest : public FreeTypeFontTest {
protected:
    const char* Backend() const override { return "gl"; }
};

TEST_F(FreeTypeFontTest, FontFilesAreFoundInTheSystemFolderWithTtfAppended) {
    const int32_t index = Font_AddFromFile("DejaVuSans", 12, false, false, 32, 127);
    ASSERT_EQ(index, 0) << Console();
    CFontTX* f = Font_Get(index);
    EXPECT_TRUE(f->IsFreeType());
    EXPECT_STREQ(f->GetFontName(), "DejaVuSans");
    EXPECT_STREQ(Font_GetName(index), "__newfont0");
    EXPECT_EQ(f->antialias, 3);
    EXPECT_EQ(f->texelOffset, 0.0f);
    EXPECT_GT(f->GetLast(), 255) << "the highest character of the map";
    EXPECT_GT(f->glyphCount, 1000);
    EXPECT_GE(f->lineHeight, 18); // 16 px x 1.164, rounded up
    EXPECT_LE(f->lineHeight, 20);
    const FontGlyph* a = f->GetGlyph('A', false);
    EXPECT_EQ(a->x, -1);
    EXPECT_EQ(a->y, -1);
    EXPECT_EQ(a->shift, 11); // 1401 / 2048 of 16 px, rounded up
    EXPECT_GT(a->w, 0);
    EXPECT_GT(f->GetAdvance(' '), 0);

    // Names that could leave the fonts folders, and files nowhere, make no font.
    for (const char* name : {"../dejavu/DejaVuSans.ttf", "dejavu/DejaVuSans.ttf", "NoSuchFace"}) {
        Console().clear();
        EXPECT_EQ(Font_AddFromFile(name, 12, false, false, 32, 127), -1) << name;
        EXPECT_EQ(Console(), std::string("FreeType :: unable to find font file ") + name + "\n");
    }
    EXPECT_EQ(Font_Count(), 1);
    EXPECT_FALSE(Font_SystemFontExists("DejaVuSans/.."));

    // Not a font: FreeType's refusal, and no slot.
    TempFolder folder;
    folder.Write("junk.ttf", std::vector<uint8_t>(64, 7));
    SaveArea_SetRoot(folder.Path().c_str());
    Console().clear();
    EXPECT_EQ(Font_AddFromFile("junk.ttf", 12, false, false, 32, 127), -1);
    EXPECT_NE(Console().find(":: Unable to open font file junk.ttf"), std::string::npos) << Console();
    SaveArea_SetRoot("");
}

TEST_F(FreeTypeFontTest, TheCachePageHalvesForFewGlyphs) {
    EXPECT_EQ(FontCache_PageSize(1024, 20, 23, 200), 512);
    EXPECT_EQ(FontCache_PageSize(1024, 20, 23, 5000), 1024);
    // A page size a script set far too large stays within the largest texture; none for 0 or less.
    EXPECT_LE(FontCache_PageSize(int64_t(1) << 40, 20, 23, int64_t(1) << 40), GR_MaxTextureSize());
    EXPECT_EQ(FontCache_PageSize(0, 20, 23, 200), 0);
    EXPECT_LE(FontCache_PageSize(-64, 20, 23, 200), 0);
}

// The font file with its 'kern' table's first subtable claiming far more pairs and bytes than the
// table holds.
std::vector<uint8_t> WithOverlongKernSubtable(std::vector<uint8_t> font) {
    auto be16 = [&](size_t at) { return uint32_t(font[at] << 8 | font[at + 1]); };
    auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
    for (uint32_t i = 0, n = be16(4); i < n; ++i) {
        const size_t record = 12 + 16 * size_t(i);
        if (memcmp(&font[record], "kern", 4) != 0) continue;
        const size_t table = be32(record + 8);
        font[table + 4 + 2] = font[table + 4 + 3] = 0xFF; // subtable length
        font[table + 4 + 6] = font[table + 4 + 7] = 0xFF; // pair count
    }
    return font;
}

TEST_F(FreeTypeFontTest, KerningComesFromTheKernTable) {
    CFontTX* f = Font_Get(Font_AddFromFile("DejaVuSans.ttf", 24, false, false, 32, 127));
    ASSERT_NE(f, nullptr);
    const FontGlyph* v = f->GetGlyph('V', false);
    ASSERT_GT(v->kerningCount, 0);
    for (int i = 1; i < v->kerningCount; ++i)
        EXPECT_LT(uint16_t(v->Kerning()[2 * i - 2]), uint16_t(v->Kerning()[2 * i])) << "sorted by character";
    const int32_t av = v->KerningFor('A');
    EXPECT_LT(av, 0);
    const uint32_t text[] = {'A', 'V', 0};
    EXPECT_EQ(f->MeasureLine(text, 0), f->GetAdvance('A') + f->GetAdvance('V') + av);
    EXPECT_EQ(f->GetAdvanceAfter('A', 'V'), f->GetAdvance('V') + av);

    // A subtable claiming more than its table holds is read only as far as the table goes.
    FILE* in = fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
    ASSERT_NE(in, nullptr);
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(in);
    TempFolder folder;
    folder.Write("overlong.ttf", WithOverlongKernSubtable(bytes));
    SaveArea_SetRoot(folder.Path().c_str());
    CFontTX* damaged = Font_Get(Font_AddFromFile("overlong.ttf", 24, false, false, 32, 127));
    SaveArea_SetRoot("");
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(damaged->GetGlyph('V', false)->KerningFor('A'), av);
}

TEST_F(FreeTypeFontTest, SdfSwitchesRebuildTheCache) {
    CFontTX* f = Font_Get(Font_AddFromFile("DejaVuSans", 16, false, false, 32, 127));
    ASSERT_NE(f, nullptr);
    // The glyph's texels on the cache page.
    auto image = [f](const FontGlyph* g) {
        std::vector<uint32_t> out;
        const auto* texels = reinterpret_cast<const uint32_t*>(f->cache.textureObject->pixels);
        for (int y = 0; y < g->h; ++y)
            for (int x = 0; x < g->w; ++x)
                out.push_back(texels[size_t(g->y + y) * f->cache.width + g->x + x]);
        return out;
    };
    ASSERT_GE(f->GetGlyph('Q', true)->x, 0);
    EXPECT_GT(f->cache.cellCount, 0);
    const std::vector<uint32_t> coverage = image(f->GetGlyph('Q', false));
    f->SetSDFSpread(12); // not an SDF cache yet: the cells stay
    EXPECT_GE(f->GetGlyph('Q', false)->x, 0);
    f->EnableSDF(true);
    EXPECT_TRUE(f->IsSDF());
    EXPECT_EQ(f->cache.sdf, 1);
    EXPECT_EQ(f->GetGlyph('Q', false)->x, -1) << "rendered again at its next draw";
    const FontGlyph* sdf = f->GetGlyph('Q', true);
    ASSERT_GE(sdf->x, 0);
    EXPECT_NE(image(sdf), coverage) << "a distance field, not the coverage";
    f->SetSDFSpread(6);
    EXPECT_EQ(f->GetGlyph('Q', false)->x, -1);
    EXPECT_EQ(f->cache.spread, 6);

    // A font of the data file's kind is not switched.
    CFontTX plain;
    plain.EnableSDF(true);
    EXPECT_FALSE(plain.IsSDF());
}

TEST_F(FreeTypeFontPixelTest, OneFrameOfMoreGlyphsThanCellsDrawsThemAll) {
    g_FontTexturePageSize = 64;
    CFontTX* f = Font_Get(Font_AddFromFile("DejaVuSansMono", 8, false, false, 32, 127));
    ASSERT_NE(f, nullptr);
    const std::string letters = "ABCDEFGHJKLMNOPRSTUVWXYZ";
    for (char c : letters) f->GetGlyph(c, true);
    VertexBuilder_EndFrame();
    const int32_t cells = f->cache.cellCount;
    ASSERT_LT(cells, static_cast<int32_t>(letters.size()));
    // Each glyph in a column of its own on a 64 x 64 screen: 8 per row.
    auto place = [](size_t i, float* x, float* y) {
        *x = float(i % 8) * 8;
        *y = float(i / 8) * 16;
    };
    std::vector<uint32_t> reference(kSize * kSize, 0);
    for (size_t i = 0; i < letters.size(); ++i) {
        Graphics_Clear(0, 1.0f, 0, kClearColour);
        float x, y;
        place(i, &x, &y);
        DrawGlyph(f, letters[i], x, y);
        const std::vector<uint32_t> one = ReadScreen();
        for (size_t p = 0; p < one.size(); ++p) reference[p] |= one[p];
        VertexBuilder_EndFrame();
    }
    // One frame: every reused cell was drawn from in this frame, so the batch is flushed first.
    Graphics_Clear(0, 1.0f, 0, kClearColour);
    VertexBuilder_Flush();
    const uint64_t draws = GR_D3D_Device->Stats().draws;
    for (size_t i = 0; i < letters.size(); ++i) {
        float x, y;
        place(i, &x, &y);
        DrawGlyph(f, letters[i], x, y);
    }
    EXPECT_EQ(ReadScreen(), reference);
    EXPECT_GE(GR_D3D_Device->Stats().draws - draws, letters.size() - size_t(cells));
    EXPECT_EQ(Console().find("too small"), std::string::npos) << Console();
}

TEST_F(FreeTypeFontTest, EffectParametersAreClampedAndReadInBothSpellings) {
    CFontTX font;
    RValue params;
    RValue_InitUndefined(&params);
    RValue_AssignObject(&params,
                        BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT));
    SetupStructObject(&params);
    RValue_AssignReal(BRObjectBase_VarByName(params.pObj, "glowEnd"), 100);
    RValue_AssignReal(BRObjectBase_VarByName(params.pObj, "thickness"), -50);
    RValue_AssignReal(BRObjectBase_VarByName(params.pObj, "outlineColor"), double(0xFF123456u));
    RValue_AssignReal(BRObjectBase_VarByName(params.pObj, "coreAlpha"), 3);
    RValue_AssignBool(BRObjectBase_VarByName(params.pObj, "dropShadowEnable"), 1);
    font.SetEffectParams(params);
    EXPECT_EQ(font.effects.glowEnd, 64.0f);
    EXPECT_EQ(font.effects.thickness, -32.0f);
    EXPECT_EQ(font.effects.outlineColour, 0xFF123456u);
    EXPECT_EQ(font.effects.coreAlpha, 1.0f);
    EXPECT_TRUE(font.effects.dropShadowEnable);
    EXPECT_EQ(font.effects.glowStart, 0.0f) << "absent keys keep their values";
    EXPECT_EQ(font.effects.dropShadowColour, 0xFF000000u);

    RValue out;
    RValue_InitUndefined(&out);
    font.GetEffectParams(&out);
    ASSERT_EQ(out.kind, VALUE_OBJECT);
    const char* keys[] = {"thickness",         "coreColour",         "coreAlpha",
                          "glowEnable",        "glowStart",          "glowEnd",
                          "glowColour",        "glowAlpha",          "outlineEnable",
                          "outlineDistance",   "outlineColour",      "outlineAlpha",
                          "dropShadowEnable",  "dropShadowSoftness", "dropShadowOffsetX",
                          "dropShadowOffsetY", "dropShadowColour",   "dropShadowAlpha"};
    for (const char* key : keys) EXPECT_NE(BRObjectBase_FindVarByName(out.pObj, key), nullptr) << key;
    EXPECT_EQ(BRObjectBase_FindVarByName(out.pObj, "glowEnd")->val, 64.0);
    EXPECT_EQ(BRObjectBase_FindVarByName(out.pObj, "outlineColour")->val, double(0xFF123456u));
    EXPECT_EQ(BRObjectBase_FindVarByName(out.pObj, "dropShadowEnable")->kind, VALUE_BOOL);
    RValue_Release(&params);
    RValue_Release(&out);
}

// Shader assets as a fake: three shaders whose uniforms record what is written to them.
struct FakeShaders {
    static FakeShaders& Get() {
        static FakeShaders s;
        return s;
    }
    int shaders[3] = {0, 1, 2};
    bool user = false;
    void* pending = nullptr;
    std::map<std::string, std::vector<float>> written;
    std::vector<std::string> names;

    static void Install() {
        FontShaderHooks& h = g_FontShaderHooks;
        h.findShader = [](const char* name) -> void* {
            const std::string n = name;
            FakeShaders& s = Get();
            if (n == "__br_sdf_shader") return &s.shaders[0];
            if (n == "__br_sdf_effect_shader") return &s.shaders[1];
            if (n == "__br_sdf_blur_shader") return &s.shaders[2];
            return nullptr;
        };
        h.uniformIndex = [](void*, const char* name) {
            Get().names.push_back(name);
            return static_cast<int32_t>(Get().names.size() - 1);
        };
        h.setUniformF = [](int32_t handle, int32_t count, const float* values) {
            Get().written[Get().names[size_t(handle)]].assign(values, values + count);
        };
        h.userShaderCurrent = [] { return Get().user; };
        h.setPendingShader = [](void* shader) { Get().pending = shader; };
        h.baseTextureStage = [](void*) { return 1; };
    }
};

TEST_F(FreeTypeFontTest, SdfPassesSetTheirShaderUniformsAndFilters) {
    FakeShaders& fake = FakeShaders::Get();
    fake = FakeShaders();
    FakeShaders::Install();
    Font_InitSDFShaders();
    CFontTX* f = Font_Get(Font_AddFromFile("DejaVuSans", 16, false, false, 32, 127));
    ASSERT_NE(f, nullptr);
    f->EnableSDF(true);
    f->SetSDFSpread(8);
    const TexturePage* page = TexturePage_Find(f->texture);
    ASSERT_NE(page, nullptr);
    RenderStateManager::SetSamplerState(1, SS_MAGFILTER, 0);
    RenderStateManager::SetSamplerState(1, SS_MINFILTER, 0);

    // Plain SDF: the first shader, the distance scale, linear filters while it lasts.
    Font_BeginSDFDraw(f, false, nullptr);
    EXPECT_EQ(fake.pending, &fake.shaders[0]);
    EXPECT_EQ(Font_ActiveSDFShader(), 0);
    EXPECT_EQ(fake.written["tx_SDF_Dist_UV"],
              (std::vector<float>{page->width * 0.05f, page->height * 0.05f}));
    EXPECT_EQ(RenderStateManager::GetSamplerState(1, SS_MAGFILTER), 1u);
    Font_BeginSDFDraw(f, false, nullptr); // one pass at a time
    Font_EndSDFDraw();
    EXPECT_EQ(fake.pending, nullptr);
    EXPECT_EQ(Font_ActiveSDFShader(), -1);
    EXPECT_EQ(RenderStateManager::GetSamplerState(1, SS_MAGFILTER), 0u);
    EXPECT_EQ(RenderStateManager::GetSamplerState(1, SS_MINFILTER), 0u);

    // Effects: thresholds T(d) = 0.5 - d / 16, clamped.
    FontEffectParams p;
    p.enabled = true;
    p.thickness = 2;
    p.glowEnable = true;
    p.outlineColour = 0x0000FF;
    p.outlineAlpha = 0.5f;
    p.dropShadowEnable = true;
    p.dropShadowSoftness = 4;
    EXPECT_FALSE(Font_NeedsShadowPass(f, nullptr)) << "the font's own parameters are off";
    EXPECT_TRUE(Font_NeedsShadowPass(f, &p));
    Font_BeginSDFDraw(f, false, &p);
    EXPECT_EQ(fake.pending, &fake.shaders[1]);
    EXPECT_EQ(fake.written["tx_SDF_Core_Thresh"], std::vector<float>{0.375f});
    EXPECT_EQ(fake.written["tx_SDF_Glow_MinMax"], (std::vector<float>{0.001f, 0.375f}));
    EXPECT_EQ(fake.written["tx_SDF_Outline_Thresh"], std::vector<float>{0.3125f});
    EXPECT_EQ(fake.written["tx_SDF_Outline_Col"], (std::vector<float>{1, 0, 0, 0.5f}));
    EXPECT_EQ(fake.written["tx_SDF_DrawGlow"], std::vector<float>{1});
    Font_EndSDFDraw();
    Font_BeginSDFDraw(f, true, &p);
    EXPECT_EQ(fake.pending, &fake.shaders[2]);
    EXPECT_EQ(fake.written["tx_SDF_Blur_MinMax"], (std::vector<float>{0.25f, 0.5f}));
    Font_EndSDFDraw();

    // A user shader draws the text alone: no shadow pass, no SDF shader.
    fake.user = true;
    EXPECT_FALSE(Font_NeedsShadowPass(f, &p));
    Font_BeginSDFDraw(f, false, &p);
    EXPECT_EQ(Font_ActiveSDFShader(), -1);
}

} // namespace
} // namespace draw_test
