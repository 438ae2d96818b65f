// Sprites from images and files: strips cut into frames, PNG files from the save area and "data:"
// addresses drawn and read back, damaged and oversized images refused, image requests finished on
// a later frame or cancelled, their ids and the manager's cancelling, and alpha from a sprite.
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "async_drain.h"
#include "base/base64.h"
#include "base/job_manager.h"
#include "draw/draw_clear.h"
#include "gfx/bitmap32.h"
#include "gfx/image/png_writer.h"
#include "gfx/image_load_request.h"
#include "gfx/render_state.h"
#include "gfx/sprite_add_ext.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_load_manager.h"
#include "io/async_requests.h"
#include "io/ds_map.h"
#include "io/file_read.h"
#include "io/http_request.h"
#include "runtime/script_exception.h"
#include "runtime/value.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

namespace fs = std::filesystem;

// A 6 x 4 image of distinct opaque colours with a transparent first column, bytes R, G, B, A.
std::vector<uint32_t> Picture() {
    std::vector<uint32_t> texels(6 * 4);
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = i % 6 == 0 ? 0u : 0xFF000000u | (i * 40u) << 16 | (255u - i * 9u) << 8 | (i * 7u);
    return texels;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string text(size_t(Base64_EncodedLength(int64_t(bytes.size()))) + 1, '\0');
    Base64_Encode(bytes.data(), int32_t(bytes.size()), text.data(), int32_t(text.size()));
    text.resize(text.size() - 1);
    return text;
}

class SpriteFilesTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        if (IsSkipped()) return;
        char pattern[] = "/tmp/skarrow_sprite_files_XXXXXX";
        folder_ = mkdtemp(pattern);
        SaveArea_SetRoot(folder_.c_str());
        const std::vector<uint32_t> picture = Picture();
        ASSERT_TRUE(write_png_file("pic.png", reinterpret_cast<const uint8_t*>(picture.data()), 6, 4, -1));
        int32_t size = 0;
        uint8_t* bytes = ReadSaveFile("pic.png", &size);
        ASSERT_NE(bytes, nullptr);
        png_.assign(bytes, bytes + size);
        MemMgr_Free(bytes);
    }
    void TearDown() override {
        SaveArea_SetRoot("");
        if (!folder_.empty()) fs::remove_all(folder_);
        SpriteTest::TearDown();
    }
    void Write(const char* name, const std::vector<uint8_t>& bytes) {
        FILE* out = fopen((folder_ + "/" + name).c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
    }
    // The frame's pixels as its bitmap holds them.
    static std::vector<uint32_t> FramePixels(const CSprite& s, int32_t frame) {
        const CBitmap32* b = s.bitmaps.at(size_t(frame));
        return {b->Pixels(), b->Pixels() + size_t(b->GetWidth()) * size_t(b->GetHeight())};
    }

    std::string folder_;
    std::vector<uint8_t> png_;
};

TEST_F(SpriteFilesTest, StripsAreCutIntoEqualFramesAndTheirTexturesWrapByFrame) {
    const struct {
        int32_t frames, frameCount, width;
    } cases[] = {{3, 3, 33}, {0, 1, 100}, {-2, 1, 100}, {4, 4, 25}};
    std::vector<uint32_t> strip(100 * 20);
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = 0xFF000000u | uint32_t(i % 100);
    for (const auto& c : cases) {
        CSprite* s = Sprite_Get(Sprite_AddNew("spr_strip"));
        ASSERT_TRUE(s->LoadFromPixels(strip.data(), 100, 20, c.frames, 1, false, false, 3, 4, true));
        EXPECT_EQ(s->frameCount, c.frameCount) << c.frames;
        EXPECT_EQ(s->width, c.width);
        EXPECT_EQ(s->height, 20);
        ASSERT_EQ(s->bitmaps.size(), size_t(c.frameCount));
        // Frame i starts at column i x width; the columns left over are not used.
        EXPECT_EQ(s->bitmaps.back()->Pixels()[0], 0xFF000000u | uint32_t((c.frameCount - 1) * c.width));
        EXPECT_EQ(s->frames.size(), size_t(c.frameCount));
        EXPECT_EQ(s->xOrigin, 3);
        EXPECT_EQ(s->GetTexture(-1), reinterpret_cast<intptr_t>(s->frames.back()));
    }
    CSprite* four = FourFrames();
    EXPECT_EQ(four->GetTexture(-1), reinterpret_cast<intptr_t>(&entries_[3]));
    four->frames.clear();
}

