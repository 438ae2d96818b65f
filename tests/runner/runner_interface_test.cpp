// The runner interface as an extension library uses it: the table's slots, and the HTTP and
// sprite-load services over a loopback server.
#include <gmock/gmock.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "base/memory_manager.h"
#include "extension_fixture.h"
#include "gfx/sprite.h"
#include "io/allow_list.h"
#include "io/async_requests.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "io/ds_list.h"
#include "io/ds_map.h"
#include "io/http_request.h"
#include "loopback_http_server.h"
#include "runner/extension/runner_interface.h"
#include "runner/step/async_delivery.h"
#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

class RunnerInterfaceTest : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        RunnerInterface_Fill(&table_);
    }
    BRRunnerInterface table_;
};

BRValue* B(RValue* v) {
    return reinterpret_cast<BRValue*>(v);
}

TEST_F(RunnerInterfaceTest, EveryLibraryReceivesTheSameFullTable) {
    datafile::DataFileWriter w = NewGame();
    AddTestPackage(w);
    ASSERT_TRUE(LoadHeader(w)) << DataFile_LastError();
    EXPECT_EQ(memcmp(&state_->table, &table_, sizeof table_), 0);
    const void* const* slots = reinterpret_cast<const void* const*>(&table_);
    for (int i = 0; i < 100; ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
    EXPECT_EQ(*table_.ExtensionCell, 0u);
    EXPECT_EQ(table_.HttpRequestIdCounter, AsyncRequests_IdCounter());
}

TEST_F(RunnerInterfaceTest, ValueAndEncodingSlots) {
    // Slot 98: -1 for a string, 0 for an empty array.
    ScopedRValue text;
    table_.ValueSetString(B(&text), "abc");
    EXPECT_EQ(table_.ArrayLength(B(&text)), -1);
    ScopedRValue array;
    table_.ValueSetRealArray(B(&array), 0, nullptr);
    EXPECT_EQ(table_.ArrayLength(B(&array)), 0);
    const double numbers[] = {1.5, 2.5};
    table_.ValueSetRealArray(B(&array), 2, numbers);
    EXPECT_EQ(table_.ArrayLength(B(&array)), 2);
    EXPECT_EQ(table_.ArrayGetElement(B(&array), 1)->payload.real, 2.5);
    EXPECT_EQ(table_.ArrayGetElement(B(&array), 2), nullptr);

    // Slot 65: 3 bytes need 8 bytes of output.
    const uint8_t bytes[3] = {1, 2, 3};
    char out[8];
    EXPECT_FALSE(table_.Base64Encode(bytes, 3, out, 7));
    ASSERT_TRUE(table_.Base64Encode(bytes, 3, out, 8));
    EXPECT_STREQ(out, "AQID");

    ScopedRValue undefined;
    EXPECT_EQ(table_.ValueHash(B(&undefined)), 1);
    EXPECT_STREQ(table_.KindName(B(&text)), "string");
}

TEST_F(RunnerInterfaceTest, BufferSlots) {
    const int32_t buffer = table_.BufferCreate(16, BUFFER_GROW, 1);
    // Slot 51 on an empty buffer: true, no block, size 0; false for an index without a buffer.
    void* block = reinterpret_cast<void*>(1);
    int32_t size = -1;
    EXPECT_TRUE(table_.BufferGetContent(buffer, &block, &size));
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(table_.BufferGetContent(buffer + 1000, &block, &size));

    // Slot 52 writes (growing), slot 51 reads the used bytes back in a block the caller frees.
    EXPECT_EQ(table_.BufferSetContent(buffer, 14, "abcd", 4, true, false), 18);
    EXPECT_EQ(table_.BufferSetContent(buffer + 1000, 0, "x", 1, true, false), -1);
    ASSERT_TRUE(table_.BufferGetContent(buffer, &block, &size));
    ASSERT_EQ(size, 18);
    EXPECT_EQ(memcmp(static_cast<char*>(block) + 14, "abcd", 4), 0);
    table_.Free(block);
    BRBuffer* ibuffer = table_.BufferGet(buffer);
    EXPECT_EQ(table_.BufferData(ibuffer), GetIBuffer(buffer)->data);
    EXPECT_EQ(table_.BufferTell(ibuffer), 0);
    FreeBuffer(buffer);
}

TEST_F(RunnerInterfaceTest, MapAndListSlotsNestAndClearTogether) {
    const int32_t list = table_.DsListCreate();
    const int32_t inner = table_.CreateDsMap(1, "k", 1.0, nullptr);
    table_.DsListAddMap(list, inner);
    table_.DsListAddInt64(list, 1ll << 40);
    const int32_t outer = table_.CreateDsMap(0);
    table_.DsMapAddList(outer, "items", list);
    EXPECT_TRUE(table_.DsMapAddInt64(outer, "big", 7));
    EXPECT_TRUE(table_.DsMapAddBool(outer, "yes", true));
    ScopedRValue text;
    RValue_SetString(&text, "copied");
    table_.DsMapAddValue(outer, "value", B(&text));
    EXPECT_EQ(DsMap_Size(outer), 4);
    EXPECT_EQ(DsList_FindMark(list, 0), DS_MARK_MAP);

    // Clearing the outer map destroys the list it marks, and the map that list marks.
    table_.DsMapClear(outer);
    EXPECT_EQ(DsMap_Size(outer), 0);
    EXPECT_FALSE(DsList_Exists(list));
    EXPECT_FALSE(DsMap_Exists(inner));
    table_.DsMapDestroy(outer);
    EXPECT_FALSE(DsMap_Exists(outer));
}

TEST_F(RunnerInterfaceTest, StructSlots) {
    ScopedRValue object;
    table_.StructCreate(B(&object));
    ASSERT_EQ(object.kind, VALUE_OBJECT);
    table_.StructAddReal(B(&object), "x", 1.5);
    table_.StructAddInt64(B(&object), "big", 1ll << 40);
    table_.StructAddString(B(&object), "name", "s");
    EXPECT_EQ(table_.StructGetMember(B(&object), "x")->payload.real, 1.5);
    EXPECT_EQ(table_.StructGetMember(B(&object), "y"), nullptr);
    const char* names[2];
    int32_t count = 2;
    EXPECT_EQ(table_.StructGetKeys(B(&object), names, &count), 3);
    EXPECT_EQ(count, 2);

    RValue args[2];
    RValue_InitReal(&args[0], 1);
    RValue_InitUndefined(&args[1]);
    RValue_CopyInit(&args[1], &object);
    EXPECT_EQ(table_.ArgStruct(B(args), 1), B(&args[1]));
    try {
        table_.ArgStruct(B(args), 0);
        ADD_FAILURE() << "no error";
    } catch (const RuntimeErrorException& e) {
        EXPECT_EQ(e.message(),
                  "Unknown Function argument 1 incorrect type (number) expecting a struct (object)");
    }
    RValue_Release(&args[1]);
}

TEST_F(RunnerInterfaceTest, OptionAndFileSlots) {
    datafile::DataFileWriter w = NewGame();
    w.Gen8().optionFlags |= 0x10000;
    AddTestPackage(w).Option("speed", "2.5", 1).Option("label", "fast", 2).Option("on", "True", 0);
    ASSERT_TRUE(LoadHeader(w)) << DataFile_LastError();
    EXPECT_EQ(table_.ExtensionOptionReal("TestExt", "speed"), 2.5);
    EXPECT_EQ(table_.ExtensionOptionReal("TestExt", "on"), 1);
    EXPECT_STREQ(table_.ExtensionOptionText("TestExt", "label"), "fast");
    EXPECT_EQ(table_.ExtensionOptionText("TestExt", "none"), nullptr);
    EXPECT_STREQ(table_.ExtensionVersion("TestExt"), "2.5.1");
    ScopedRValue value;
    table_.ExtensionOptionValue(B(&value), "TestExt", "label");
    EXPECT_STREQ(RValue_GetCString(&value), "fast");
    EXPECT_TRUE(table_.HeaderFlag10000());

    // Allow lists: a path is added once; a folder entry covers what lies in it.
    const std::string folder = "/srv/extension_data_" + std::to_string(getpid());
    EXPECT_TRUE(table_.AddDirectoryToBundleAllowlist(folder.c_str()));
    EXPECT_FALSE(table_.AddDirectoryToBundleAllowlist((folder + "/sub").c_str()));
    EXPECT_FALSE(table_.AddFileToBundleAllowlist((folder + "/a.txt").c_str()));
    EXPECT_TRUE(table_.ReadAllowlistMatchesPrefix((folder + "/a.txt").c_str()));
    EXPECT_TRUE(table_.AddFileToSaveAllowlist((folder + "/Out.txt").c_str()));
    EXPECT_TRUE(table_.WriteAllowlistMatches((folder + "/OUT.TXT").c_str()));
    char out[1024];
    EXPECT_TRUE(table_.SaveFileName(out, sizeof out, (folder + "/out.txt").c_str()));
    EXPECT_TRUE(table_.DirectoryExists(ExtensionLibrary::Get().Folder().c_str()));
    EXPECT_TRUE(table_.SaveFileExists("libtest_extension.so"));
}

// --- HTTP ------------------------------------------------------------------------------------------------

struct Delivered {
    bool done = false;
    int32_t received = 0;
    std::string body;
    std::string headerFirst;
    std::string filename;
    double id = -2, httpStatus = -2, status = -2;
};
Delivered g_Delivered;
BRRunnerInterface g_Table;

std::string MapText(int32_t map, const char* key) {
    ScopedRValue v;
    DsMap_FindValue(map, key, &v);
    const char* text = RValue_GetCString(&v);
    return text ? text : "";
}
double MapNumber(int32_t map, const char* key) {
    ScopedRValue v;
    return DsMap_FindValue(map, key, &v) ? v.val : -3;
}

// The library's completion: the runner's sprite-load completion, then a look at what it built.
int32_t SpriteCompletion(BRHttpRequest* request, void* record, int32_t* mapIndex) {
    const int32_t event = g_Table.SpriteLoadCompletion(request, record, mapIndex);
    auto* http = reinterpret_cast<HttpRequestContext*>(request);
    g_Delivered.done = true;
    g_Delivered.received = http->received;
    g_Delivered.body.assign(reinterpret_cast<const char*>(http->data), static_cast<size_t>(http->received));
    g_Delivered.headerFirst = MapText(http->headersMap, "X-Test");
    g_Delivered.filename = MapText(*mapIndex, "filename");
    g_Delivered.id = MapNumber(*mapIndex, "id");
    g_Delivered.httpStatus = MapNumber(*mapIndex, "http_status");
    g_Delivered.status = MapNumber(*mapIndex, "status");
    return event;
}

// Runs the asynchronous delivery until the completion has run (or 10 s have passed).
void DeliverUntilDone() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!g_Delivered.done && std::chrono::steady_clock::now() < deadline) {
        ProcessAsyncRequests();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(g_Delivered.done);
    ASSERT_EQ(Http_RunningCount(), 0);
}

