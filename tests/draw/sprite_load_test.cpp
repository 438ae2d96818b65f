// Sprites of written data files: both layouts and their versions, frame counts, null frames, masks
// shared or per frame, nine-slice and sequence blocks, skeleton and vector blocks, copies of
// data-file sprites, and damaged entries that fail the load with a report naming the sprite.
#include <climits>
#include <string>

#include "datafile/vector_record.h"
#include "game_fixture.h"
#include "gfx/nine_slice.h"
#include "runtime/script_exception.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

class SpriteLoadTest : public GameDrawTest {
protected:
    // A game with a 128 x 32 page, four 32 x 32 entries on it, and the sprites the test adds.
    static datafile::DataFileWriter Game() {
        datafile::DataFileWriter w = NewGame();
        for (int16_t f = 0; f < 4; ++f) w.AddPageEntry({int16_t(f * 32), 0, 32, 32, 0, 0, 32, 32, 32, 32, 0});
        return w;
    }
    static datafile::SpriteDef& Sprite(datafile::DataFileWriter& w, const char* name,
                                       std::vector<int32_t> frames) {
        datafile::SpriteDef& s = w.AddSprite(name);
        s.width = s.height = 32;
        s.bboxRight = s.bboxBottom = 31;
        s.xOrigin = s.yOrigin = 16;
        s.frames = std::move(frames);
        return s;
    }
    // The file offset of sprite entry i in written bytes.
    static uint32_t EntryAt(const std::vector<uint8_t>& bytes, uint32_t i) {
        return Word(bytes, ChunkData(bytes, "SPRT") + 4 + 4 * i);
    }
};

TEST_F(SpriteLoadTest, BothLayoutsGiveTheirFramesSizesAndFlags) {
    datafile::DataFileWriter w = Game();
    Sprite(w, "spr_plain", {0, 1, 2});
    Sprite(w, "spr_zero", {3, 2, 1}).zeroCount = true;
    datafile::SpriteDef& v1 = Sprite(w, "spr_v1", {1, -1});
    v1.version = 1;
    v1.playbackSpeed = 12.5f;
    v1.playbackSpeedType = 1;
    v1.transparent = false;
    v1.bboxMode = 2;
    v1.collisionKind = 2;
    w.AddSpriteGap();
    datafile::SpriteDef& v2 = Sprite(w, "spr_v2", {0});
    v2.version = 2;
    v2.sequence = std::vector<uint8_t>(12, 7);
    datafile::SpriteDef& v3 = Sprite(w, "spr_v3", {0});
    v3.version = 3;
    v3.nineSlice = datafile::NineSliceDef{4, 5, 6, 7, true, {1, 2, 3, 4, 0}};
    const std::vector<uint8_t> bytes = w.Build();
    ASSERT_TRUE(Load(bytes)) << DataFile_LastError();

    const CSprite* plain = Sprite_Get(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->name, "spr_plain");
    EXPECT_EQ(plain->frameCount, 3);
    EXPECT_EQ(plain->frames[2], FileEntry(2)); // used in place
    EXPECT_EQ(plain->frames[2]->page, g_DataFile.textureIds[0]);
    EXPECT_EQ(plain->playbackSpeed, 30.0f);
    EXPECT_EQ(plain->playbackSpeedType, SPRITE_SPEED_PER_SECOND);
    EXPECT_EQ(plain->cullRadius, 23);
    EXPECT_EQ(plain->bboxRight, 31);
    EXPECT_TRUE(plain->fromDataFile);

    const CSprite* zero = Sprite_Get(1);
    ASSERT_EQ(zero->frameCount, 3);
    EXPECT_EQ(zero->frames[0], FileEntry(3));

    // Version 1: the type block begins at 76, with neither sequence nor nine-slice.
    const CSprite* first = Sprite_Get(2);
    EXPECT_EQ(Word(bytes, EntryAt(bytes, 2) + 76), 2u);
    ASSERT_EQ(first->frameCount, 2);
    EXPECT_EQ(first->frames[0], FileEntry(1));
    EXPECT_EQ(first->frames[1], nullptr); // an offset of 0
    EXPECT_EQ(first->playbackSpeed, 12.5f);
    EXPECT_EQ(first->playbackSpeedType, SPRITE_SPEED_PER_FRAME);
    EXPECT_FALSE(first->transparent);
    EXPECT_EQ(first->bboxMode, SPRITE_BBOX_MANUAL);
    EXPECT_EQ(first->collisionKind, SPRITE_COLLISION_ROTATED);
    EXPECT_EQ(first->sequenceOffset, 0u);
    EXPECT_EQ(first->nineSlice, nullptr);

    EXPECT_FALSE(Sprite_Exists(3)); // the gap
    EXPECT_STREQ(Sprite_GetName(3), "<undefined>");
    EXPECT_NE(Sprite_Get(4)->sequenceOffset, 0u);
    EXPECT_EQ(Sprite_Get(4)->frameCount, 1);
    const CNineSliceData* nine = Sprite_Get(5)->nineSlice;
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->left, 4);
    EXPECT_EQ(nine->bottom, 7);
    EXPECT_TRUE(nine->enabled);
    EXPECT_EQ(nine->tileModes[NINESLICE_BOTTOM], 4);
    EXPECT_EQ(Sprite_FindByName("spr_v3"), 5);
}

