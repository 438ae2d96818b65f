// Saved games: the round trip through a script's buffer and through files in the save area, the
// one pending-load slot, and damaged saved games, which fail with a warning and leave the running
// game whole.
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/memory_manager.h"
#include "game_fixture.h"
#include "gfx/sprite.h"
#include "input/input_records.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "io/file_read.h"
#include "io/global_save.h"
#include "runner/save/game_load.h"
#include "runner/save/game_save.h"
#include "runtime/script_exception.h"
#include "runtime/txl/txl.h"

namespace {

using ::testing::HasSubstr;

TXL_VAR(hp);
TXL_VAR(label);
TXL_GLOBAL(action);
TXL_GLOBAL(save_buffer);
TXL_GLOBAL(save_name);
TXL_FUNC(game_save_buffer);
TXL_FUNC(game_load_buffer);
TXL_FUNC(game_save);
TXL_FUNC(game_load);

TXL_EVENT(obj_a, Create_0) {
    TXL_ENTER_EVENT(obj_a, Create_0);
    c.Self(v_hp) = 10;
    c.Self(v_label) = "a";
}
TXL_EVENT(obj_p, Create_0) {
    TXL_ENTER_EVENT(obj_p, Create_0);
    c.Self(v_hp) = 20;
    c.Self(v_label) = "p";
}
// How many times obj_a's Collision event with obj_p ran.
int g_CollisionEvents = 0;
TXL_EVENT(obj_a, Collision_obj_p) {
    TXL_ENTER_EVENT(obj_a, Collision_obj_p);
    ++g_CollisionEvents;
}
// The controller's Step runs what global.action asks, once: 1 game_save_buffer, 2 game_load_buffer,
// 3 game_save, 4 game_load, 5 game_load twice.
TXL_EVENT(obj_ctl, Step_0) {
    TXL_ENTER_EVENT(obj_ctl, Step_0);
    const int32_t action = static_cast<int32_t>(txl::Global(g_action).Get().Real());
    txl::Global(g_action) = 0;
    const txl::Value buffer = txl::Global(g_save_buffer).Get();
    const txl::Value name = txl::Global(g_save_name).Get();
    switch (action) {
    case 1:
        c.Call(f_game_save_buffer, buffer);
        break;
    case 2:
        c.Call(f_game_load_buffer, buffer);
        break;
    case 3:
        c.Call(f_game_save, name);
        break;
    case 4:
        c.Call(f_game_load, name);
        break;
    case 5:
        c.Call(f_game_load, "first.sav");
        c.Call(f_game_load, "second.sav");
        break;
    }
}

const CompiledFunctionEntry kRows[] = {TXL_ROW(txl_Object_obj_a_Create_0) TXL_ROW(
    txl_Object_obj_p_Create_0) TXL_ROW(txl_Object_obj_a_Collision_obj_p) TXL_ROW(txl_Object_obj_ctl_Step_0)};

class GameSaveTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        g_CollisionEvents = 0;
        UseRows(kRows, std::size(kRows));
        SaveArea_SetRoot((folder_.Path() + "/save").c_str());
        InputRecords_Clear();
    }
    void TearDown() override {
        Buffer_FreeAll();
        GameLoad_SetName(nullptr);
        while (Game_RunPendingLoad()) {
        }
        SaveArea_SetRoot(nullptr);
        std::filesystem::remove_all(folder_.Path() + "/save");
        InputRecords_Clear();
        GameTest::TearDown();
    }

    // Sprite 0: a 16 x 16 frame whose mask is the whole frame.
    void BeforeGameStart() override {
        CSprite* s = Sprite_Get(Sprite_AddNew("spr_box"));
        s->width = s->height = 16;
        s->bboxRight = s->bboxBottom = 15;
        s->frameCount = 1;
        s->collisionKind = SPRITE_COLLISION_BOX;
    }

    // rm_first: a (100001, solid, colliding with p) at (10, 20), p (100002, persistent) at (30, 40),
    // both with sprite 0, the controller (100003), one visible view; rm_second is empty.
    void StartGame(bool physics = false) {
        datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
        datafile::ObjectDef& a = w.AddObject("obj_a")
                                     .On(datafile::kEventCreate, 0, "txl_Object_obj_a_Create_0")
                                     .OnCollision("obj_p", "txl_Object_obj_a_Collision_obj_p");
        a.solid = true;
        a.sprite = 0;
        datafile::ObjectDef& p =
            w.AddObject("obj_p").On(datafile::kEventCreate, 0, "txl_Object_obj_p_Create_0");
        p.persistent = true;
        p.sprite = 0;
        w.AddObject("obj_ctl").On(datafile::kEventStep, 0, "txl_Object_obj_ctl_Step_0");
        datafile::RoomDef& first = w.AddRoom("rm_first");
        first.caption = "The first room";
        first.enableViews = true;
        first.physicsWorld = physics;
        datafile::RoomViewDef& view = first.views.emplace_back();
        view.visible = true;
        view.xview = 16;
        view.wview = 320;
        view.hview = 240;
        first.Instance(10, 20, "obj_a").id = 100001;
        first.Instance(30, 40, "obj_p").id = 100002;
        first.Instance(0, 0, "obj_ctl").id = 100003;
        w.AddRoom("rm_second");
        Start(w);
        txl::Global(g_action) = 0;
        txl::Global(g_save_name) = "slot.sav";
        bufferIndex_ = BufferManager_CreateBuffer(1024, BUFFER_GROW, 1);
        RValue index;
        RValue_InitReal(&index, bufferIndex_);
        txl::Global(g_save_buffer).Set(index);
        Frames(1);
    }

    void Do(int32_t action, int frames = 1) {
        txl::Global(g_action) = action;
        Frames(frames);
    }

    static CInstance* Find(int32_t id) { return Instance_FindById(id); }
    static double Var(CInstance* instance, const txl::VarSlot& slot) {
        return txl::VarRef(instance, slot).Get().Real();
    }
    static std::string Text(CInstance* instance, const txl::VarSlot& slot) {
        const txl::Value v = txl::VarRef(instance, slot).Get();
        return RValue_GetCString(&v);
    }
    static std::vector<int32_t> ActiveIds() {
        std::vector<int32_t> ids;
        for (CInstance* i = CurrentRoom->m_active.first; i; i = i->m_pNext) ids.push_back(i->id);
        return ids;
    }
    static void SetCaptionScore(const char* text) {
        auto* copy = static_cast<char*>(MemMgr_AllocNoClear(strlen(text) + 1));
        memcpy(copy, text, strlen(text) + 1);
        MemMgr_Free(g_CaptionScore.text);
        g_CaptionScore.text = copy;
    }
    // The saved game of the running game, as bytes.
    static std::vector<uint8_t> SavedBytes() {
        Buffer_Standard buffer(1024, BUFFER_GROW, 1);
        EXPECT_TRUE(GameSave_Write(&buffer));
        return std::vector<uint8_t>(buffer.data, buffer.data + buffer.usedSize);
    }
    // Queues bytes as a script's buffer -> its index.
    static int32_t QueueBytes(const std::vector<uint8_t>& bytes) {
        const int32_t index = BufferManager_CreateBuffer(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1);
        if (!bytes.empty()) memcpy(GetIBuffer(index)->data, bytes.data(), bytes.size());
        EXPECT_TRUE(GameLoad_FromBuffer(index));
        return index;
    }

    int32_t bufferIndex_ = -1;
};

