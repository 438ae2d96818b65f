// Skeleton sprites: skeleton data from SPRT entries of every kind (texts stored scrambled, atlas
// pages on the sprite's frame entries), the data-level queries, invalid skeletons reported and
// counted, and skeletons read from ".json" and ".atlas" files with their page images.
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/job_manager.h"
#include "datafile/skeleton_text.h"
#include "draw/sprite_info_functions.h"
#include "game_fixture.h"
#include "gfx/image_load_request.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/texture_load_manager.h"
#include "io/ds_list.h"
#include "io/ds_map.h"
#include "io/file_read.h"
#include "list_texts.h"
#include "platform/skeleton/atlas.h"
#include "runtime/array.h"
#include "runtime/object_base.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

// Two bones and two slots; the body slot has attachments in two skins, the hand slot none.
std::string SkeletonJson() {
    datafile::SkeletonDef d;
    d.bones = {{"root", "", 0, 0, 0, 0, 1, 1}, {"arm", "root", 10, 0, 0, 0, 1, 1}};
    d.slots = {{"body", "root", 0xFFFFFFFF, {}, "a", ""}, {"hand", "arm", 0xFFFFFFFF, {}, "", ""}};
    datafile::SkeletonAttachmentDef a;
    a.slot = "body";
    a.name = "c";
    a.path = "r1";
    datafile::SkeletonSkinDef base{"default", {a}};
    a.name = "a";
    base.attachments.push_back(a);
    datafile::SkeletonSkinDef alt{"alt", {}};
    a.path = "r2";
    alt.attachments.push_back(a);
    a.name = "b";
    alt.attachments.push_back(a);
    d.skins = {base, alt};
    datafile::SkeletonAnimationDef walk{"walk", {}, {}};
    datafile::SkeletonTimelineDef turn{"rotate", "arm", {}};
    datafile::SkeletonKeyDef key;
    turn.keys.push_back(key);
    key.time = 1;
    key.angle = 90;
    turn.keys.push_back(key);
    walk.timelines.push_back(turn);
    d.animations = {walk};
    return datafile::SkeletonJsonText(d);
}

std::string AtlasText(const char* first = "p1.png", int32_t size = 64) {
    return datafile::AtlasText({{first, size, size, false, {{"r1", 0, 0, 16, 16, false, {}}}},
                                {"p2.png", 64, 64, false, {{"r2", 0, 0, 16, 16, false, {}}}}});
}

class SkeletonSpriteTest : public GameDrawTest {
protected:
    void TearDown() override {
        Sprite_FreeAll();
        SkeletonSprite_ResetErrors();
        GameDrawTest::TearDown();
    }
    static datafile::DataFileWriter Game() {
        datafile::DataFileWriter w = NewGame();
        w.AddTexture({0, 0, 64, 64, 0, RawImage(64, 64)});
        w.AddPageEntry({0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0});
        w.AddPageEntry({0, 0, 64, 64, 0, 0, 64, 64, 64, 64, 1});
        return w;
    }
    static datafile::SpriteDef& Skeleton(datafile::DataFileWriter& w, const char* name, uint32_t kind,
                                         std::vector<int32_t> pages) {
        datafile::SpriteDef& s = w.AddSprite(name);
        s.width = s.height = 32;
        s.version = 1;
        s.type = 2;
        s.frames = std::move(pages);
        s.skeleton.kind = kind;
        s.skeleton.json = SkeletonJson();
        s.skeleton.atlas = AtlasText();
        s.skeleton.words = {7, 64, 64};
        s.skeleton.pageRecords = {{64, 64, 0}, {64, 64, 0}};
        return s;
    }
};

