// A game loaded from a data file that the test writes: compiled event code that records each
// event it runs into a log, and every table of the loader, rooms and objects emptied afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/datafile_writer.h"
#include "draw/camera_manager.h"
#include "runner/datafile/game_header.h"
#include "runner/loader_fixture.h"
#include "runner/room_change.h"
#include "runtime/compiled_code.h"
#include "world/collision_lists.h"
#include "world/deferred_changes.h"
#include "world/event/event_context.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/object_type.h"
#include "world/persistent_instances.h"
#include "world/room.h"
#include "world/room_table.h"

namespace roomtest {

// What the compiled code of the test game did, one line per run.
std::vector<std::string>& Log();

// The rows of the test game's table of compiled functions, by name:
//   txl_Object_log          records "<event> <id>" (the event from the event context)
//   txl_Object_destroy_next destroys the instance with the next id, then records its event
//   txl_Object_deactivate_next  deactivates the instance with the next id, then records
//   txl_Object_goto_1       asks for room 1, then records
//   txl_Code_instance       records "code <id>"
//   txl_Code_pre            records "pre <id> <event type>,<event number>,<event object>"
//   txl_Code_room           records "room code <event type>,<event number>,<event object>"
extern const CompiledFunctionEntry kRows[];
extern const int32_t kRowCount;

// A writer whose code table is the test rows.
datafile::DataFileWriter NewGame();

class RoomFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the game, loads it (read, header pass, dispatch) -> false with the loader's error.
    bool Load(const datafile::DataFileWriter& game);
    bool LoadBytes(const std::vector<uint8_t>& bytes);
    TempFolder folder_;
};

} // namespace roomtest
