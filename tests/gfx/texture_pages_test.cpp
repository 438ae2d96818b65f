// The texture table: pages of a written game loading on demand, the lending of placeholders, slots
// of run-time pages, unloading, size ratios, the creating operations and script texture values.
#include "gfx/sprite.h"
#include "gfx/texture_value.h"
#include "gfx/tpage_entry.h"
#include "texture_game_fixture.h"

namespace gfx_test {
namespace {

class TexturePages : public TextureGameTest {
protected:
    void SetUp() override {
        TextureGameTest::SetUp();
        if (IsSkipped()) return;
        Load(Game());
    }
    void TearDown() override {
        Sprite_FreeAll();
        TextureGameTest::TearDown();
    }
};

TEST_F(TexturePages, TheDataFilesPagesTakeTheirRecordsAndGroups) {
    const TexturePage* fallback = Find(0);
    ASSERT_NE(fallback, nullptr);
    ASSERT_NE(fallback->texture, nullptr) << "made from its image's header";
    EXPECT_EQ(fallback->width, 4);
    EXPECT_FLOAT_EQ(fallback->texelWidth, 0.25f);
    EXPECT_EQ(fallback->group, kDefault);
    EXPECT_EQ(fallback->texture->id, Page(0));

    const TexturePage* second = Find(2);
    EXPECT_EQ(second->texture, nullptr) << "loaded from its file when needed";
    EXPECT_EQ(second->width, 8);
    EXPECT_EQ(second->dataFilePage, 2);
    EXPECT_EQ(second->groupFile, 1);
    EXPECT_EQ(second->group, kDyn);
    EXPECT_FALSE(second->internal);
    EXPECT_TRUE(Find(4)->internal) << "a page of a group named __BR__...";
    EXPECT_EQ(Find(5)->group, -1);
    // TPAG entries name table indices now.
    EXPECT_EQ(reinterpret_cast<const TPageEntry*>(Entry(1))->page, Page(1));
}

TEST_F(TexturePages, TwoAsksForOneUnloadedPageQueueOneRequest) {
    TextureLoadManager& m = TheTextureLoadManager();
    EXPECT_FALSE(TexturePage_EnsureLoaded(Page(5)));
    EXPECT_TRUE(TexturePage_EnsureLoaded(Page(5), true)) << "pending counts with allowPending";
    EXPECT_EQ(m.textureRequests.count, 1);
    EXPECT_EQ(m.textureRequests.head->page, Page(5));

    Settle();
    ASSERT_TRUE(HasOwnTexture(5));
    EXPECT_EQ(Find(5)->texture->id, Page(5));
    EXPECT_TRUE(TexturePage_EnsureLoaded(Page(5)));
    EXPECT_EQ(m.textureRequests.count, 0);
}

TEST_F(TexturePages, AMissingPageIsLentThePlaceholderSpriteElseTheFallbackTexture) {
    TextureLoadManager& m = TheTextureLoadManager();
    m.autoload = 0;
    // No placeholder sprite: the fallback texture of the embedded images.
    TexturePage* page = TexturePage_Get(Page(5));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->texture, Find(0)->texture);
    EXPECT_TRUE(page->borrowed);
    EXPECT_EQ(m.textureRequests.count, 0) << "autoload is off: drawing queues nothing";

    // A placeholder sprite whose first frame lies on a page of its own.
    const int32_t placeholderPage =
        TexturePage_CreateFromPixels(1, 1, "\x01\x02\x03\xFF", 4, TEXFMT_RGBA8, 0);
    CSprite* sprite = Sprite_Get(Sprite_AddNew("spr_wait"));
    sprite->textureIds = {placeholderPage};
    m.placeholderSprite = sprite->index;
    page = TexturePage_Get(Page(1));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->texture, TexturePage_Find(placeholderPage)->texture);

    // Unloading the borrower leaves the lender's texture alone.
    TexturePage_Unload(Page(1));
    EXPECT_EQ(Find(1)->texture, nullptr);
    ASSERT_NE(TexturePage_Find(placeholderPage)->texture, nullptr);
    EXPECT_EQ(TexturePage_Find(placeholderPage)->texture->id, placeholderPage);