class HttpInterfaceTest : public RunnerInterfaceTest {
protected:
    void SetUp() override {
        RunnerInterfaceTest::SetUp();
        g_Delivered = Delivered{};
        g_Table = table_;
        AsyncRequests_Init();
    }
    void TearDown() override {
        Sprite_FreeAll();
        AsyncRequests_Init();
        Ds_DestroyAll();
        RunnerInterfaceTest::TearDown();
    }
};

TEST_F(HttpInterfaceTest, ASpriteLoadOverHttpReachesItsCompletion) {
    LoopbackHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 12\r\nX-Test: first\r\nX-Test: second\r\n"
                              "Connection: close\r\n\r\nnot an image",
                              1);
    ConsoleCapture console;
    int32_t sprite = -1;
    void* record = table_.SpriteLoadRecord(&sprite, 1, 0, 0, 0);
    EXPECT_TRUE(Sprite_Exists(sprite));
    const std::string url = server.Url("/picture.png");
    table_.HttpGet(url.c_str(), &SpriteCompletion, table_.SpriteLoadCleanup, record);
    DeliverUntilDone();

    EXPECT_EQ(g_Delivered.body, "not an image");
    EXPECT_EQ(g_Delivered.headerFirst, "first"); // the first header of a name wins
    EXPECT_EQ(g_Delivered.filename, url);
    EXPECT_EQ(g_Delivered.id, sprite);
    EXPECT_EQ(g_Delivered.httpStatus, 200);
    EXPECT_EQ(g_Delivered.status, 0);
    EXPECT_TRUE(console.Has("Failed to decode data in Sprite_Add " + url + "\n"));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_THAT(server.Requests()[0], StartsWith("GET /picture.png HTTP/1.1\r\n"));
}