TEST_F(SpriteLoadTest, OneMaskServesEveryFrameAndAMaskPerFrameIsUsedInPlace) {
    datafile::DataFileWriter w = Game();
    // Masks of the box 0..9 x 0..2: 3 rows of 2 bytes.
    auto masked = [&](const char* name, int masks) -> datafile::SpriteDef& {
        datafile::SpriteDef& s = Sprite(w, name, {0, 1, 2, 3});
        s.bboxRight = 9;
        s.bboxBottom = 2;
        for (int m = 0; m < masks; ++m) s.masks.push_back(std::vector<uint8_t>(6, uint8_t(m + 1)));
        return s;
    };
    masked("spr_shared", 1);
    masked("spr_each", 4);
    datafile::SpriteDef& inside_out = masked("spr_inside_out", 1);
    inside_out.bboxLeft = 12; // right below left: no mask rows
    ASSERT_TRUE(Load(w.Build())) << DataFile_LastError();
    const CSprite* shared = Sprite_Get(0);
    EXPECT_EQ(shared->fileMaskCount, 1);
    EXPECT_EQ(shared->masksPerFrame, 0);
    ASSERT_NE(shared->fileMasks, nullptr);
    EXPECT_EQ(shared->fileMasks[5], 1);
    const CSprite* each = Sprite_Get(1);
    EXPECT_EQ(each->fileMaskCount, 4);
    EXPECT_EQ(each->masksPerFrame, 1);
    EXPECT_EQ(each->fileMasks[3 * 6], 4); // mask 3 follows the others back to back
    EXPECT_EQ(Sprite_Get(2)->fileMasks, nullptr);
    EXPECT_EQ(Sprite_Get(2)->fileMaskCount, 0);
}

TEST_F(SpriteLoadTest, SkeletonAndVectorBlocksAreReadAndDrawNothing) {
    datafile::DataFileWriter w = Game();
    for (uint32_t kind : {0u, 2u}) {
        datafile::SpriteDef& s = Sprite(w, kind ? "spr_skeleton2" : "spr_skeleton0", {0, 1});
        s.version = 3;
        s.type = 2;
        s.skeleton.kind = kind;
        s.skeleton.json = "{\"skeleton\":{}}";
        s.skeleton.atlas = "page.png\n";
        s.skeleton.pageRecords = {{1, 2, 3}, {4, 5, 6}};
    }
    datafile::SpriteDef& swf = Sprite(w, "spr_swf", {2});
    swf.version = 1;
    swf.type = 1;
    swf.vectorRecord = datafile::WriteSwfRecord({}); // no items and no frames
    datafile::SpriteDef& shapes = Sprite(w, "spr_shapes", {});
    shapes.version = 1;
    shapes.type = 3;
    shapes.vectorVersion = 4;
    shapes.vectorRecord = datafile::WriteVectorShapesRecord({}, 4); // no frames and no shapes
    ASSERT_TRUE(Load(w.Build())) << DataFile_LastError();
    for (int32_t i : {0, 1}) {
        const CSprite* skeleton = Sprite_Get(i);
        EXPECT_EQ(skeleton->type, SPRITE_TYPE_SKELETON);
        EXPECT_EQ(skeleton->frameCount, INT_MAX);
        ASSERT_EQ(skeleton->frames.size(), 2u); // the atlas pages
        EXPECT_EQ(skeleton->frames[1], FileEntry(1));
    }
    EXPECT_EQ(Sprite_Get(2)->type, SPRITE_TYPE_SWF);
    EXPECT_EQ(Sprite_Get(3)->type, SPRITE_TYPE_SVG);
    for (int32_t i = 0; i < 4; ++i) {
        const CSprite* s = Sprite_Get(i);
        EXPECT_TRUE(Capture([&] {
                        s->Draw(0, 32, 32, 1, 1, 0, 0xFFFFFF, 1);
                        s->DrawSimple(1, 32, 32);
                        s->DrawPos(0, 0, 0, 8, 0, 8, 8, 0, 8, 1);
                        s->DrawStretched(0, 0, 0, 8, 8, 0xFFFFFF, 1);
                    }).empty())
            << i;
    }
}

