// A game written with the data-file writer, loaded and started in-process on the null window, so a
// test can run frames through the frame function and read back what the event code logged. The
// event code of the test files is written in the authoring layer and collected into one table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "datafile/datafile_writer.h"
#include "draw/camera_manager.h"
#include "draw/shader_table.h"
#include "gfx/sprite.h"
#include "io/async_requests.h"
#include "io/ds_map.h"
#include "loader_fixture.h"
#include "motion/particle_assets.h"
#include "runner/debugger/debug_link.h"
#include "runner_window_fixture.h"
#include "runtime/global_object.h"
#include "runtime/txl/txl.h"
#include "sequence/sequence_manager.h"
#include "world/collision_lists.h"
#include "world/deferred_changes.h"
#include "world/event/event_context.h"
#include "world/event/event_object_lists.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/object_type.h"
#include "world/persistent_instances.h"
#include "world/room.h"
#include "world/room_table.h"
#include "world/variable_builtin.h"

class GameTest : public RunnerWindowTest {
protected:
    // A writer whose code table is the rows, with the remote debugger's log on.
    static datafile::DataFileWriter NewGame(const CompiledFunctionEntry* rows, size_t count) {
        datafile::DataFileWriter w;
        w.SetCompiledFunctions(datafile::CompiledNamesOfRows(rows, count));
        w.Gen8().projectName = "StepTest";
        w.Gen8().debugLogOff = 0;
        return w;
    }

    void UseRows(const CompiledFunctionEntry* rows, size_t count) {
        Runner_SetCompiledCode(txl::MakeDescriptor(rows, static_cast<int32_t>(count)));
    }

    // The rows, with `log` (what their event code records) emptied now and at tear-down.
    template <class Log>
    void UseRows(const CompiledFunctionEntry* rows, size_t count, Log& log) {
        UseRows(rows, count);
        log.clear();
        clearLog_ = [&log] { log.clear(); };
    }

    void SetUp() override {
        RunnerWindowTest::SetUp();
        ResetLoaderState();
        // The built-in variables, so the event code's slots bind to them as Runner_Init has it.
        Variable_Global_Init();
        Variable_BuiltIn_Init();
        Debug_ClearLogMessages();
        ResetEventContext();
    }

    // No event running, as at start-up (a test may set the context by hand).
    static void ResetEventContext() {
        g_EventType = 0;
        g_EventNumber = 0;
        g_EventAction = 0;
        g_EventObject = -1;
    }

    // Loads the game, then the start-up's last stages: the frame clocks and the game start.
    void Start(const datafile::DataFileWriter& game) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(game.TryBuild(bytes, error)) << error;
        ASSERT_TRUE(LoadFile(folder_.Write("data.win", bytes))) << DataFile_LastError();
        ASSERT_TRUE(PrepareGame());
        BeforeGameStart();
        StartRunner();
        ASSERT_TRUE(Runner_GameStart(false));
    }

    // Loaded and prepared, the first room not started yet (global variables exist).
    virtual void BeforeGameStart() {}

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Turn();
    }

    void TearDown() override {
        if (clearLog_) clearLog_();
        clearLog_ = nullptr;
        // Before the object types go: the camera-script instance points at one.
        g_CameraManager.Reset();
        // The same for the effects' constructor host instance.
        g_EffectsManager.Clear();
        Room_FreeAll();
        SequenceManager::Reset();
        ParticleSystemAssets_Reset();
        Runner_ClearPersistent();
        Runner_ClearInstanceSets();
        CollisionTrees_Reset();
        ObjectLists_Free();
        Object_FreeAll();
        Sprite_FreeAll();
        AsyncRequests_Init();
        Ds_DestroyAll();
        ResetLoaderState();
        Shader_FreeAll(); // they point into the file image
        Game_FreeFileImage();
        g_MarkedInstanceCount = 0;
        g_FirstRoomBuilt = false;
        g_CurrentRoom = -1;
        ResetEventContext();
        RunnerWindowTest::TearDown();
    }

    TempFolder folder_;
    std::function<void()> clearLog_;
};