TEST_F(SkeletonSpriteTest, EntriesOfEveryKindGiveValidSkeletonsOnTheirFramePages) {
    datafile::DataFileWriter w = Game();
    Skeleton(w, "spr_kind2", 2, {0, 1});
    Skeleton(w, "spr_kind3", 3, {1}); // two page records, one frame entry
    Skeleton(w, "spr_kind0", 0, {1}); // one preset page serves both atlas pages
    const std::vector<uint8_t> bytes = w.Build();
    ASSERT_TRUE(Load(bytes)) << DataFile_LastError();
    EXPECT_EQ(SkeletonSprite_ErrorCount(), 0) << Console();

    const CSkeletonSprite* two = Sprite_Get(0)->skeleton;
    ASSERT_TRUE(two && two->IsValid());
    EXPECT_EQ(Sprite_Get(0)->frameCount, kSkeletonFrameCount);
    EXPECT_EQ(two->GetAtlasPageCount(), 2);
    EXPECT_EQ(two->GetAtlasPageTextureId(0), FileEntry(0)->page);
    EXPECT_EQ(two->GetAtlasPageTextureId(1), FileEntry(1)->page);
    EXPECT_EQ(two->GetAtlasPageTextureId(5), FileEntry(0)->page); // past the last: page 0
    EXPECT_EQ(two->GetAtlasPageTextureId(-1), FileEntry(0)->page);
    // A page past the sprite's frame entries has no entry and so no texture.
    const CSkeletonSprite* three = Sprite_Get(1)->skeleton;
    ASSERT_TRUE(three && three->IsValid());
    EXPECT_EQ(three->GetAtlasPageTextureId(0), FileEntry(1)->page);
    EXPECT_EQ(three->GetAtlasPageTextureId(1), -1);
    const CSkeletonSprite* zero = Sprite_Get(2)->skeleton;
    ASSERT_TRUE(zero && zero->IsValid());
    EXPECT_EQ(zero->GetAtlasPageTextureId(1), FileEntry(1)->page);

    // The stored texts are scrambled, and restore byte for byte (version 1, two pages: the kind
    // word at 88, the texts from 108).
    const uint32_t entry = Word(bytes, ChunkData(bytes, "SPRT") + 4);
    const std::string json = SkeletonJson();
    ASSERT_EQ(Word(bytes, entry + 96), json.size());
    std::vector<uint8_t> stored(bytes.begin() + entry + 108, bytes.begin() + entry + 108 + json.size());
    EXPECT_NE(std::string(stored.begin(), stored.end()), json);
    SkeletonText_Restore(stored.data(), stored.size());
    EXPECT_EQ(std::string(stored.begin(), stored.end()), json);
    // The file image keeps its stored form: a second sprite of the same texts would restore it again.
    EXPECT_NE(memcmp(g_DataFile.view.Base() + entry + 108, json.data(), json.size()), 0);
}