TEST_F(SpriteFilesTest, FramesReadBackAsImagesAndBounds) {
    CSprite* s = Sprite_Get(Sprite_AddNew("spr_pic"));
    ASSERT_TRUE(s->LoadFromFile("pic.png", 1, 1, false, false, 0, 0, true));
    std::unique_ptr<TBitmap> image(s->GetFrameImage(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 6);
    EXPECT_EQ(memcmp(image->Pixels(), Picture().data(), 6 * 4 * 4), 0);
    EXPECT_EQ(s->GetFrameImage(1), nullptr);
    const SpriteBox bounds = s->GetFrameBounds(0);
    EXPECT_EQ(bounds.right, 6.0f);
    EXPECT_EQ(bounds.bottom, 4.0f);
    // The box leaves out the transparent first column.
    EXPECT_EQ(s->bboxLeft, 1.0f);
    EXPECT_EQ(s->bboxRight, 5.0f);
}

TEST_F(SpriteFilesTest, APngFromTheSaveAreaOrADataAddressHoldsTheFilesPixels) {
    const std::string uri = "data:image/png;base64," + Base64(png_);
    for (const std::string& path : {std::string("pic.png"), uri}) {
        CSprite* s = Sprite_Get(Sprite_AddNew("spr_pic"));
        ASSERT_TRUE(s->LoadFromFile(path.c_str(), 1, 1, false, false, 0, 0, true)) << path.substr(0, 30);
        EXPECT_EQ(s->width, 6);
        EXPECT_EQ(FramePixels(*s, 0), Picture());
    }
}

TEST_F(SpriteFilesTest, DamagedImagesAndAddressesFailTheLoad) {
    std::vector<uint8_t> astc = {0x13, 0xAB, 0xA1, 0x5C, 4, 4, 1, 8, 0, 0, 8, 0, 0, 1, 0, 0};
    std::vector<uint8_t> astcWhole = astc;
    astcWhole.resize(16 + 4 * 16); // 8 x 8 in 4 x 4 blocks
    std::vector<uint8_t> astcHuge = astcWhole;
    astcHuge[7] = astcHuge[8] = astcHuge[9] = 0xFF;
    std::vector<uint8_t> dds(128, 0);
    memcpy(dds.data(), "DDS ", 4);
    const uint32_t words[] = {124, 0, 64, 64};
    memcpy(dds.data() + 4, words, sizeof words);
    const uint32_t format[] = {32, 4};
    memcpy(dds.data() + 76, format, sizeof format);
    memcpy(dds.data() + 84, "DXT5", 4);
    std::vector<uint8_t> ddsShort = dds;
    ddsShort.resize(128 + 100); // 64 x 64 DXT5 needs 4096 bytes
    const std::vector<uint8_t> truncatedPng(png_.begin(), png_.begin() + long(png_.size() / 2));
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0};
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } files[] = {{"png", truncatedPng},
                 {"jpeg", jpeg},
                 {"gif", gif},
                 {"astc header", {astc.begin(), astc.begin() + 10}},
                 {"astc data", astc},
                 {"astc huge", astcHuge},
                 {"dds header", {dds.begin(), dds.begin() + 60}},
                 {"dds data", ddsShort},
                 {"unknown", {1, 2, 3, 4, 5}}};
    for (const auto& f : files) {
        CSprite* s = Sprite_Get(Sprite_AddNew("spr_bad"));
        EXPECT_FALSE(s->LoadFromImageData(f.bytes.data(), f.bytes.size(), 1, 1, false, false, 0, 0, false))
            << f.what;
    }
    // A whole ASTC file is one compressed frame of its header's size (no texture on this back end).
    CSprite* compressed = Sprite_Get(Sprite_AddNew("spr_astc"));
    ASSERT_TRUE(
        compressed->LoadFromImageData(astcWhole.data(), astcWhole.size(), 1, 1, false, false, 0, 0, false));
    EXPECT_EQ(compressed->textureFormat, 17);
    EXPECT_EQ(compressed->width, 8);
    EXPECT_EQ(compressed->bboxRight, 7.0f);
    EXPECT_EQ(compressed->bitmaps[0]->GetPixelBuffer().pixels, nullptr);

    Write("X.JSON", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    const char* paths[] = {"X.JSON", "missing.png", "data:image/png;base64", "data:,@@@@",
                           "data:,iVBORw0KGgo=A"};
    for (const char* path : paths) {
        CSprite* s = Sprite_Get(Sprite_AddNew("spr_bad"));
        EXPECT_FALSE(s->LoadFromFile(path, 1, 1, false, false, 0, 0, false)) << path;
    }
    // A path of more than the resolved name's 1024 bytes queues nothing.
    CSprite* s = Sprite_Get(Sprite_AddNew("spr_long"));
    EXPECT_FALSE(s->LoadAsync(std::string(1100, 'a').c_str(), 1, 0, 0, false, false));
    EXPECT_EQ(TheTextureLoadManager().imageRequests.count, 0);
}

