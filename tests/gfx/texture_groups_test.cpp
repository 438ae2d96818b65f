// Texture groups and the texture load manager: TGIN loading and its damage, group loads in the
// background and at once, statuses, missing files, unloading while loading, page file names,
// run-time group ids and deletion, and clearing while background work holds a request's bytes.
#include <gmock/gmock.h>

#include "texture_game_fixture.h"

using ::testing::HasSubstr;

namespace gfx_test {
namespace {

class TextureGroups : public TextureGameTest {
protected:
    void SetUp() override {
        TextureGameTest::SetUp();
        if (IsSkipped()) return;
        Load(Game());
    }
    static TextureLoadManager& Manager() { return TheTextureLoadManager(); }
};

TEST_F(TextureGroups, TheChunkBuildsTheTableWithPagesMapped) {
    ASSERT_EQ(TextureGroup_Count(), 5);
    const TextureGroup* dyn = TextureGroup_Get(kDyn);
    ASSERT_NE(dyn, nullptr);
    EXPECT_EQ(dyn->type, TEXGROUP_DYNAMIC);
    EXPECT_EQ(dyn->textures, (std::vector<int32_t>{Page(1), Page(2)}));
    EXPECT_FALSE(dyn->loaded);
    EXPECT_TRUE(TextureGroup_Get(kDefault)->loaded) << "a default group is loaded from the start";
    EXPECT_EQ(TextureGroup_Get(kDirGroup)->directory, "pages");
    int32_t index = -1;
    EXPECT_EQ(TextureGroup_FindByName("DYN", &index), dyn);
    EXPECT_EQ(index, kDyn);
    EXPECT_EQ(TextureGroup_FindByName("nope"), nullptr);
    EXPECT_EQ(TextureGroup_GetStatus(kDyn), 0);
    EXPECT_EQ(TextureGroup_GetStatus(kDefault), 2);
    EXPECT_EQ(TextureGroup_GetStatus(99), -1);
}

TEST_F(TextureGroups, LoadingADefaultGroupSaysSoAndSucceeds) {
    ConsoleCapture console;
    EXPECT_TRUE(Manager().LoadGroup(kDefault, true, true));
    EXPECT_TRUE(console.Has("TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with "
                            "texturegroup_load() - \"Default\" is of type Default\n"));
    EXPECT_FALSE(Manager().LoadGroup(42, true, true));
    EXPECT_TRUE(console.Has("TextureLoadManager::LoadGroup(): Texture group with index 42 not found\n"));
    EXPECT_FALSE(Manager().UnloadGroup(kDefault));
    EXPECT_TRUE(console.Has(
        "TextureLoadManager::UnloadGroup(): Texture group Default is in WAD and can't be unloaded\n"));
    EXPECT_EQ(Manager().groupRequests.count, 0);
}

TEST_F(TextureGroups, TwoLoadsInOneFrameQueueOneRequestThatLoadsEveryPage) {
    EXPECT_TRUE(Manager().LoadGroup(kDyn, true, true));
    EXPECT_FALSE(Manager().LoadGroup(kDyn, true, true)) << "already pending";
    EXPECT_EQ(Manager().groupRequests.count, 1);
    EXPECT_EQ(Manager().textureRequests.count, 2);
    EXPECT_EQ(TextureGroup_GetStatus(kDyn), 1);

    const int frames = Settle();
    EXPECT_LE(frames, 8);
    ASSERT_TRUE(HasOwnTexture(1) && HasOwnTexture(2));
    EXPECT_EQ(TextureGroup_GetStatus(kDyn), 3);
    EXPECT_TRUE(Manager().LoadGroup(kDyn, true, true)) << "loaded: at once";
    EXPECT_EQ(Manager().groupRequests.count, 0);
    // The page's own pixels, decoded in the background.
    const GRTexture* green = Find(2)->texture;
    EXPECT_EQ(green->width, 8);
    EXPECT_TRUE(green->flags & kTexResident);
    // Textures leaving the GPU are told to the group: loaded, no longer fetched.
    Texture_FlushAll(false);
    EXPECT_FALSE(green->flags & kTexResident);
    EXPECT_EQ(TextureGroup_GetStatus(kDyn), 2);
}

TEST_F(TextureGroups, WithAsyncOffAGroupLoadsOnTheCallingThread) {
    EXPECT_TRUE(Manager().LoadGroup(kDirGroup, false, false));
    EXPECT_TRUE(HasOwnTexture(3)) << "read from \"pages/dirgroup_0.png\"";
    EXPECT_EQ(Manager().groupRequests.count + Manager().textureRequests.count, 0);
    EXPECT_EQ(TextureGroup_GetStatus(kDirGroup), 2) << "loaded; its texture not yet on the GPU";
}

TEST_F(TextureGroups, PageFilesAreNamedWithAndWithoutTheirFolder) {
    Manager().LoadGroup(kDyn, false, true);
    Manager().LoadGroup(kDirGroup, false, true);
    Frames(1); // state 1 names the files
    std::vector<std::string> names;
    for (TextureRequest* r = Manager().textureRequests.head; r; r = r->next) names.push_back(r->fileName);
    EXPECT_THAT(names, ::testing::ElementsAre("dyn_0.png", "dyn_1.png", "pages/dirgroup_0.png"));
    Settle();
    EXPECT_TRUE(HasOwnTexture(3));
}

TEST_F(TextureGroups, AMissingFileFailsThePageAndTheGroup) {
    EXPECT_TRUE(Manager().LoadGroup(kMissing, true, true));
    std::vector<int32_t> statuses;
    for (int i = 0; i < 8 && Manager().groupRequests.count; ++i) {
        Frames(1);
        statuses.push_back(TextureGroup_GetStatus(kMissing));
    }
    EXPECT_EQ(Manager().groupRequests.count, 0);
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses.back(), 0) << "unloaded once the request is cleaned up";
    statuses.pop_back();
    EXPECT_THAT(statuses, ::testing::Each(1)) << "loading until then";
    EXPECT_EQ(Find(6)->failed, -1);
    EXPECT_TRUE(TextureGroup_Get(kMissing)->failed);
    EXPECT_FALSE(HasOwnTexture(6));
}

TEST_F(TextureGroups, UnloadingDuringALoadCancelsItAndUnloadsLoadedPages) {
    // Page 1 loaded at once; then the group's load, which finds it loaded and reads page 2.
    TexturePage_EnsureLoaded(Page(1), false, false, true);
    ASSERT_TRUE(HasOwnTexture(1));
    Manager().LoadGroup(kDyn, true, true);
    Frames(2);
    ASSERT_FALSE(HasOwnTexture(2));
    EXPECT_TRUE(Manager().UnloadGroup(kDyn));
    EXPECT_FALSE(HasOwnTexture(1));
    Settle();
    EXPECT_FALSE(HasOwnTexture(1));
    EXPECT_FALSE(HasOwnTexture(2)) << "the cancelled load did not bring its page back";
    EXPECT_EQ(TextureGroup_GetStatus(kDyn), 0);
    EXPECT_FALSE(TextureGroup_Get(kDyn)->failed);
}

TEST_F(TextureGroups, ClearingWaitsForReadsAndDecodesThatHoldARequestsBytes) {
    Manager().LoadGroup(kDyn, true, true);
    Frames(2); // the reads done, the decoders queued with the request's bytes
    int decoding = 0;
    for (TextureRequest* r = Manager().textureRequests.head; r; r = r->next)
        decoding += r->state == kTextureDecoding && r->jobsInFlight == 1;
    ASSERT_EQ(decoding, 2);
    ASSERT_EQ(g_pJobManager->QueuedMainThreadJobs(), 2);
    Manager().Clear();
    EXPECT_EQ(g_pJobManager->QueuedMainThreadJobs(), 0);
    EXPECT_EQ(Manager().textureRequests.count, 0);
    EXPECT_FALSE(HasOwnTexture(1));
}

TEST_F(TextureGroups, DrawingAPageOfADynamicGroupLoadsTheWholeGroup) {
    TexturePage* page = TexturePage_Get(Page(1));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->borrowed) << "the fallback texture meanwhile";
    EXPECT_EQ(Manager().groupRequests.count, 1);
    TexturePage_Get(Page(2));
    EXPECT_EQ(Manager().groupRequests.count, 1) << "the pending group request is shared";
    Settle();
    EXPECT_TRUE(HasOwnTexture(1) && HasOwnTexture(2));
    EXPECT_TRUE(TextureGroup_Get(kDyn)->fetched);
}

