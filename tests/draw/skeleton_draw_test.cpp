// Skeleton drawing read back from offscreen OpenGL: region attachments placed, turned and tinted,
// the premultiplied-page override and the slots' blend modes with the blend states put back,
// clipping up to the end slot, a temporary posed at a time; and the slot search under a point.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datafile/skeleton_text.h"
#include "gfx/render_state.h"
#include "gfx/skeleton_instance.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite_draw_flags.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "io/ds_list.h"
#include "list_texts.h"
#include "platform/skeleton/color.h"
#include "runtime/value.h"
#include "shader_fixture.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

using datafile::SkeletonAttachmentDef;
using datafile::SkeletonDef;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;
// Half-transparent red, straight and premultiplied.
constexpr uint32_t kHalfRed = 0x800000FFu, kHalfRedPremultiplied = 0x80000080u;

// The page: five 8 x 8 regions side by side. "split" is white above red; "blue", "green", "red"
// are plain; "half" is the half-transparent red (premultiplied on a "pma" page).
std::vector<uint32_t> PageTexels(bool premultiplied) {
    std::vector<uint32_t> texels(40 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t byRegion[5] = {y < 4 ? kWhite : kRed, kBlue, kGreen, kRed,
                                          premultiplied ? kHalfRedPremultiplied : kHalfRed};
            texels[size_t(y) * 40 + x] = byRegion[x / 8];
        }
    return texels;
}

std::string Atlas(bool premultiplied) {
    datafile::AtlasPageDef page{.name = "page.png", .width = 40, .height = 8, .pma = premultiplied};
    const char* names[5] = {"split", "blue", "green", "red", "half"};
    for (int i = 0; i < 5; ++i)
        page.regions.push_back({.name = names[i], .x = 8 * i, .y = 0, .width = 8, .height = 8});
    return datafile::AtlasText({page});
}

// A region of the page on a slot, centred at (x, y) of the root bone (y up).
SkeletonAttachmentDef Region(const char* slot, const char* region, float x, float y) {
    return {.slot = slot, .name = region, .x = x, .y = y};
}

// One slot per attachment, in draw order, all on the root bone, showing it.
SkeletonDef Slots(const std::vector<SkeletonAttachmentDef>& attachments,
                  const std::vector<std::string>& blends = {}) {
    SkeletonDef s;
    s.bones = {{.name = "root"}};
    for (size_t i = 0; i < attachments.size(); ++i)
        s.slots.push_back({.name = attachments[i].slot,
                           .bone = "root",
                           .attachment = attachments[i].name,
                           .blend = i < blends.size() ? blends[i] : ""});
    s.skins = {{.name = "default", .attachments = attachments}};
    return s;
}

// Skeleton sprites read from their stored texts, each atlas page on a texture-page entry of a page
// of PageTexels; freed with the helper.
class SkeletonSprites {
public:
    ~SkeletonSprites() { Clear(); }
    void Clear() {
        skeletons_.clear();
        for (int32_t page : pages_) TexturePage_Unload(page);
        pages_.clear();
    }
    // Kept by the helper, or (`owned` false) handed to the caller.
    CSkeletonSprite* Make(const SkeletonDef& def, bool premultiplied = false, bool owned = true) {
        SkeletonSprite_Init();
        const std::vector<uint32_t> texels = PageTexels(premultiplied);
        pages_.push_back(
            TexturePage_CreateFromPixels(40, 8, texels.data(), uint32_t(texels.size() * 4), TEXFMT_RGBA8, 0));
        entries_.push_back(std::make_unique<TPageEntry>(
            TPageEntry{0, 0, 40, 8, 0, 0, 40, 8, 40, 8, static_cast<int16_t>(pages_.back())}));
        std::vector<uint8_t> json = datafile::SkeletonStoredText(datafile::SkeletonJsonText(def)),
                             atlas = datafile::SkeletonStoredText(Atlas(premultiplied));
        CSkeletonSprite* made =
            CSkeletonSprite_LoadFromEntry(json.data(), atlas.data(), uint32_t(json.size()),
                                          uint32_t(atlas.size()), 0, 40, 8, entries_.back().get());
        EXPECT_TRUE(made->IsValid()) << made->error;
        if (owned) skeletons_.emplace_back(made);
        return made;
    }
    int32_t LastPage() const { return pages_.back(); }

private:
    std::vector<int32_t> pages_;
    std::vector<std::unique_ptr<TPageEntry>> entries_;
    std::vector<std::unique_ptr<CSkeletonSprite>> skeletons_;
};