TEST_F(SpriteFilesTest, AlphaFromASpriteTakesTheMeanColourAndBothMustOwnTheirFrames) {
    CSprite* dest = Sprite_Get(Sprite_AddNew("spr_dest"));
    const std::vector<uint32_t> half(4 * 4, 0x80336699u);
    dest->LoadFromPixels(half.data(), 4, 4, 1, 1, false, false, 0, 0, true);
    const struct {
        uint32_t source;
        uint32_t alpha;
    } cases[] = {{0xFFFFFFFFu, 0x80}, {0xFF000000u, 0}};
    for (const auto& c : cases) {
        CSprite* source = Sprite_Get(Sprite_AddNew("spr_source"));
        const std::vector<uint32_t> texels(2 * 2, c.source);
        source->LoadFromPixels(texels.data(), 2, 2, 1, 1, false, false, 0, 0, true);
        dest->LoadFromPixels(half.data(), 4, 4, 1, 1, false, false, 0, 0, true);
        dest->SetAlphaFromSprite(*source);
        const std::vector<uint32_t> out = FramePixels(*dest, 0);
        EXPECT_EQ(out[0] >> 24, c.alpha) << std::hex << c.source;
        EXPECT_EQ(out[0] & 0xFFFFFFu, 0x336699u);
        EXPECT_EQ(out[3] >> 24, 0x80u); // outside the source
    }
    CSprite* shared = FourFrames();
    const struct {
        CSprite* to;
        CSprite* from;
        const char* text;
    } refusals[] = {
        {shared, dest,
         "sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated"},
        {dest, shared, "sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated"}};
    for (const auto& r : refusals) {
        std::string message;
        try {
            r.to->SetAlphaFromSprite(*r.from);
        } catch (const BRTXLException& e) {
            message = e.message();
        }
        EXPECT_EQ(message, r.text);
    }
    shared->frames.clear();
}