// TGIN variants written by hand over the game's chunk: version, damage, values that are no page.
class TextureGroupChunk : public TextureGameTest {
protected:
    std::vector<uint8_t> Bytes(uint32_t version = 1) {
        datafile::DataFileWriter w = Game();
        w.Data().textureGroupVersion = version;
        return w.Build();
    }
    bool LoadBytes(const std::vector<uint8_t>& bytes) { return LoadFile(folder.Write("data.win", bytes)); }
};

TEST_F(TextureGroupChunk, AVersionAbove1IsRefused) {
    EXPECT_FALSE(LoadBytes(Bytes(2)));
    EXPECT_THAT(DataFile_LastError(), HasSubstr("TGIN"));
    EXPECT_THAT(DataFile_LastError(), HasSubstr("version 2"));
}

TEST_F(TextureGroupChunk, ADamagedChunkFailsTheLoad) {
    const std::vector<uint8_t> good = Bytes();
    uint32_t size = 0;
    const uint32_t tgin = ChunkData(good, "TGIN", &size);
    const uint32_t entry = Word(good, tgin + 8 + 4 * kDyn);
    const uint32_t list = Word(good, entry + 16);
    const struct {
        const char* what;
        uint32_t at, value;
        const char* error;
    } cases[] = {
        {"a count beyond the chunk", tgin + 4, 1000, "lists 1000 groups"},
        {"an entry outside the file", tgin + 8, 0xFFFFFF00u, "entry at"},
        {"a name outside the file", entry, 0xFFFFFF00u, "name"},
        {"a list outside the file", entry + 16, 0xFFFFFFF0u, "texture list"},
        {"a list count beyond the file", list, 0x10000000u, "holds 268435456 values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        SetWord(bytes, c.at, c.value);
        EXPECT_FALSE(LoadBytes(bytes));
        EXPECT_THAT(DataFile_LastError(), HasSubstr(c.error));
    }
}

TEST_F(TextureGroupChunk, ListValuesThatAreNoTxtrPageNameNoPage) {
    std::vector<uint8_t> bytes = Bytes();
    const uint32_t tgin = ChunkData(bytes, "TGIN");
    const uint32_t list = Word(bytes, Word(bytes, tgin + 8 + 4 * kDyn) + 16);
    SetWord(bytes, list + 4, 7);           // TXTR has pages 0 to 6
    SetWord(bytes, list + 8, 0xFFFFFFFFu); // -1
    ASSERT_TRUE(LoadBytes(bytes)) << DataFile_LastError();
    EXPECT_EQ(TextureGroup_Get(kDyn)->textures, (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(Find(1)->group, -1) << "no page was bound to the group";
    EXPECT_TRUE(TheTextureLoadManager().LoadGroup(kDyn, false, false));
    EXPECT_EQ(TextureGroup_GetStatus(kDyn), 3) << "a group of no pages has them all";
}

TEST_F(TextureGroupChunk, RunTimeGroupsTakeFreeIdsAndDeleteWithTheirPages) {
    ASSERT_TRUE(LoadBytes(Bytes()));
    int32_t first = -1, second = -1;
    TextureGroup* added = TextureGroup_Alloc(&first);
    EXPECT_EQ(first, 5) << "the table grew by 5 past the file's groups";
    added->name = "added";
    const int32_t page = TexturePage_AddFromImage(nullptr, 0, false);
    TexturePage_Find(page)->dataFilePage = kPageOfAddedGroup;
    TexturePage_Find(page)->group = first;
    added->textures = {page};
    added->files = {folder.Write("added.png", SolidPng(2, kRed))};
    added->buffers = {nullptr};
    EXPECT_TRUE(TheTextureLoadManager().LoadGroup(first, false, false));
    EXPECT_NE(TexturePage_Find(page)->texture, nullptr) << "read from its file name";

    EXPECT_FALSE(TextureGroup_Delete(kDyn)) << "only run-time groups";
    EXPECT_TRUE(TextureGroup_Delete(first));
    EXPECT_EQ(TextureGroup_Get(first), nullptr);
    EXPECT_EQ(TexturePage_Find(page)->texture, nullptr);
    EXPECT_EQ(TexturePage_Find(page)->group, -1);
    TextureGroup* again = TextureGroup_Alloc(&second);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(second, first) << "a deleted group's id is taken again";

    // An id that comes off the stack while its record is still in use is reported and skipped.
    again->type = TEXGROUP_ADDED;
    ASSERT_TRUE(TextureGroup_Delete(second));
    again->inUse = true; // a record the id stack no longer counts
    ConsoleCapture console;
    int32_t next = -1;
    ASSERT_NE(TextureGroup_Alloc(&next), nullptr);
    EXPECT_NE(next, second);
    EXPECT_TRUE(console.Has("Trying to reuse texture group ID 5 which is still in use!\n"));
    EXPECT_TRUE(TextureGroup_Get(second)->inUse) << "the record in use was left alone";
}

} // namespace
} // namespace gfx_test