// Each of red, green and blue within 2 (the GPU's rounding of blends and tints).
bool NearRgb(uint32_t got, uint32_t want) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 2) return false;
    return true;
}

uint32_t Rgb(uint32_t texel) {
    return texel & 0xFFFFFFu;
}

class SkeletonDrawTest : public DrawTest {
protected:
    void SetUp() override {
        StartDisplay(Backend());
        if (IsSkipped()) return;
        RenderStateManager::ResetSamplerStates(false);
        savedFlags_ = g_SpriteDrawFlags;
        savedHooks_ = g_SkeletonInstanceHooks;
        g_SkeletonInstanceHooks.gameFps = [] { return 60.0; };
    }
    void TearDown() override {
        Sprite_FreeAll();
        sprites_.Clear();
        g_SpriteDrawFlags = savedFlags_;
        g_SkeletonInstanceHooks = savedHooks_;
        g_SkeletonCurrentInstance = nullptr;
        RenderStateManager::ResetForTest();
        DrawTest::TearDown();
    }
    virtual const char* Backend() const { return "gl"; }

    CSkeletonSprite* Make(const SkeletonDef& def, bool premultiplied = false) {
        return sprites_.Make(def, premultiplied);
    }
    static uint32_t At(const std::vector<uint32_t>& screen, int x, int y) {
        return Rgb(screen[size_t(y) * kSize + x]);
    }

    SpriteDrawFlags savedFlags_;
    SkeletonInstanceHooks savedHooks_;
    SkeletonSprites sprites_;
};

// The same on the null device, whose draws are recorded.
class SkeletonBatchTest : public SkeletonDrawTest {
protected:
    const char* Backend() const override { return "null"; }
};

TEST_F(SkeletonDrawTest, TwoRegionsTurnedAndTintedEqualTheExpectedImage) {
    // "split" right of the root, "blue" left of it, both above it (y up).
    CSkeletonSprite* s = Make(Slots({Region("a", "split", 4, 4), Region("b", "blue", -4, 4)}));
    s->DrawAnimation(nullptr, nullptr, 0, 32, 32, 1, 1, 90, 0xC0FF80, 1.0f, nullptr, nullptr);
    const std::vector<uint32_t> screen = ReadScreen();

    // Turned 90 degrees counter-clockwise about (32, 32): "split" covers x 24..31, y 24..31 with
    // its white top on the left; "blue" lies below it, x 24..31, y 32..39. The tint (0x80, 0xFF,
    // 0xC0) multiplies the texels.
    const uint32_t tintedWhite = 0xC0FF80u, tintedRed = 0x000080u, tintedBlue = 0xC00000u;
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint32_t want = Rgb(kBlack);
            if (x >= 24 && x < 32 && y >= 24 && y < 32) want = x < 28 ? tintedWhite : tintedRed;
            if (x >= 24 && x < 32 && y >= 32 && y < 40) want = tintedBlue;
            const uint32_t got = At(screen, x, y);
            if (!NearRgb(got, want) && ++wrong <= 6)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got << " expected "
                              << want;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(SkeletonDrawTest, BlendStatesByOverrideAndByBlendModesAreRestoredAfter) {
    struct Case {
        const char* what;
        bool modes, override, premultiplied;
        const char* blend; // of the second slot
        uint32_t expected; // the half-red slot over the blue one
    };
    // Straight alpha: half red over blue; premultiplied drawn with source factor one gives the
    // same; additive (5/2) keeps all of the blue.
    const Case cases[] = {
        {"override, premultiplied page", false, true, true, "", 0x7F0080u},
        {"override off, premultiplied page", false, false, true, "", 0x7F0040u},
        {"blend modes, additive on a plain page", true, false, false, "additive", 0xFF0080u},
        {"blend modes, normal on a premultiplied page", true, true, true, "normal", 0x7F0080u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Graphics_Clear(0, 1.0f, 0, kClearColour);
        CSkeletonSprite* s =
            Make(Slots({Region("under", "blue", 0, 0), Region("over", "half", 0, 0)}, {"normal", c.blend}),
                 c.premultiplied);
        g_SpriteDrawFlags.skeletonBlendModes = c.modes;
        g_SpriteDrawFlags.skeletonBlendOverride = c.override;
        RenderStateManager::SetBlendMode(0);
        s->DrawAnimation(nullptr, nullptr, 0, 32, 32, 1, 1, 0, 0xFFFFFF, 1.0f, nullptr, nullptr);
        const uint32_t got = At(ReadScreen(), 32, 32);
        EXPECT_TRUE(NearRgb(got, c.expected)) << std::hex << got << " expected " << c.expected;
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_SRCBLEND), BLEND_SRCALPHA);
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_DESTBLEND), BLEND_INVSRCALPHA);
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_SRCBLENDALPHA), BLEND_SRCALPHA);
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_DESTBLENDALPHA), BLEND_INVSRCALPHA);
    }
}