// Steps the manager as frames do until the sprite is built or the request is gone.
int StepFrames(int32_t sprite, int limit) {
    TextureLoadManager& manager = TheTextureLoadManager();
    for (int frame = 1; frame <= limit; ++frame) {
        manager.Update();
        g_pJobManager->RunMainThreadJobs(1000);
        if (manager.imageRequests.count == 0 || Sprite_Get(sprite)->frameCount > 0) return frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

TEST_F(SpriteFilesTest, RequestsBuildTheirSpriteOnALaterFrameOrEndCancelled) {
    JobManager_Create();
    TextureLoadManager& manager = TheTextureLoadManager();
    std::vector<int32_t> statuses;
    static std::vector<int32_t>* seen = nullptr;
    seen = &statuses;
    const auto installed = manager.imageDone;
    manager.imageDone = [](const ImageLoadRequest&, int32_t status) { seen->push_back(status); };

    CSprite* s = Sprite_Get(Sprite_AddNew("spr_async"));
    ASSERT_TRUE(s->LoadAsync("pic.png", 2, 1, 2, true, false));
    EXPECT_EQ(s->frameCount, 0); // nothing before a frame
    ASSERT_GT(StepFrames(s->index, 2000), 0);
    EXPECT_EQ(s->frameCount, 2);
    EXPECT_EQ(s->width, 3);
    EXPECT_EQ(s->yOrigin, 2);
    ASSERT_EQ(s->frames.size(), 2u);
    EXPECT_EQ(s->frames[1]->sourceX, 3);
    // Frame 0 is trimmed to its visible texels, which start one column in.
    EXPECT_EQ(s->frames[0]->sourceX, 1);
    EXPECT_EQ(s->frames[0]->targetX, 1);
    EXPECT_EQ(s->frames[0]->sourceWidth, 2);
    EXPECT_EQ(s->frames[0]->boundingWidth, 3);
    // Frame 0's transparent first column is opaque in frame 1.
    EXPECT_EQ(s->bboxLeft, 0.0f);
    EXPECT_EQ(s->bboxRight, 2.0f);
    EXPECT_EQ(s->bboxBottom, 3.0f);
    ASSERT_EQ(s->textureIds.size(), 1u);
    EXPECT_NE(TexturePage_GetTexture(s->textureIds[0]), nullptr);
    while (manager.imageRequests.count > 0) manager.Update();
    EXPECT_EQ(statuses, std::vector<int32_t>{0});

    // Cancelled before it is built: no texture, no status.
    statuses.clear();
    CSprite* cancelled = Sprite_Get(Sprite_AddNew("spr_cancelled"));
    ASSERT_TRUE(cancelled->LoadAsync("pic.png", 1, 0, 0, false, false));
    {
        std::lock_guard<Mutex> guard(TextureLoadMutex());
        manager.imageRequests.head->cancelled = 1;
    }
    StepFrames(cancelled->index, 2000);
    EXPECT_EQ(manager.imageRequests.count, 0);
    EXPECT_EQ(cancelled->frameCount, 0);
    EXPECT_TRUE(cancelled->textureIds.empty());
    EXPECT_TRUE(statuses.empty());

    // A file that is not there: the read gives nothing and the status says so.
    CSprite* missing = Sprite_Get(Sprite_AddNew("spr_missing"));
    ASSERT_TRUE(missing->LoadAsync("nothing.png", 1, 0, 0, false, true));
    StepFrames(missing->index, 2000);
    EXPECT_EQ(statuses, std::vector<int32_t>{-4});
    manager.imageDone = installed;
    manager.Clear();
    delete g_pJobManager;
    g_pJobManager = nullptr;
}

TEST_F(SpriteFilesTest, AnImageTooWideForFrameRecordsIsRefused) {
    JobManager_Create();
    TextureLoadManager& manager = TheTextureLoadManager();
    static std::vector<int32_t>* seen = nullptr;
    std::vector<int32_t> statuses;
    seen = &statuses;
    const auto installed = manager.imageDone;
    manager.imageDone = [](const ImageLoadRequest&, int32_t status) { seen->push_back(status); };
    // The decoders stop at 16384 texels a side, so the decode's result is handed in directly.
    CSprite* s = Sprite_Get(Sprite_AddNew("spr_wide"));
    ImageLoadRequest* request = ImageLoadRequest_Init("wide.png", s->index, 1, 0, 0, false);
    manager.AddRequest(request);
    ++request->jobsInFlight; // the decode the result stands for
    Sprite_OnImageDecoded(MemMgr_Alloc(32768 * 4), 32768, 1, request->id);
    StepFrames(s->index, 20);
    while (manager.imageRequests.count > 0) manager.Update();
    EXPECT_EQ(statuses, std::vector<int32_t>{-6});
    EXPECT_EQ(s->frameCount, 0);
    manager.imageDone = installed;
    manager.Clear();
    delete g_pJobManager;
    g_pJobManager = nullptr;
}

TEST_F(SpriteFilesTest, RequestIdsFollowEachOtherAndRestartAtZero) {
    ImageLoadRequest* a = ImageLoadRequest_Init("a.png", 0, -3, 0, 0, false);
    ImageLoadRequest* b = ImageLoadRequest_Init("b.png", 0, 1, 0, 0, false);
    EXPECT_EQ(b->id, a->id + 1);
    EXPECT_EQ(a->frames, 0);
    EXPECT_EQ(a->httpStatus, 200);
    EXPECT_EQ(a->state, -1);
    ImageLoadRequest_SetNextId(INT32_MAX);
    ImageLoadRequest* last = ImageLoadRequest_Init("c.png", 0, 1, 0, 0, false);
    ImageLoadRequest* wrapped = ImageLoadRequest_Init("d.png", 0, 1, 0, 0, false);
    EXPECT_EQ(last->id, INT32_MAX);
    EXPECT_EQ(wrapped->id, 0);
    for (ImageLoadRequest* r : {a, b, last, wrapped}) ImageLoadRequest_Destroy(r);
}

// Drawn by OpenGL offscreen (skipped where it cannot start): a PNG written into the save area, as a
// file, a "data:" address and a request finished on a later frame, reads back as the file's pixels.
class SpriteFilePixelsTest : public DrawTest {
protected:
    void SetUp() override {
        StartDisplay("gl");
        if (IsSkipped()) return;
        for (int k : {SS_MAGFILTER, SS_MINFILTER, SS_MIPFILTER}) RenderStateManager::SetSamplerState(0, k, 0);
        char pattern[] = "/tmp/skarrow_sprite_pixels_XXXXXX";
        folder_ = mkdtemp(pattern);
        SaveArea_SetRoot(folder_.c_str());
        picture_ = Picture();
        ASSERT_TRUE(write_png_file("pic.png", reinterpret_cast<const uint8_t*>(picture_.data()), 6, 4, -1));
        int32_t size = 0;
        uint8_t* bytes = ReadSaveFile("pic.png", &size);
        png_.assign(bytes, bytes + size);
        MemMgr_Free(bytes);
        g_SpriteCullOff = true;
    }
    void TearDown() override {
        Sprite_FreeAll();
        SaveArea_SetRoot("");
        if (!folder_.empty()) fs::remove_all(folder_);
        g_SpriteCullOff = false;
        DrawTest::TearDown();
    }
    // The opaque pixels of the picture drawn at (10, 20).
    void ExpectPicture(const CSprite& s) {
        GR_Draw_Clear(0xFF000000u);
        s.DrawSimple(0, 10, 20);
        const std::vector<uint32_t> screen = ReadScreen();
        for (int y = 0; y < 4; ++y)
            for (int x = 1; x < 6; ++x)
                EXPECT_EQ(screen[size_t(20 + y) * kSize + size_t(10 + x)],
                          picture_[size_t(y) * 6 + size_t(x)])
                    << x << ", " << y;
    }

    std::string folder_;
    std::vector<uint32_t> picture_;
    std::vector<uint8_t> png_;
};

TEST_F(SpriteFilePixelsTest, FilesAddressesAndRequestsDrawTheFilesPixels) {
    CSprite* file = Sprite_Get(Sprite_AddNew("spr_file"));
    ASSERT_TRUE(file->LoadFromFile("pic.png", 1, 1, false, false, 0, 0, true));
    ExpectPicture(*file);
    CSprite* uri = Sprite_Get(Sprite_AddNew("spr_uri"));
    ASSERT_TRUE(
        uri->LoadFromFile(("data:image/png;base64," + Base64(png_)).c_str(), 1, 1, false, false, 0, 0, true));
    ExpectPicture(*uri);

    JobManager_Create();
    CSprite* async = Sprite_Get(Sprite_AddNew("spr_async"));
    ASSERT_TRUE(async->LoadAsync("pic.png", 1, 0, 0, false, false));
    ASSERT_GT(StepFrames(async->index, 2000), 0);
    ExpectPicture(*async);
    TheTextureLoadManager().Clear();
    delete g_pJobManager;
    g_pJobManager = nullptr;
}

// The hooks installed at start-up post the event; the sprite draws from the frame that delivers it.
TEST_F(SpriteFilePixelsTest, ASpriteAddExtImageDrawsOnceItsEventIsDelivered) {
    AsyncRequests_Init();
    JobManager_Create();
    const int32_t index = Sprite_AddExt("pic.png", 1, 0, 0, false);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Sprite_Get(index)->frameCount, 0);
    // Frames as the step runs them: the manager's update, the main-thread jobs, then the
    // asynchronous pass, until it delivers Image Loaded.
    double status = -9;
    for (int frame = 0; frame < 2000 && status == -9; ++frame) {
        TheTextureLoadManager().Update();
        g_pJobManager->RunMainThreadJobs(1000);
        DrainFinishedRequests([&](int32_t event, int32_t map) {
            if (event != 60) return;
            ScopedRValue v;
            if (DsMap_FindValue(map, "id", &v)) EXPECT_EQ(v.val, index);
            if (DsMap_FindValue(map, "status", &v)) status = v.val;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(status, 0);
    ExpectPicture(*Sprite_Get(index));
    TheTextureLoadManager().Clear();
    delete g_pJobManager;
    g_pJobManager = nullptr;
    AsyncRequests_Init();
    Ds_DestroyAll();
}

TEST(TextureLoadCancel, AGroupOutOfRangeMarksOnlyItsGroupRequests) {
    TextureLoadManager manager;
    TextureLoadManager_Init(&manager);
    GroupRequest* group = manager.NewGroupRequest(9999, false);
    GroupRequest* other = manager.NewGroupRequest(9998, false);
    TextureRequest* page = manager.NewTextureRequest(0, false);
    manager.groupRequests.Append(group);
    manager.groupRequests.Append(other);
    manager.textureRequests.Append(page);
    manager.CancelGroupLoads(9999, true);
    EXPECT_EQ(group->cancelled, 1);
    EXPECT_EQ(other->cancelled, 0);
    EXPECT_EQ(page->cancelled, 0);
    manager.CancelPageLoads(0, true);
    EXPECT_EQ(page->cancelled, 1);
    EXPECT_EQ(other->cancelled, 0);
    manager.Clear();
}

} // namespace
} // namespace draw_test
