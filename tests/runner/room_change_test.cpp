// The room-change codes at the end of a frame: the whole game restart (-200) and the saved-game
// load through the one pending-load slot (-300).
#include <gmock/gmock.h>

#include "game_fixture.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "runner/save/game_load.h"
#include "runtime/txl/txl.h"
#include "world/event/event.h"

namespace {

using Lines = std::vector<std::string>;

TXL_VAR(id);
TXL_GLOBAL(event_type);
TXL_GLOBAL(event_number);

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

std::string Name(int32_t type, int32_t number) {
    if (type == EVENT_CREATE) return "Create";
    if (type == EVENT_CLEANUP) return "CleanUp";
    switch (number) {
    case OTHER_GAME_START:
        return "GameStart";
    case OTHER_GAME_END:
        return "GameEnd";
    case OTHER_ROOM_START:
        return "RoomStart";
    case OTHER_ROOM_END:
        return "RoomEnd";
    }
    return "?";
}

TXL_EVENT(any, Log) {
    TXL_ENTER_EVENT(any, Log);
    Log().push_back(Name(static_cast<int32_t>(txl::Global(g_event_type).Get().Real()),
                         static_cast<int32_t>(txl::Global(g_event_number).Get().Real())) +
                    " " + std::to_string(static_cast<int>(c.Self(v_id).Get().Real())));
}

const CompiledFunctionEntry kRows[] = {TXL_ROW(txl_Object_any_Log)};

class RoomChangeTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows), Log());
    }
    void TearDown() override {
        GameLoad_SetName(nullptr);
        GameTest::TearDown();
    }
};

TEST_F(RoomChangeTest, RestartEndsTheGameAndStartsItAgainWithoutThePersistentInstances) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    for (const char* name : {"obj_a", "obj_p"}) {
        datafile::ObjectDef& o = w.AddObject(name);
        o.On(datafile::kEventCreate, 0, "txl_Object_any_Log")
            .On(datafile::kEventCleanUp, 0, "txl_Object_any_Log");
        for (int32_t n : {2, 3, 4, 5}) o.On(datafile::kEventOther, n, "txl_Object_any_Log");
        o.persistent = std::string(name) == "obj_p";
    }
    datafile::RoomDef& first = w.AddRoom("rm_first");
    first.Instance(0, 0, "obj_a").id = 100001;
    first.Instance(0, 0, "obj_p").id = 100002;
    w.AddRoom("rm_second");
    Start(w);
    g_RoomChangeCode = 1; // the persistent instance goes along
    Frames(1);
    ASSERT_EQ(g_CurrentRoom, 1);
    Log().clear();

    g_RoomChangeCode = ROOM_CHANGE_RESTART_GAME;
    Frames(1);
    EXPECT_EQ(Log(),
              (Lines{"RoomEnd 100002", "GameEnd 100002", "CleanUp 100002", "Create 100001", "Create 100002",
                     "GameStart 100001", "GameStart 100002", "RoomStart 100001", "RoomStart 100002"}));
    EXPECT_EQ(g_CurrentRoom, 0);
    EXPECT_EQ(g_RoomChangeCode, ROOM_CHANGE_NONE);
    EXPECT_TRUE(g_Running);
    EXPECT_EQ(Object_FindByIndex(1)->m_instances.count, 1);
    EXPECT_EQ(Runner_PersistentCount(), 0);
    ASSERT_GE(Debug_LogMessageCount(), 1);
    EXPECT_STREQ(Debug_LogMessage(Debug_LogMessageCount() - 1), "2:Game restarted");
    // The restarted game runs its frames.
    Log().clear();
    Frames(2);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(g_CurrentRoom, 0);
}

TEST_F(RoomChangeTest, LoadsGoThroughTheOnePendingSlot) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    w.AddRoom("rm");
    Start(w);
    // -300 loads the load-game name: a missing file only warns.
    GameLoad_SetName("no_such_save.dat");
    g_RoomChangeCode = ROOM_CHANGE_LOAD_GAME;
    Frames(1);
    EXPECT_EQ(g_RoomChangeCode, ROOM_CHANGE_NONE);
    EXPECT_THAT(Console(), ::testing::HasSubstr("WARNING: Game load failed, "));
    EXPECT_FALSE(GameLoad_IsQueued());

    // A script's buffer: queued once, the second asks are refused, the frame consumes it and the
    // buffer stays the script's.
    const int32_t index = BufferManager_CreateBuffer(64, BUFFER_GROW, 1);
    IBuffer* saved = GetIBuffer(index);
    RValue mark;
    RValue_InitReal(&mark, 853);
    saved->Write(BUFFER_S32, &mark);
    EXPECT_TRUE(GameLoad_FromBuffer(index));
    EXPECT_FALSE(GameLoad_FromBuffer(index));
    EXPECT_THAT(Console(),
                ::testing::HasSubstr("WARNING: Load game being ignored due to load game already queued\n"));
    Frames(1);
    EXPECT_FALSE(GameLoad_IsQueued());
    EXPECT_EQ(saved->position, 4u); // rewound, then its mark read (not a saved game's)
    EXPECT_EQ(GetIBuffer(index), saved);
    EXPECT_FALSE(Game_RunPendingLoad()); // nothing queued
    FreeBuffer(index);
}

} // namespace