TEST_F(SpriteLoadTest, ACopyOfADataFileSpriteSharesItsFramesAndClearingItLeavesThem) {
    datafile::DataFileWriter w = Game();
    Sprite(w, "spr_file", {0, 1});
    ASSERT_TRUE(Load(w.Build())) << DataFile_LastError();
    CSprite* file = Sprite_Get(0);
    CSprite* copy = Sprite_Get(Sprite_AddNew("spr_copy"));
    copy->Assign(*file);
    ASSERT_EQ(copy->frameCount, 2);
    EXPECT_EQ(copy->frames[1], file->frames[1]);
    EXPECT_FALSE(copy->fromDataFile);
    EXPECT_TRUE(copy->textureIds.empty());
    copy->Clear();
    EXPECT_EQ(file->frames[1], FileEntry(1));
    EXPECT_EQ(FileEntry(1)->sourceX, 32);
    // Merging into the copy appends records of its own beside the shared ones; the file's sprite
    // itself refuses.
    ASSERT_TRUE(copy->Merge(*file));
    copy->Assign(*file);
    ASSERT_TRUE(copy->Merge(*file));
    EXPECT_EQ(copy->frameCount, 4);
    EXPECT_EQ(copy->frames[0], FileEntry(0));
    EXPECT_NE(copy->frames[2], FileEntry(0));
    std::string message;
    try {
        file->Merge(*copy);
    } catch (const BRTXLException& e) {
        message = e.message();
    }
    EXPECT_NE(message.find("sprite_merge() requires"), std::string::npos);
    // A copy of that mixed sprite owns copies of all its records: none dies with the sprite copied.
    CSprite* second = Sprite_Get(Sprite_AddNew("spr_second"));
    second->Assign(*copy);
    ASSERT_EQ(second->frameCount, 4);
    EXPECT_EQ(second->ownedFrameCount, 4);
    const TPageEntry merged = *copy->frames[2];
    Sprite_Delete(copy->index); // its own records go, the file's stay
    EXPECT_EQ(FileEntry(0)->sourceWidth, 32);
    EXPECT_EQ(second->frames[0]->sourceX, FileEntry(0)->sourceX);
    EXPECT_EQ(second->frames[2]->sourceX, merged.sourceX);
    EXPECT_EQ(second->frames[2]->targetWidth, merged.targetWidth);
    // Merging a sprite into itself appends a copy of each of its frames.
    ASSERT_TRUE(second->Merge(*second));
    EXPECT_EQ(second->frameCount, 8);
    EXPECT_EQ(second->frames.size(), 8u);
    EXPECT_EQ(second->frames[6]->sourceX, merged.sourceX);
}