    // texture_preload forces the load anyway.
    Texture_Preload(Page(5));
    EXPECT_EQ(m.textureRequests.count, 1);
    Settle();
    EXPECT_TRUE(HasOwnTexture(5));
    EXPECT_NE(Find(5)->texture, Find(0)->texture);
}

TEST_F(TexturePages, AnInternalPageLoadsWithAutoloadOff) {
    TheTextureLoadManager().autoload = 0;
    EXPECT_FALSE(TexturePage_EnsureLoaded(Page(4), false, false, false, true));
    EXPECT_EQ(TheTextureLoadManager().groupRequests.count, 1);
    Settle();
    EXPECT_TRUE(HasOwnTexture(4));
    EXPECT_EQ(TextureGroup_GetStatus(kInternal), 3) << "prefetched: on the GPU too";
}

TEST_F(TexturePages, WithoutPlaceholderOrFallbackNothingIsLent) {
    EmbeddedImage_Clear();
    EXPECT_EQ(TexturePage_Get(Page(5)), nullptr);
    EXPECT_EQ(TexturePage_GetTexture(Page(5)), nullptr);
}

TEST_F(TexturePages, ASynchronousLoadIsDoneOnReturn) {
    EXPECT_TRUE(TexturePage_EnsureLoaded(Page(5), false, false, true));
    EXPECT_TRUE(HasOwnTexture(5));
    EXPECT_EQ(TheTextureLoadManager().textureRequests.count, 0);
    EXPECT_TRUE(Find(5)->texture->flags & kTexResident) << "a prefetching request";
}

TEST_F(TexturePages, RunTimePagesGiveTheirSlotBackDataFilePagesKeepTheirs) {
    const uint32_t texel = 0xFF00FF00u;
    const int32_t a = TexturePage_CreateFromPixels(1, 1, &texel, 4, TEXFMT_RGBA8, 0);
    const int32_t b = TexturePage_CreateFromPixels(1, 1, &texel, 4, TEXFMT_RGBA8, 0);
    EXPECT_EQ(b, a + 1);
    TexturePage_Unload(a);
    EXPECT_EQ(TexturePage_Find(a), nullptr);
    EXPECT_EQ(TexturePage_Alloc(), a) << "the lowest free slot first";
    EXPECT_EQ(TexturePage_Alloc(), b + 1) << "then the table grows by one";

    TexturePage_Unload(Page(0));
    ASSERT_NE(Find(0), nullptr);
    EXPECT_EQ(Find(0)->texture, nullptr);
    EXPECT_EQ(TexturePage_Alloc(), b + 2);
}