TEST_F(GameSaveTest, ABufferRoundTripBringsBackRoomsInstancesVariablesAndHeader) {
    StartGame();
    CInstance* a = Find(100001);
    ASSERT_NE(a, nullptr);
    a->SetPosition(21, 31); // over p
    txl::VarRef(a, v_hp) = 9;
    g_Score = 42;
    g_Health = 0.5;
    SetCaptionScore("Points: ");
    CurrentRoom->m_views[0].xview = 10.75f;
    InputRecords()[5].half[1] = -7;
    InputRecords()[5].word[9] = 123456;
    const int32_t cameraId = CurrentRoom->m_views[0].cameraID;
    ASSERT_NE(g_CameraManager.GetCamera(cameraId), nullptr);
    const int32_t lastId = Room_LastInstanceId();
    CInstanceBBox box;
    ASSERT_TRUE(CollisionTree_Contains(0, a, &box));

    Debug_ClearLogMessages();
    Do(1); // game_save_buffer
    IBuffer* saved = GetIBuffer(bufferIndex_);
    ASSERT_GT(saved->usedSize, 0u);
    ASSERT_EQ(Debug_LogMessageCount(), 1);
    EXPECT_STREQ(Debug_LogMessage(0), "2:Save game");

    // Everything changes: values, a new instance, another room (the persistent instance goes along).
    a->SetPosition(99, 99);
    txl::VarRef(a, v_hp) = 0;
    g_Score = 7;
    g_Health = 1;
    SetCaptionScore("Other: ");
    InputRecords_Clear();
    CurrentRoom->CreateInstanceAtDepth(5, 5, 0, 0);
    g_RoomChangeCode = 1;
    Frames(1);
    ASSERT_EQ(g_CurrentRoom, 1);

    // rm_second has no controller: the load is queued from here; it runs at the next frame's start.
    Debug_ClearLogMessages();
    g_CollisionEvents = 0;
    ASSERT_TRUE(GameLoad_FromBuffer(bufferIndex_));
    ASSERT_EQ(Debug_LogMessageCount(), 1);
    EXPECT_STREQ(Debug_LogMessage(0), "2:Load game");
    Frames(1);

    EXPECT_EQ(g_CurrentRoom, 0);
    ASSERT_NE(CurrentRoom, nullptr);
    EXPECT_EQ(CurrentRoom, Room_RunningRoom(0));
    EXPECT_EQ(Room_RunningRoom(1), nullptr);
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100001, 100002, 100003}));
    a = Find(100001);
    CInstance* p = Find(100002);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(a->m_pRoom, CurrentRoom);
    EXPECT_FLOAT_EQ(a->i_x, 21);
    EXPECT_FLOAT_EQ(a->i_y, 31);
    EXPECT_FLOAT_EQ(p->i_x, 30);
    EXPECT_EQ(Var(a, v_hp), 9);
    EXPECT_EQ(Text(a, v_label), "a");
    EXPECT_EQ(Var(p, v_hp), 20);
    EXPECT_EQ(Room_LastInstanceId(), lastId);
    // Each instance in its object's list once; the instance made after the save is gone.
    EXPECT_EQ(Object_FindByIndex(0)->m_instances.count, 1);
    EXPECT_EQ(Object_FindByIndex(1)->m_instances.count, 1);
    EXPECT_EQ(Instance_FindById(lastId + 1), nullptr);
    // The header.
    EXPECT_EQ(g_Score, 42);
    EXPECT_EQ(g_Health, 0.5);
    EXPECT_STREQ(g_CaptionScore.text, "Points: ");
    // The room: caption, the view truncated to whole pixels, its camera back with its settings.
    EXPECT_STREQ(CurrentRoom->m_pCaption, "The first room");
    EXPECT_EQ(CurrentRoom->m_views[0].xview, 10.0f);
    EXPECT_EQ(CurrentRoom->m_views[0].cameraID, cameraId);
    ASSERT_NE(g_CameraManager.GetCamera(cameraId), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(cameraId)->GetViewWidth(), 320);
    // The input records.
    EXPECT_EQ(InputRecords()[5].half[1], -7);
    EXPECT_EQ(InputRecords()[5].word[9], 123456);
    // The script's buffer stays the script's.
    EXPECT_EQ(GetIBuffer(bufferIndex_), saved);
    // The colliding instance is back in the collision data, and the step after the load ran its
    // Collision event with p once.
    EXPECT_TRUE(CollisionTree_Contains(0, a, &box));
    EXPECT_EQ(g_CollisionEvents, 1);

    // The game runs on, and saves and loads again from its scripts.
    Frames(2);
    a->SetPosition(50, 50);
    Do(2, 2); // game_load_buffer in the step, the load at the next frame's start
    EXPECT_FLOAT_EQ(Find(100001)->i_x, 21);
    EXPECT_THAT(Console(), ::testing::Not(HasSubstr("Game load failed")));
}