TEST_F(SpriteLoadTest, DamagedEntriesFailTheLoadNamingTheSprite) {
    // Each case damages one word of the written entry (offsets from the entry, or from the chunk
    // data for the count).
    struct Case {
        const char* what;
        std::function<void(datafile::SpriteDef&)> make;
        std::function<void(std::vector<uint8_t>&, uint32_t entry, uint32_t chunk)> damage;
        const char* report;
    };
    auto plain = [](datafile::SpriteDef& s) { s.masks = {std::vector<uint8_t>(4 * 32, 0xFF)}; };
    auto extended = [](uint32_t version, int32_t type) {
        return [version, type](datafile::SpriteDef& s) {
            s.version = version;
            s.type = type;
            s.sequence = std::vector<uint8_t>(8, 0);
            s.nineSlice = datafile::NineSliceDef{};
            s.skeleton.json = "{}";
            s.skeleton.atlas = "a";
        };
    };
    const Case cases[] = {
        {"count", plain, [](auto& b, uint32_t, uint32_t chunk) { SetWord(b, chunk, 0x10000000); },
         "lists 268435456 sprites"},
        {"entry", plain, [](auto& b, uint32_t, uint32_t chunk) { SetWord(b, chunk + 4, 0xFFFFFF00u); },
         "sprite 0's entry at 4294967040 lies outside the file"},
        {"name", plain, [](auto& b, uint32_t entry, uint32_t) { SetWord(b, entry, 0xFFFFFFF0u); },
         "sprite 0's name lies outside the file"},
        {"frame count", plain, [](auto& b, uint32_t entry, uint32_t) { SetWord(b, entry + 56, 0x40000000); },
         "spr_bad\": the frame table runs past the end of the file"},
        {"frame entry", plain,
         [](auto& b, uint32_t entry, uint32_t) { SetWord(b, entry + 60, Word(b, entry + 60) + 1); },
         "spr_bad\": a texture-page entry lies outside the file or off its 2-byte alignment"},
        {"frame entry past the end", plain,
         [](auto& b, uint32_t entry, uint32_t) { SetWord(b, entry + 60, uint32_t(b.size() - 10)); },
         "spr_bad\": a texture-page entry lies outside the file"},
        {"mask count", plain, [](auto& b, uint32_t entry, uint32_t) { SetWord(b, entry + 68, 0x7FFFFFFF); },
         "spr_bad\": the collision masks run past the end of the file"},
        {"box", plain, [](auto& b, uint32_t entry, uint32_t) { SetWord(b, entry + 20, 0x7FFFFFF0); },
         "spr_bad\": the collision masks run past the end of the file"},
        {"version", extended(1, 0), [](auto& b, uint32_t entry, uint32_t) { SetWord(b, entry + 60, 4); },
         "spr_bad\": the extended layout's version is not 1 to 3"},
        {"type", extended(1, 0), [](auto& b, uint32_t entry, uint32_t) { SetWord(b, entry + 64, 9); },
         "spr_bad\": the sprite type is not 0 to 3"},
        {"sequence", extended(3, 0),
         [](auto& b, uint32_t entry, uint32_t) { SetWord(b, entry + 76, 0xFFFFFFF0u); },
         "spr_bad\": the sequence block lies outside the file"},
        {"nine-slice", extended(3, 0),
         [](auto& b, uint32_t entry, uint32_t) { SetWord(b, entry + 80, uint32_t(b.size() - 8)); },
         "spr_bad\": the nine-slice block runs past the end of the file"},
        {"atlas pages", extended(1, 2),
         [](auto& b, uint32_t entry, uint32_t) { SetWord(b, entry + 76, 0x20000000); },
         "spr_bad\": the atlas page table runs past the end of the file"},
        {"skeleton texts", extended(1, 2),
         [](auto& b, uint32_t entry, uint32_t) { SetWord(b, entry + 76 + 4 + 8 + 8, 0xFFFFFFF0u); },
         "spr_bad\": the skeleton's texts run past the end of the file"},
        {"vector pages", extended(1, 1),
         [](auto& b, uint32_t entry, uint32_t) { SetWord(b, entry + 80, 0x20000000); },
         "spr_bad\": the vector block's page table runs past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        datafile::DataFileWriter w = Game();
        c.make(Sprite(w, "spr_bad", {0, 1}));
        std::vector<uint8_t> bytes = w.Build();
        const uint32_t chunk = ChunkData(bytes, "SPRT");
        c.damage(bytes, EntryAt(bytes, 0), chunk);
        EXPECT_FALSE(Load(bytes));
        EXPECT_NE(DataFile_LastError().find(c.report), std::string::npos) << DataFile_LastError();
        RestartLoader();
    }
}

} // namespace
} // namespace draw_test