TEST_F(TexturePages, SizeRatiosOfPagesEntriesAndValuesThatNameNone) {
    const uint32_t texels[6] = {};
    const int32_t odd = TexturePage_CreateFromPixels(3, 2, texels, sizeof texels, TEXFMT_RGBA8, 0);
    TexturePage* page = TexturePage_Find(odd);
    page->width = 2;     // a logical size smaller than the created texture
    TexturePage_Alloc(); // a free slot at the end
    TexturePage_Unload(TexturePage_Count() - 1);
    const struct {
        const char* what;
        intptr_t value;
        float width;
    } cases[] = {
        {"-1", -1, 1.0f},
        {"a page", odd, 2.0f / 3.0f},
        {"an entry", Entry(0), 1.0f},
        {"a small number that is no page", TexturePage_Count() - 1, 1.0f},
        {"a number above the slot count", TexturePage_Count() + 50, 1.0f},
        {"an address inside an entry", Entry(1) + 2, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(Texture_GetWidth(c.value), c.width);
    }
    EXPECT_FLOAT_EQ(Texture_GetHeight(odd), 1.0f);
}

TEST_F(TexturePages, ScriptTextureValuesNameAPageAKnownEntryOrNothing) {
    TPageEntry runTime{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, static_cast<int16_t>(Page(0))};
    TPageEntry stray = runTime;
    TPageEntry_Register(&runTime);
    const struct {
        const char* what;
        intptr_t value;
        TextureValueKind kind;
        int32_t page;
    } cases[] = {
        {"-1", -1, TextureValueKind::None, -1},
        {"page 0", 0, TextureValueKind::Page, 0},
        {"the last slot", TexturePage_Count() - 1, TextureValueKind::Page, TexturePage_Count() - 1},
        {"a number at the slot count", TexturePage_Count(), TextureValueKind::Unknown, -1},
        {"a negative number", -7, TextureValueKind::Unknown, -1},
        {"a TPAG entry", Entry(1), TextureValueKind::Entry, Page(1)},
        {"inside a TPAG entry", Entry(1) + 2, TextureValueKind::Unknown, -1},
        {"a registered entry", reinterpret_cast<intptr_t>(&runTime), TextureValueKind::Entry, Page(0)},
        {"an entry nobody registered", reinterpret_cast<intptr_t>(&stray), TextureValueKind::Unknown, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TextureValue v = Texture_Resolve(c.value);
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(v.page, c.page);
    }
    TPageEntry_Unregister(&runTime);
    EXPECT_EQ(Texture_Resolve(reinterpret_cast<intptr_t>(&runTime)).kind, TextureValueKind::Unknown);
}

TEST_F(TexturePages, PixelsAreReadUpToTheByteSizeGivenAndOtherBytesDecoded) {
    // Flag 0x80: two texels given for a 2 x 2 texture; the rest is zero, nothing past them read.
    const uint32_t two[2] = {0x11111111u, 0x22222222u};
    const int32_t raw = TexturePage_CreateFromPixels(2, 2, two, sizeof two, TEXFMT_RGBA8, kTexCreateRawCopy);
    const GRTexture* t = TexturePage_Find(raw)->texture;
    ASSERT_NE(t, nullptr);
    uint32_t texels[4];
    memcpy(texels, t->pixels, sizeof texels);
    EXPECT_EQ(texels[0], two[0]);
    EXPECT_EQ(texels[1], two[1]);
    EXPECT_EQ(texels[2], 0u);
    EXPECT_EQ(texels[3], 0u);

    // A byte size that is not the texels': an encoded image, decoded from a copy.
    std::vector<uint8_t> png = SolidPng(5, kRed);
    const int32_t decoded =
        TexturePage_CreateFromPixels(5, 5, png.data(), uint32_t(png.size()), TEXFMT_RGBA8, 0);
    const TexturePage* page = TexturePage_Find(decoded);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width, 5);
    EXPECT_NE(page->texture->source, png.data());
    EXPECT_EQ(TexturePage_CreateFromPixels(5, 5, "not an image", 12, TEXFMT_RGBA8, 0), -1);

    const uint8_t alpha[4] = {0, 85, 170, 255};
    const int32_t glyphs = TexturePage_CreateFromAlpha8(2, 2, alpha);
    memcpy(texels, TexturePage_Find(glyphs)->texture->pixels, sizeof texels);
    EXPECT_EQ(texels[1], 0x55FFFFFFu);
    EXPECT_EQ(texels[3], 0xFFFFFFFFu);
}

TEST_F(TexturePages, ResetAllEmptiesTheTableAndTheRequests) {
    TexturePage_EnsureLoaded(Page(5));
    TexturePage_EnsureLoaded(Page(1), false, false, false, true);
    Frames(1); // reads queued
    TexturePage_ResetAll();
    EXPECT_EQ(TexturePage_Count(), 0);
    EXPECT_EQ(TheTextureLoadManager().textureRequests.count, 0);
    EXPECT_EQ(TheTextureLoadManager().groupRequests.count, 0);
    EXPECT_EQ(g_pJobManager->QueuedMainThreadJobs(), 0) << "their reads reported before the requests went";
    EXPECT_FALSE(TextureGroup_Get(kDyn)->loaded);
}

TEST_F(TexturePages, TheWhitePageComesBackWhileADisplayExists) {
    GRTexture* white = WhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->width, 1);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(white->pixels), 0xFFFFFFFFu);
    EXPECT_EQ(WhiteTexture(), white);
    TexturePage_ResetAll();
    EXPECT_NE(WhiteTexture(), nullptr);
    EXPECT_EQ(TexturePage_Count(), 1);
}

} // namespace
} // namespace gfx_test