TEST_F(HttpInterfaceTest, PostsAndGeneralRequestsSendTheirBodies) {
    LoopbackHttpServer server("HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n", 2);
    int32_t sprite;
    table_.HttpPost(server.Url("/form").c_str(), "a=1&b=2", &SpriteCompletion, table_.SpriteLoadCleanup,
                    table_.SpriteLoadRecord(&sprite, 1, 0, 0, 0));
    DeliverUntilDone();
    EXPECT_EQ(g_Delivered.httpStatus, 201);
    EXPECT_EQ(g_Delivered.status, -1); // no data arrived

    g_Delivered = Delivered{};
    table_.HttpRequest(server.Url("/put").c_str(), "PUT", "X-Mine: yes\r\n", "0123456789", &SpriteCompletion,
                       table_.SpriteLoadCleanup, table_.SpriteLoadRecord(&sprite, 1, 0, 0, 0), 4);
    DeliverUntilDone();
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_THAT(requests[0], StartsWith("POST /form HTTP/1.1\r\n"));
    EXPECT_THAT(requests[0], HasSubstr("Content-Type: application/x-www-form-urlencoded\r\n"));
    EXPECT_THAT(requests[0], HasSubstr("\r\n\r\na=1&b=2"));
    EXPECT_THAT(requests[1], StartsWith("PUT /put HTTP/1.1\r\n"));
    EXPECT_THAT(requests[1], HasSubstr("X-Mine: yes\r\n"));
    EXPECT_THAT(requests[1], HasSubstr("\r\n\r\n0123"));
    EXPECT_EQ(requests[1].find("0123456789"), std::string::npos);
}