TEST_F(SkeletonDrawTest, TheOverrideLeavesAnotherBlendModeAlone) {
    CSkeletonSprite* s = Make(Slots({Region("over", "half", 0, 0)}), true);
    RenderStateManager::SetBlendMode(1); // additive: source alpha, one
    s->DrawAnimation(nullptr, nullptr, 0, 32, 32, 1, 1, 0, 0xFFFFFF, 1.0f, nullptr, nullptr);
    // The premultiplied texel taken as straight: 0x80 x 0.5 added to black.
    EXPECT_TRUE(NearRgb(At(ReadScreen(), 32, 32), 0x000040u));
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_DESTBLEND), BLEND_ONE);
}

TEST_F(SkeletonDrawTest, AClippingAttachmentHidesFollowingSlotsOutsideItUntilItsEndSlot) {
    SkeletonAttachmentDef clip{.slot = "clip", .name = "clip", .type = "clipping", .end = "hidden"};
    clip.vertices = {-4, -4, 0, -4, 0, 4, -4, 4}; // the left half of "red"
    CSkeletonSprite* s = Make(Slots({clip, Region("red", "red", 0, 0), Region("hidden", "green", 10, 0),
                                     Region("after", "blue", 20, 0)}));
    s->DrawAnimation(nullptr, nullptr, 0, 16, 32, 1, 1, 0, 0xFFFFFF, 1.0f, nullptr, nullptr);
    const std::vector<uint32_t> screen = ReadScreen();
    EXPECT_EQ(At(screen, 13, 30), Rgb(kRed)) << "inside the clipping polygon";
    EXPECT_EQ(At(screen, 18, 30), Rgb(kBlack)) << "the right half of red is cut";
    EXPECT_EQ(At(screen, 26, 30), Rgb(kBlack)) << "the end slot is still clipped";
    EXPECT_EQ(At(screen, 36, 30), Rgb(kBlue)) << "the slot after the end slot is not";
}

TEST_F(SkeletonDrawTest, DrawAtTimePosesTheFrameOfTheTimeAtTheGamesRate) {
    SkeletonDef def = Slots({Region("s", "blue", 0, 0)});
    def.skins[0].attachments.push_back(Region("s", "green", 0, 0));
    datafile::SkeletonAnimationDef swap{.name = "swap"};
    swap.timelines = {{.type = "attachment",
                       .target = "s",
                       .keys = {{.time = 0, .name = "blue"},
                                {.time = 0.5f, .name = "green"},
                                {.time = 1, .name = "green"}}}};
    def.animations = {swap};
    CSkeletonSprite* s = Make(def);
    // 0.49 s is frame floor(29.4 + 0.5) = 29, before the key; 0.5 s is frame 30, on it.
    s->DrawAtTime("swap", nullptr, 0.49f, 32, 32, 1, 1, 0, 0xFFFFFF, 1.0f);
    EXPECT_EQ(At(ReadScreen(), 32, 32), Rgb(kBlue));
    s->DrawAtTime(nullptr, nullptr, 0.5f, 32, 32, 1, 1, 0, 0xFFFFFF, 1.0f);
    EXPECT_EQ(At(ReadScreen(), 32, 32), Rgb(kGreen));
}