TEST_F(GameSaveTest, FilesGoToTheSaveAreaAndTheSaveAreaWinsOnLoading) {
    StartGame();
    g_Score = 1;
    Do(3); // game_save("slot.sav")
    char path[1024];
    ASSERT_GT(ResolveSavePath(path, sizeof path, "slot.sav"), 0);
    struct stat info;
    ASSERT_EQ(stat(path, &info), 0);

    // A file of the same name for reading (the working directory) holds another game.
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
    g_Score = 2;
    std::vector<uint8_t> other = SavedBytes();
    folder_.Write("slot.sav", other);
    g_Score = 3;
    Do(4, 2); // game_load("slot.sav")
    EXPECT_EQ(g_Score, 1);

    // Two loads in one frame: the second is refused with the warning, the first is loaded.
    g_Score = 10;
    Do(3);
    txl::Global(g_save_name) = "first.sav";
    Do(3);
    g_Score = 20;
    txl::Global(g_save_name) = "second.sav";
    Do(3);
    Console().clear();
    Do(5, 2);
    EXPECT_THAT(Console(), HasSubstr("WARNING: Load game being ignored due to load game already queued\n"));
    EXPECT_EQ(g_Score, 10);
    EXPECT_EQ(Buffer_LiveCount(), 1); // the loads' own buffers were freed
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(GameSaveTest, AFailedWriteLeavesThePreviousSave) {
    StartGame();
    g_Score = 5;
    Do(3);
    char path[1024];
    ASSERT_GT(ResolveSavePath(path, sizeof path, "slot.sav"), 0);
    // The temporary file's name is taken by a folder: the write fails.
    const std::string blocker = std::string(path) + ".tmp" + std::to_string(static_cast<long>(getpid()));
    ASSERT_EQ(mkdir(blocker.c_str(), 0777), 0);
    g_Score = 6;
    Console().clear();
    Do(3);
    EXPECT_THAT(Console(), HasSubstr("WARNING: Game save failed, slot.sav: "));
    rmdir(blocker.c_str());
    g_Score = 0;
    Do(4, 2);
    EXPECT_EQ(g_Score, 5);
}

TEST_F(GameSaveTest, DamagedSavedGamesFailWithAWarningAndLeaveTheGameWhole) {
    StartGame();
    const std::vector<uint8_t> good = SavedBytes();
    // Section boundaries: the header and the globals measured alone, the input state from the end.
    Buffer_Standard probe(1024, BUFFER_GROW, 1);
    GameSave_WriteHeader(&probe);
    const size_t header = probe.usedSize;
    Variable_Global_Serialise(&probe);
    const size_t globals = probe.usedSize;
    g_CameraManager.WriteState(&probe);
    const size_t cameras = probe.usedSize;
    const size_t input = good.size() - (8 + INPUT_RECORD_COUNT * 44);

    auto truncated = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    auto patched = [&](size_t at, int32_t value) {
        std::vector<uint8_t> bytes = good;
        memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"wrong mark", patched(0, 853), "header: it is not a saved game"},
        {"empty", {}, "header: it ends early"},
        {"header cut", truncated(header - 3), "header"},
        {"globals cut", truncated(globals - 2), "global variables"},
        {"cameras cut", truncated(cameras - 2), "cameras"},
        {"rooms cut", truncated(cameras + 40), "rooms"},
        {"instances cut", truncated(input - 30), "rooms"},
        {"input cut", truncated(good.size() - 10), "input state"},
        {"input count 1000", patched(input + 4, 1000), "input record count 1000"},
        {"room index 99", patched(8, 99), "current room 99"},
        {"room count huge", patched(cameras, 0x7FFFFFF0), "rooms: its room count"},
        {"camera count huge", patched(globals, 0x7FFFFFF0), "cameras: its camera count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Console().clear();
        const int32_t index = QueueBytes(c.bytes);
        EXPECT_FALSE(Game_RunPendingLoad());
        EXPECT_THAT(Console(), HasSubstr("WARNING: Game load failed, the saved game's "));
        EXPECT_THAT(Console(), HasSubstr(c.reason));
        FreeBuffer(index);
        // The running game is whole and runs on.
        EXPECT_EQ(g_CurrentRoom, 0);
        EXPECT_EQ(CurrentRoom, Room_RunningRoom(0));
        EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100001, 100002, 100003}));
        EXPECT_EQ(Object_FindByIndex(0)->m_instances.count, 1);
        EXPECT_EQ(Find(100001)->m_pRoom, CurrentRoom);
        Frames(1);
    }
    // The good bytes still load.
    Console().clear();
    QueueBytes(good);
    EXPECT_TRUE(Game_RunPendingLoad());
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100001, 100002, 100003}));
}

TEST_F(GameSaveTest, AnInstanceSavedWhileMarkedForDeletionIsRemovedAfterTheLoad) {
    StartGame();
    Find(100001)->Destroy();
    ASSERT_TRUE(GameSave_ToBuffer(bufferIndex_));
    Runner_RemoveMarkedInstances();
    ASSERT_EQ(Find(100001), nullptr);
    ASSERT_TRUE(GameLoad_FromBuffer(bufferIndex_));
    Frames(1);
    EXPECT_EQ(Find(100001), nullptr);
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100002, 100003}));
    EXPECT_EQ(g_MarkedInstanceCount, 0);
}

TEST_F(GameSaveTest, ARoomWithAPhysicsWorldCannotBeSaved) {
    StartGame(true);
    ASSERT_NE(CurrentRoom->m_pPhysicsWorld, nullptr);
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    try {
        GameSave_Write(&buffer);
        ADD_FAILURE() << "no error raised";
    } catch (const BRTXLException& e) {
        EXPECT_THAT(e.message(), HasSubstr("ERROR: game_save unavailable for rooms using physics"));
    }
}

} // namespace