TEST_F(HttpInterfaceTest, AFailedConnectionDeliversNoData) {
    // A port nobody listens on.
    uint16_t port = 0;
    close(ListenOnLoopback(1, port));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";

    int32_t sprite;
    table_.HttpGet(url.c_str(), &SpriteCompletion, table_.SpriteLoadCleanup,
                   table_.SpriteLoadRecord(&sprite, 1, 0, 0, 0));
    DeliverUntilDone();
    EXPECT_EQ(g_Delivered.status, -1);
    EXPECT_EQ(g_Delivered.httpStatus, 200); // the transfer never reached a response

    // Only http and https addresses are followed.
    g_Delivered = Delivered{};
    table_.HttpGet("file:///etc/passwd", &SpriteCompletion, table_.SpriteLoadCleanup,
                   table_.SpriteLoadRecord(&sprite, 1, 0, 0, 0));
    DeliverUntilDone();
    EXPECT_EQ(g_Delivered.received, 0);
}

TEST_F(HttpInterfaceTest, ARequestOutlivesTheListBeingEmptied) {
    LoopbackHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 1);
    int32_t sprite;
    table_.HttpGet(server.Url("/").c_str(), &SpriteCompletion, table_.SpriteLoadCleanup,
                   table_.SpriteLoadRecord(&sprite, 1, 0, 0, 0));
    // The end of a run empties the list while the request's thread may still fill its record:
    // the record is deleted when the thread has ended, and its completion never runs.
    AsyncRequests_Init();
    EXPECT_EQ(AsyncRequests_Count(), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Http_RunningCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Http_ReapThreads();
    ProcessAsyncRequests();
    EXPECT_FALSE(g_Delivered.done);
}

} // namespace