TEST_F(SkeletonDrawTest, TheSlotSearchListsSlotsUnderThePointTopmostFirst) {
    SkeletonAttachmentDef box{.slot = "box", .name = "box", .type = "boundingbox"};
    // A box is inside on the positive side of its edges (counter-clockwise with y up), a mesh
    // triangle on the negative side (clockwise with y up, as a region's corners run).
    box.vertices = {20, -4, 28, -4, 28, 4, 20, 4};
    SkeletonAttachmentDef mesh{.slot = "mesh", .name = "mesh", .type = "mesh", .path = "green"};
    mesh.vertices = {-30, -4, -22, -4, -22, 4, -30, 4};
    mesh.uvs = {0, 1, 1, 1, 1, 0, 0, 0};
    mesh.triangles = {0, 2, 1, 0, 3, 2};
    CSkeletonSprite* s = Make(Slots({Region("low", "red", 0, 0), Region("high", "blue", 2, 0), box, mesh}));
    const int32_t list = DsList_Create();
    auto find = [&](float x, float y) {
        s->FindSlotsAtPoint(nullptr, nullptr, nullptr, 0, 1, 1, 0, x, y, list);
        return ListTexts(list);
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(find(3, 1), (Names{"high", "low"}));
    EXPECT_EQ(find(-3, 1), (Names{"low"}));
    EXPECT_EQ(find(24, 0), (Names{"box"}));
    EXPECT_EQ(find(-24, 2), (Names{"mesh"}));
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{0, 10}, {-10, 0}, {100, 100}, {10, 0}})
        EXPECT_EQ(find(x, y), Names{}) << x << ", " << y;
    DsList_Destroy(list);
}

TEST_F(SkeletonDrawTest, AnInstanceCopyShowsTheSourcesRunTimeAttachmentsAndLeavesTheSourceAlone) {
    CSkeletonSprite* s = Make(Slots({Region("s", "blue", 0, 0), Region("t", "red", 10, 0)}));
    std::unique_ptr<CSkeletonInstance> source(CSkeletonInstance_Init(s->data.get()));
    // "custom" shows the page's green region.
    ASSERT_TRUE(source->CreateAttachment("custom", "page", sprites_.LastPage(), 8, 8, 16 / 40.0f, 0,
                                         24 / 40.0f, 1, 0, 0, 1, 1, 0, skel::Color{}, false));
    source->SetAttachment("s", "custom", true);
    source->SetAttachment("t", nullptr, true);
    source->Update(3, 1, 1, 0, nullptr, nullptr);
    const float frame = source->GetFrame();

    s->DrawInstanceCopy(source.get(), nullptr, nullptr, 7, 32, 32, 1, 1, 0, 0xFFFFFF, 1.0f);
    const std::vector<uint32_t> screen = ReadScreen();
    EXPECT_EQ(At(screen, 32, 32), Rgb(kGreen)) << "the copy's slot shows its own copy of the attachment";
    EXPECT_EQ(At(screen, 42, 32), Rgb(kBlack)) << "a slot the source cleared is cleared";
    EXPECT_EQ(source->GetFrame(), frame);
    EXPECT_EQ(source->GetAttachmentName("t"), "");
}

TEST_F(SkeletonBatchTest, CollisionDrawingLinesTheRotatedBoundsBoxAndPolygons) {
    SkeletonAttachmentDef box{.slot = "box", .name = "box", .type = "boundingbox"};
    box.vertices = {-5, -10, 5, -10, 5, 10, -5, 10};
    CSkeletonSprite* s = Make(Slots({box}));
    const std::vector<Drawn> drawn =
        Capture([&] { s->DrawCollision(nullptr, 0, 20, 30, 1, 1, 90, nullptr); });
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].topology, gpu::Topology::LineList);
    ASSERT_EQ(drawn[0].vertices.size(), 16u) << "four lines of the box, four of the polygon";
    // Turned by 90 degrees the 10 x 20 box is 20 x 10 about (20, 30); the first line runs from its
    // top-left down to its bottom-left (the line built-in adds the primitive offset).
    const float ox = g_DrawState.offsetX, oy = g_DrawState.offsetY;
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].x, 10 + ox);
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].y, 25 + oy);
    EXPECT_FLOAT_EQ(drawn[0].vertices[1].x, 10 + ox);
    EXPECT_FLOAT_EQ(drawn[0].vertices[1].y, 35 + oy);
    EXPECT_NEAR(drawn[0].MaxX(), 30 + ox, 1e-4);
    EXPECT_NEAR(drawn[0].MinY(), 25 + oy, 1e-4);
}

