// The sprite table: stable indices and the name index through adds and deletes, sprites added from
// files and web addresses (a loopback server), duplicated and assigned.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "../runner/loopback_http_server.h"
#include "async_drain.h"
#include "base/job_manager.h"
#include "gfx/image/png_writer.h"
#include "gfx/sprite_add_ext.h"
#include "gfx/texture_load_manager.h"
#include "io/async_requests.h"
#include "io/ds_map.h"
#include "io/file_read.h"
#include "io/http_request.h"
#include "runtime/value.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

namespace fs = std::filesystem;

TEST(SpriteTable, IndicesStayStableAndTheNameIndexFollowsAddsAndDeletes) {
    const int32_t first = Sprite_AddNew("spr_a");
    const int32_t second = Sprite_AddNew(nullptr);
    EXPECT_STREQ(Sprite_GetName(second), ("__newsprite" + std::to_string(second)).c_str());
    ASSERT_TRUE(Sprite_Delete(first));
    EXPECT_FALSE(Sprite_Delete(first));
    const int32_t third = Sprite_AddNew("spr_a");
    EXPECT_GT(third, second);
    EXPECT_FALSE(Sprite_Exists(first));
    EXPECT_STREQ(Sprite_GetName(first), "<undefined>");
    EXPECT_EQ(Sprite_FindByName("spr_a"), third);
    EXPECT_EQ(Sprite_Get(third)->name, Sprite_GetName(third));
    EXPECT_EQ(Sprite_Get(third)->index, third);

    // Many names through adds and deletes: removal must shift displaced entries back correctly.
    std::mt19937 random(51);
    std::vector<int32_t> live;
    for (int i = 0; i < 10000; ++i) {
        if (!live.empty() && random() % 3 == 0) {
            const size_t at = random() % live.size();
            ASSERT_TRUE(Sprite_Delete(live[at]));
            live[at] = live.back();
            live.pop_back();
        } else {
            live.push_back(Sprite_AddNew(("spr_" + std::to_string(i)).c_str()));
        }
    }
    for (const int32_t index : live) ASSERT_EQ(Sprite_FindByName(Sprite_GetName(index)), index);
    std::vector<int32_t> ids;
    Sprite_CollectIds(ids);
    EXPECT_EQ(ids.size(), live.size() + 2); // with second and third
    EXPECT_EQ(Sprite_FindByName("spr_missing"), -1);
    Sprite_FreeAll();
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_EQ(Sprite_FindByName("spr_a"), -1);
}

class SpriteAddTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        if (IsSkipped()) return;
        char pattern[] = "/tmp/skarrow_sprite_add_XXXXXX";
        folder_ = mkdtemp(pattern);
        SaveArea_SetRoot(folder_.c_str());
        std::vector<uint32_t> texels(8 * 4, 0xFF0000FFu);
        ASSERT_TRUE(write_png_file("strip.png", reinterpret_cast<const uint8_t*>(texels.data()), 8, 4, -1));
        AsyncRequests_Init();
        JobManager_Create();
    }
    void TearDown() override {
        TheTextureLoadManager().Clear();
        delete g_pJobManager;
        g_pJobManager = nullptr;
        AsyncRequests_Init();
        Ds_DestroyAll();
        SaveArea_SetRoot("");
        if (!folder_.empty()) fs::remove_all(folder_);
        SpriteTest::TearDown();
    }
    struct Delivered {
        int32_t event = -1;
        std::string filename;
        double id = -9, httpStatus = -9, status = -9;
    };
    // Steps downloads, image requests and the asynchronous list as frames would until `count`
    // events have gone out (or 10 s have passed); a record is handled as the step's delivery does.
    static std::vector<Delivered> Drain(size_t count) {
        std::vector<Delivered> out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
            Http_ReapThreads();
            TheTextureLoadManager().Update();
            g_pJobManager->RunMainThreadJobs(1000);
            DrainFinishedRequests([&](int32_t event, int32_t map) {
                Delivered d;
                d.event = event;
                ScopedRValue v;
                if (DsMap_FindValue(map, "filename", &v)) d.filename = RValue_GetCString(&v);
                if (DsMap_FindValue(map, "id", &v)) d.id = v.val;
                if (DsMap_FindValue(map, "http_status", &v)) d.httpStatus = v.val;
                if (DsMap_FindValue(map, "status", &v)) d.status = v.val;
                out.push_back(d);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return out;
    }
    static Delivered Deliver() {
        std::vector<Delivered> events = Drain(1);
        return events.empty() ? Delivered{} : events[0];
    }

    void Write(const char* name, const std::string& bytes) {
        FILE* out = fopen((folder_ + "/" + name).c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
    }

    std::string folder_;
};

TEST_F(SpriteAddTest, FilesAndDataAddressesLoadAndMissingSourcesDropTheirSlot) {
    const int32_t before = Sprite_Count();
    EXPECT_EQ(Sprite_AddFromFile("absent.png", 1, 0, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_AddFromFile(nullptr, 1, 0, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_AddFromFile("vector.brs", 1, 0, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_Count(), before);
    const int32_t index = Sprite_AddFromFile("strip.png", 2, 0, false, false, 1, 2);
    ASSERT_GE(index, 0);
    const CSprite* s = Sprite_Get(index);
    EXPECT_EQ(s->frameCount, 2);
    EXPECT_EQ(s->width, 4);
    EXPECT_EQ(s->yOrigin, 2);
    EXPECT_EQ(Sprite_FindByName(Sprite_GetName(index)), index);

    // Replacing: out of range and missing sources are refused; a file reloads the slot.
    EXPECT_FALSE(Sprite_Replace(Sprite_Count(), "strip.png", 1, 1, false, false, 0, 0));
    EXPECT_FALSE(Sprite_Replace(index, "absent.png", 1, 1, false, false, 0, 0));
    EXPECT_TRUE(Sprite_Replace(index, "strip.png", 1, 1, false, false, 0, 0));
    EXPECT_EQ(Sprite_Get(index)->width, 8);
}

TEST_F(SpriteAddTest, DuplicatesGetPagesOfTheirOwnAndAssignCopiesIntoEmptySlots) {
    CSprite* source = FourFrames("spr_source");
    const int32_t copy = Sprite_Duplicate(source->index);
    ASSERT_GE(copy, 0);
    const CSprite* c = Sprite_Get(copy);
    ASSERT_EQ(c->frames.size(), 4u);
    for (const TPageEntry* e : c->frames) {
        ASSERT_NE(e, nullptr);
        EXPECT_NE(e->page, entries_[0].page); // not the data file's page
        EXPECT_EQ(e->targetWidth, 32);
        EXPECT_EQ(e->boundingWidth, 32);
    }
    EXPECT_EQ(Sprite_Duplicate(Sprite_Count()), -1);

    const int32_t empty = Sprite_AddNew("spr_gone");
    Sprite_Delete(empty);
    EXPECT_FALSE(Sprite_Assign(Sprite_Count(), source->index));
    EXPECT_FALSE(Sprite_Assign(copy, empty));
    ASSERT_TRUE(Sprite_Assign(empty, copy));
    EXPECT_EQ(Sprite_Get(empty)->frameCount, 4);
    EXPECT_EQ(Sprite_Get(empty)->index, empty);
    source->frames.clear(); // the fixture's entries are not the sprite's
}

TEST_F(SpriteAddTest, WebAddressesAnswerAtOnceAndFillTheSpriteWhenTheEventGoesOut) {
    // The body of a 404 is not the image: status 0 with the server's answer, and the sprite stays
    // empty.
    {
        LoopbackHttpServer server(
            "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\nnope", 1);
        const std::string url = server.Url("/a.png");
        const int32_t index = Sprite_AddFromFile(url.c_str(), 1, 0, false, false, 0, 0);
        ASSERT_GE(index, 0);
        EXPECT_EQ(Sprite_Get(index)->frameCount, 0);
        const Delivered d = Deliver();
        EXPECT_EQ(d.event, 60);
        EXPECT_EQ(d.filename, url);
        EXPECT_EQ(d.id, index);
        EXPECT_EQ(d.httpStatus, 404);
        EXPECT_EQ(d.status, 0);
        EXPECT_EQ(Sprite_Get(index)->frameCount, 0);
        AsyncRequests_Init();
    }
    // A connection closed without an answer: no bytes, status -1.
    {
        LoopbackHttpServer server("", 1);
        const int32_t index = Sprite_AddFromFile(server.Url("/b.png").c_str(), 1, 0, false, false, 0, 0);
        const Delivered d = Deliver();
        EXPECT_EQ(d.id, index);
        EXPECT_EQ(d.status, -1);
        AsyncRequests_Init();
    }
    // The image itself: decoded into the sprite by the completion.
    {
        int32_t size = 0;
        uint8_t* png = ReadSaveFile("strip.png", &size);
        std::string response = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) +
                               "\r\nConnection: close\r\n\r\n" +
                               std::string(reinterpret_cast<char*>(png), size_t(size));
        MemMgr_Free(png);
        LoopbackHttpServer server(response, 1);
        const int32_t index = Sprite_AddFromFile(server.Url("/c.png").c_str(), 2, 0, false, false, 0, 0);
        const Delivered d = Deliver();
        EXPECT_EQ(d.httpStatus, 200);
        EXPECT_EQ(d.status, 0);
        EXPECT_EQ(Sprite_Get(index)->frameCount, 2);
        EXPECT_EQ(Sprite_Get(index)->width, 4);
    }
}

TEST_F(SpriteAddTest, SpriteAddExtReportsEachRequestOnceWithItsStatus) {
    // A missing file: -1 and an event naming it.
    EXPECT_EQ(Sprite_AddExt("absent.png", 1, 0, 0, false), -1);
    std::vector<Delivered> events = Drain(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].filename, "absent.png");
    EXPECT_EQ(events[0].id, -1);
    EXPECT_EQ(events[0].httpStatus, 0);
    EXPECT_EQ(events[0].status, -3);

    // A 4-frame strip 130 wide: 32-wide frames, the first trimmed to texels 3 in.
    std::vector<uint32_t> strip(130 * 8, 0xFF00FF00u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 3; ++x) strip[size_t(y) * 130 + size_t(x)] = 0;
    ASSERT_TRUE(write_png_file("strip130.png", reinterpret_cast<const uint8_t*>(strip.data()), 130, 8, -1));
    Write("plain.bmp", "BM not decoded here");
    const int32_t built = Sprite_AddExt("strip130.png", 4, 0, 0, true);
    const int32_t bmp = Sprite_AddExt("plain.bmp", 1, 0, 0, false);
    const int32_t deleted = Sprite_AddExt("strip130.png", 1, 0, 0, false);
    ASSERT_GE(built, 0);
    ASSERT_GE(bmp, 0);
    EXPECT_EQ(Sprite_Get(built)->frameCount, 0); // nothing until a later frame
    Sprite_Delete(deleted);
    events = Drain(3);
    ASSERT_EQ(events.size(), 3u);
    std::map<double, double> statusOf;
    for (const Delivered& d : events) statusOf[d.id] = d.status;
    EXPECT_EQ(statusOf[built], 0);
    EXPECT_EQ(statusOf[bmp], -5);
    EXPECT_EQ(statusOf[deleted], -2);
    EXPECT_FALSE(Sprite_Exists(deleted));
    const CSprite* s = Sprite_Get(built);
    ASSERT_EQ(s->frameCount, 4);
    EXPECT_EQ(s->width, 32);
    EXPECT_EQ(s->frames[0]->targetX, 3);
    EXPECT_EQ(s->frames[1]->targetX, 0);
    EXPECT_TRUE(Drain(1).empty()); // one event per request

    // A failing address: -4 with the server's status.
    LoopbackHttpServer server("HTTP/1.1 500 Oops\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno", 1);
    const int32_t fetched = Sprite_AddExt(server.Url("/x.png").c_str(), 1, 0, 0, false);
    ASSERT_GE(fetched, 0);
    events = Drain(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, fetched);
    EXPECT_EQ(events[0].status, -4);
    EXPECT_EQ(events[0].httpStatus, 500);
}

} // namespace
} // namespace draw_test