TEST_F(SkeletonSpriteTest, TheQueriesListTheDataInOrder) {
    datafile::DataFileWriter w = Game();
    Skeleton(w, "spr_kind2", 2, {0, 1});
    ASSERT_TRUE(Load(w.Build())) << DataFile_LastError();
    const CSkeletonSprite* s = Sprite_Get(0)->skeleton;
    ASSERT_TRUE(s && s->IsValid());
    const int32_t list = DsList_Create();
    s->ListBones(list);
    s->ListSlots(list);
    s->ListSkins(list);
    s->ListAnimations(list);
    EXPECT_EQ(ListTexts(list),
              (std::vector<std::string>{"root", "arm", "body", "hand", "default", "alt", "walk"}));
    DsList_Clear(list);
    s->ListSlotData(list);
    ASSERT_EQ(DsList_Size(list), 2);
    RValue v, text;
    RValue_InitReal(&v, 0);
    RValue_InitReal(&text, 0);
    DsList_FindValue(list, 1, &v);
    const int32_t hand = static_cast<int32_t>(v.val);
    ASSERT_TRUE(DsMap_FindValue(hand, "attachment", &text));
    EXPECT_STREQ(RValue_GetCString(&text), "(none)");
    RValue_Release(&text);
    ASSERT_TRUE(DsMap_FindValue(hand, "bone", &text));
    EXPECT_STREQ(RValue_GetCString(&text), "arm");
    RValue_Release(&text);
    DsList_Destroy(list); // and the maps it marks
    EXPECT_FALSE(DsMap_Exists(hand));
    EXPECT_EQ(s->GetSlotAttachmentNames("body"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(s->GetSlotAttachmentNames("hand").empty());
    EXPECT_TRUE(s->GetSlotAttachmentNames("nope").empty());
    s->ListBones(12345); // no such list: nothing
}

TEST_F(SkeletonSpriteTest, TheInfoStructDescribesTheLoadedSkeletonWithoutFrames) {
    datafile::DataFileWriter w = Game();
    Skeleton(w, "spr_kind2", 2, {0, 1});
    ASSERT_TRUE(Load(w.Build())) << DataFile_LastError();
    RValue result, arg;
    RValue_InitUndefined(&result);
    RValue_InitReal(&arg, 0);
    F_SpriteGetInfo(result, nullptr, nullptr, 1, &arg);
    ASSERT_EQ(result.kind, VALUE_OBJECT);
    BRObjectBase* info = result.pObj;
    const auto member = [](BRObjectBase* o, const char* name) { return BRObjectBase_FindVarByName(o, name); };
    const auto text = [](const RValue* v) { return std::string(v ? RValue_GetCString(v) : "<none>"); };
    const auto element = [](const RValue* array, int32_t i) { return &array->pArray->items[i]; };
    EXPECT_EQ(member(info, "frames"), nullptr);
    EXPECT_EQ(member(info, "num_atlas")->val, 2);
    EXPECT_EQ(element(member(info, "atlas_textures"), 1)->val, FileEntry(1)->page);
    EXPECT_EQ(text(element(member(info, "animation_names"), 0)), "walk");
    EXPECT_EQ(text(element(member(info, "skin_names"), 1)), "alt");
    const RValue* bones = member(info, "bones");
    ASSERT_EQ(bones->pArray->length, 2);
    EXPECT_EQ(member(element(bones, 0)->pObj, "parent")->kind, VALUE_UNDEFINED);
    EXPECT_EQ(text(member(element(bones, 1)->pObj, "parent")), "root");
    EXPECT_EQ(member(element(bones, 1)->pObj, "length")->val, 10);
    const RValue* slots = member(info, "slots");
    ASSERT_EQ(slots->pArray->length, 2);
    BRObjectBase* body = element(slots, 0)->pObj;
    EXPECT_EQ(text(member(body, "bone")), "root");
    EXPECT_EQ(text(member(body, "attachment")), "a");
    EXPECT_EQ(member(body, "dark_red"), nullptr);
    const RValue* names = member(body, "attachments");
    ASSERT_EQ(names->pArray->length, 3);
    EXPECT_EQ(text(element(names, 0)), "a");
    EXPECT_EQ(text(element(names, 2)), "c");
    // A slot no skin fills: an empty array, not the number 0.
    const RValue* none = member(element(slots, 1)->pObj, "attachments");
    ASSERT_EQ(none->kind, VALUE_ARRAY);
    EXPECT_EQ(none->pArray->length, 0);
    RValue_Release(&result);
}

TEST_F(SkeletonSpriteTest, DamagedSkeletonsStayInvalidAndAreReportedAndCounted) {
    struct Case {
        const char* what;
        std::string json, atlas;
        uint32_t kind;
        const char* reason;
    };
    const std::string good = SkeletonJson();
    const Case cases[] = {
        {"not JSON", "{\"bones\": [", AtlasText(), 2, ""},
        {"a missing parent", "{\"bones\": [{\"name\": \"r\"}, {\"name\": \"b\", \"parent\": \"x\"}]}",
         AtlasText(), 2, "x"},
        {"a region before a page", good, "region r1 0 0 4 4\n", 2, "atlas line 1"},
        {"a region outside its page", good, "page p 8 8\nregion r1 0 0 16 16\n", 0, "atlas line 2"},
        {"an unknown kind", good, AtlasText(), 9, "unknown skeleton data kind"},
    };
    datafile::DataFileWriter w = Game();
    for (const Case& c : cases) {
        datafile::SpriteDef& s = Skeleton(w, "spr_bad", c.kind, {0, 1});
        s.skeleton.json = c.json;
        s.skeleton.atlas = c.atlas;
    }
    ASSERT_TRUE(Load(w.Build())) << DataFile_LastError();
    EXPECT_EQ(SkeletonSprite_ErrorCount(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].what);
        const CSprite* sprite = Sprite_Get(i);
        ASSERT_NE(sprite, nullptr); // the sprite stays
        EXPECT_TRUE(!sprite->skeleton || !sprite->skeleton->IsValid());
    }
    const std::string bar(77, '!');
    const std::string report = bar + "\n" + bar + "\nSpine Error Detected: spr_bad - ";
    EXPECT_NE(Console().find(report), std::string::npos) << Console();
    EXPECT_NE(Console().find("unknown skeleton data kind\n" + bar + "\n" + bar + "\n"), std::string::npos);
    EXPECT_EQ(std::string(SkeletonSprite_LastError()),
              "Spine Error Detected: spr_bad - unknown skeleton data kind\n");
}

TEST_F(SkeletonSpriteTest, ASkeletonFromAFileIsMeasuredFromItsAttachments) {
    // The default skin shows nothing; the second skin's 20 x 10 region centred at (5.5, 3) gives
    // the box (edges truncated toward zero: -4.5 .. 15.5 is -4 .. 15; y downwards: -8 .. 2) and the
    // size from it (19 x 10).
    datafile::SkeletonDef d;
    d.bones = {{"root", "", 0, 0, 0, 0, 1, 1}};
    d.slots = {{"body", "root", 0xFFFFFFFF, {}, "a", ""}};
    datafile::SkeletonAttachmentDef a;
    a.slot = "body";
    a.name = "a";
    a.path = "r1";
    a.x = 5.5f, a.y = 3;
    a.width = 20, a.height = 10;
    d.skins = {{"default", {}}, {"wide", {a}}};
    SaveArea_SetRoot(folder.Path().c_str());
    const std::string json = folder.WriteText("wide.json", datafile::SkeletonJsonText(d));
    folder.WriteText("wide.atlas", AtlasText("wide.png", 32));
    folder.Write("wide.png", RawImage(32, 32));
    folder.Write("p2.png", RawImage(64, 64));
    CSprite* sprite = Sprite_Get(Sprite_AddNew("spr_wide"));
    ASSERT_TRUE(sprite->LoadFromFile(json.c_str(), 1, 0, false, false, 0, 0, false));
    EXPECT_EQ(sprite->type, SPRITE_TYPE_SKELETON);
    EXPECT_EQ(sprite->width, 19);
    EXPECT_EQ(sprite->height, 10);
    EXPECT_EQ(sprite->bboxMode, SPRITE_BBOX_FULL);
    EXPECT_FLOAT_EQ(sprite->bboxLeft, -4);
    EXPECT_FLOAT_EQ(sprite->bboxRight, 15);
    EXPECT_FLOAT_EQ(sprite->bboxTop, -8);
    EXPECT_FLOAT_EQ(sprite->bboxBottom, 2);
    SaveArea_SetRoot("");
}

TEST_F(SkeletonSpriteTest, FilesBesideEachOtherLoadWithTheirPageImages) {
    SaveArea_SetRoot(folder.Path().c_str());
    const std::string json = folder.WriteText("hero.json", SkeletonJson());
    // Without its atlas nothing loads.
    CSkeletonSprite* lone = CSkeletonSprite_LoadFromFile(json.c_str());
    EXPECT_FALSE(lone->IsValid());
    delete lone;
    EXPECT_EQ(Console().find("Default skin name"), std::string::npos);

    // The first page's image is 32 x 32 though the atlas declares 64 x 64: the page takes the
    // image's size. The second page's image is missing: no texture.
    folder.WriteText("hero.atlas", AtlasText("hero.png", 64));
    folder.Write("hero.png", RawImage(32, 32));
    Console().clear();
    CSkeletonSprite* hero = CSkeletonSprite_LoadFromFile(json.c_str());
    ASSERT_TRUE(hero->IsValid()) << hero->error;
    EXPECT_NE(Console().find("First region name: r1, x: 0, y: 0\n"), std::string::npos) << Console();
    EXPECT_NE(Console().find("First page name: hero.png, size: 32, 32\n"), std::string::npos);
    EXPECT_NE(Console().find("Default skin name: default\n"), std::string::npos);
    const int32_t page = hero->GetAtlasPageTextureId(0);
    ASSERT_GE(page, 0);
    EXPECT_EQ(TexturePage_Find(page)->width, 32);
    EXPECT_EQ(hero->atlas->Pages()[0]->width, 32);
    EXPECT_EQ(hero->GetAtlasPageTextureId(1), -1);

    // A private atlas of a run-time attachment on the same texture leaves the page when it goes.
    {
        skel::Atlas priv;
        SkeletonPageObject object{nullptr, page, true};
        priv.AddPage("private", 32, 32)->rendererObject = &object;
    }
    EXPECT_NE(TexturePage_Find(page), nullptr);
    delete hero; // the sprite's own page goes with it
    EXPECT_TRUE(!TexturePage_Find(page) || !TexturePage_Find(page)->texture);

    // A broken JSON text is reported with the reader's reason.
    folder.WriteText("bad.json", "{\"bones\": []}");
    folder.WriteText("bad.atlas", AtlasText("hero.png"));
    Console().clear();
    CSkeletonSprite* bad = CSkeletonSprite_LoadFromFile((folder.Path() + "/bad.json").c_str());
    EXPECT_FALSE(bad->IsValid());
    EXPECT_NE(Console().find("Error: "), std::string::npos) << Console();
    delete bad;
    SaveArea_SetRoot("");
}

// Steps the texture load manager as frames do until its image requests are all done.
void StepUntilDone() {
    TextureLoadManager& manager = TheTextureLoadManager();
    for (int frame = 0; frame < 5000 && manager.imageRequests.count > 0; ++frame) {
        manager.Update();
        g_pJobManager->RunMainThreadJobs(1000);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

TEST_F(SkeletonSpriteTest, FileRequestsParseOnAWorkerAndMakeTheirPagesWhenBuilt) {
    JobManager_Create();
    static std::vector<int32_t>* statuses = nullptr;
    std::vector<int32_t> seen;
    statuses = &seen;
    TextureLoadManager& manager = TheTextureLoadManager();
    const auto installed = manager.imageDone;
    manager.imageDone = [](const ImageLoadRequest&, int32_t status) { statuses->push_back(status); };
    folder.WriteText("hero.json", SkeletonJson());
    folder.WriteText("hero.atlas", AtlasText("hero.png", 64));
    folder.Write("hero.png", RawImage(32, 32));

    // From the save area (texts read now, the parse and the page read on workers), then from the
    // program's folder (every read on a worker, the pages decoded too when prefetching).
    TempFolder empty;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const struct {
        bool fromBundle;
        bool prefetch;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SaveArea_SetRoot(c.fromBundle ? empty.Path().c_str() : folder.Path().c_str());
        if (c.fromBundle) ASSERT_EQ(chdir(folder.Path().c_str()), 0);
        seen.clear();
        CSprite* s = Sprite_Get(Sprite_AddNew("spr_hero"));
        ASSERT_TRUE(s->LoadAsync("hero.json", 1, 0, 0, c.prefetch, c.fromBundle));
        EXPECT_EQ(s->type, SPRITE_TYPE_BITMAP); // nothing before a frame
        StepUntilDone();
        EXPECT_EQ(chdir(cwd), 0);
        EXPECT_EQ(seen, std::vector<int32_t>{0}) << c.fromBundle;
        ASSERT_EQ(s->type, SPRITE_TYPE_SKELETON);
        ASSERT_NE(s->skeleton, nullptr);
        EXPECT_TRUE(s->skeleton->IsValid());
        EXPECT_EQ(s->skeleton->atlas->rendererObject, nullptr);
        const int32_t page = s->skeleton->GetAtlasPageTextureId(0);
        ASSERT_GE(page, 0);
        EXPECT_EQ(TexturePage_Find(page)->width, 32);
        EXPECT_EQ(s->skeleton->GetAtlasPageTextureId(1), -1); // its image is missing
    }

    // Files found nowhere, and a broken text: the request ends without a sprite (state 13).
    SaveArea_SetRoot(folder.Path().c_str());
    folder.WriteText("bad.json", "{\"bones\": []}");
    folder.WriteText("bad.atlas", AtlasText("hero.png"));
    for (const char* name : {"ghost.json", "bad.json"}) {
        seen.clear();
        CSprite* s = Sprite_Get(Sprite_AddNew("spr_ghost"));
        ASSERT_TRUE(s->LoadAsync(name, 1, 0, 0, false, true));
        StepUntilDone();
        EXPECT_EQ(seen, std::vector<int32_t>{-4}) << name;
        EXPECT_EQ(s->skeleton, nullptr);
    }
    SaveArea_SetRoot("");
    manager.imageDone = installed;
    manager.Clear();
    delete g_pJobManager;
    g_pJobManager = nullptr;
}

} // namespace
} // namespace draw_test