TEST_F(SkeletonBatchTest, AnInstanceDrawnPosesItsOwnSkeletonAndDrawsItsBoundsWhenAsked) {
    SkeletonAttachmentDef box{.slot = "box", .name = "box", .type = "boundingbox"};
    box.vertices = {-5, -5, 5, -5, 5, 5, -5, 5};
    const int32_t index = Sprite_AddNew("spr_skeleton");
    CSprite* sprite = Sprite_Get(index);
    sprite->type = SPRITE_TYPE_SKELETON;
    sprite->frameCount = 1;
    sprite->skeleton = sprites_.Make(Slots({Region("s", "blue", 0, 0), box}), false, false);
    CInstance* instance = LooseInstance(7);
    instance->i_spriteindex = index;
    instance->GetSkeleton()->m_drawCollision = true;

    SpriteInstanceView view{0, 20, 30, 1, 1, 0, 0xFFFFFF, 1.0f, instance};
    std::vector<Drawn> drawn = Capture([&] { sprite->DrawInstance(view); });
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].topology, gpu::Topology::TriangleList);
    EXPECT_EQ(drawn[0].vertices.size(), 6u);
    EXPECT_EQ(drawn[1].topology, gpu::Topology::LineList) << "the bounds after the skeleton";
    EXPECT_EQ(g_SkeletonCurrentInstance, nullptr) << "published for the draw only";

    // Without the instance a temporary of the sprite's data draws, never its bounds.
    view.instance = nullptr;
    drawn = Capture([&] { sprite->DrawInstance(view); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].topology, gpu::Topology::TriangleList);
}

// The tint-black uniform of a user shader: a shader that has it gets each slot's dark colour times
// the tint (and the alpha), the batch flushed only when the value changes; one without it draws all
// slots in one batch.
constexpr char kTintBlackPixel[] = R"(#version 330 core
layout(std140) uniform PixelData { vec4 tx_SpineTintBlackColour; };
uniform sampler2D tx_BaseTexture;
in vec2 v_uv;
out vec4 o;
void main() { o = texture(tx_BaseTexture, v_uv) + tx_SpineTintBlackColour; }
)";

class SkeletonTintBlackTest : public ShaderGameTest {
protected:
    void SetUp() override {
        datafile::DataFileWriter w = NewGame();
        w.AddShader("sh_spine", kTexturedVertex, kTintBlackPixel);
        w.AddShader("sh_plain", kTexturedVertex, kTintPixel);
        StartGame("null", w);
    }
    void TearDown() override {
        Call("shader_reset");
        sprites_.Clear();
        ShaderGameTest::TearDown();
    }
    SkeletonSprites sprites_;
};

TEST_F(SkeletonTintBlackTest, TheUniformFollowsTheSlotsDarkColoursAndFlushesOnlyOnChange) {
    SkeletonDef def = Slots({Region("a", "blue", 0, 0), Region("b", "blue", 0, 0), Region("c", "blue", 0, 0),
                             Region("d", "blue", 0, 0)});
    def.slots[2].dark = 0xFF8000;
    def.slots[3].dark = 0xFF8000;
    CSkeletonSprite* s = sprites_.Make(def);
    auto draw = [&] {
        s->DrawAnimation(nullptr, nullptr, 0, 32, 32, 1, 1, 0, 0xFF80FF, 0.5f, nullptr, nullptr);
    };

    Call("shader_set", {ShaderRef(0)});
    std::vector<Drawn> drawn = Capture(draw);
    ASSERT_EQ(drawn.size(), 2u) << "one batch for the black slots, one for the dark orange ones";
    EXPECT_EQ(drawn[0].vertices.size(), 12u);
    EXPECT_EQ(drawn[1].vertices.size(), 12u);
    const std::vector<float> value = Uniform<float>(GR_Shader_Current(), "tx_SpineTintBlackColour", 4);
    EXPECT_FLOAT_EQ(value[0], 1.0f);                              // dark red 1 x tint red 1
    EXPECT_NEAR(value[1], (0x80 / 255.0) * (0x80 / 255.0), 1e-5); // dark green x tint green
    EXPECT_FLOAT_EQ(value[2], 0.0f);
    EXPECT_FLOAT_EQ(value[3], 0.5f) << "the alpha argument";

    Call("shader_set", {ShaderRef(1)});
    drawn = Capture(draw);
    ASSERT_EQ(drawn.size(), 1u) << "a shader without the uniform never flushes for it";
    EXPECT_EQ(drawn[0].vertices.size(), 24u);
}

} // namespace
} // namespace draw_test
