#include "room_save_game.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/console.h"
#include "base/job_manager.h"
#include "base/memory_manager.h"
#include "datafile/datafile_writer.h"
#include "draw/camera_manager.h"
#include "io/buffer.h"
#include "io/global_save.h"
#include "runner/load_game.h"
#include "runner/room_change.h"
#include "runner/runner_hooks.h"
#include "runner/save/game_save.h"
#include "runtime/functions/compiled_binding.h"
#include "runtime/global_object.h"
#include "runtime/txl/txl.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/room.h"
#include "world/variable_builtin.h"

namespace {

TXL_VAR(hp);
TXL_VAR(label);

TXL_EVENT(obj_unit, Create_0) {
    TXL_ENTER_EVENT(obj_unit, Create_0);
    c.Self(v_hp) = 7;
    c.Self(v_label) = "unit";
}
const CompiledFunctionEntry kRows[] = {TXL_ROW(txl_Object_obj_unit_Create_0)};

DummyConsole g_Quiet;

std::vector<uint8_t> GameFile() {
    datafile::DataFileWriter w;
    w.SetCompiledFunctions(datafile::CompiledNamesOfRows(kRows, std::size(kRows)));
    w.AddObject("obj_unit").On(datafile::kEventCreate, 0, "txl_Object_obj_unit_Create_0");
    datafile::RoomDef& a = w.AddRoom("rm_a");
    a.persistent = true;
    a.enableViews = true;
    a.views.emplace_back().visible = true;
    a.Layer("Back", datafile::kLayerBackground, 1000).background.sprite = 0;
    datafile::RoomLayerDef& tiles = a.Layer("Tiles", datafile::kLayerTiles, 500);
    tiles.tiles.tileset = 0;
    tiles.tiles.width = 4;
    tiles.tiles.height = 3;
    tiles.tiles.cells.assign(12, 5);
    datafile::RoomLayerDef& assets = a.Layer("Assets", datafile::kLayerAssets, 200);
    assets.assets.sprites.emplace_back().sprite = 0;
    assets.assets.tiles.emplace_back().sprite = 0;
    a.Layer("Units", datafile::kLayerInstances, 0);
    for (int i = 0; i < 6; ++i) a.Instance(i * 10, i, "obj_unit").layer = "Units";
    datafile::RoomDef& b = w.AddRoom("rm_b");
    b.persistent = true;
    b.Layer("Units", datafile::kLayerInstances, 0);
    for (int i = 0; i < 4; ++i) b.Instance(i, i * 10, "obj_unit").layer = "Units";
    return w.Build();
}

} // namespace

bool RoomFuzzGame_Start() {
    g_pDebugConsole = &g_Quiet;
    g_pErrorConsole = &g_Quiet;
    g_pStartupConsole = &g_Quiet;
    MemoryManager_Init();
    JobManager_Create();
    Variable_Global_Init();
    Variable_BuiltIn_Init();
    Runner_RegisterHooks();
    Runner_SetCompiledCode(txl::MakeDescriptor(kRows, static_cast<int32_t>(std::size(kRows))));
    const std::vector<uint8_t> bytes = GameFile();
    char folder[] = "/tmp/skarrow_room_fuzz_XXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string file = std::string(folder) + "/data.win";
    FILE* out = fopen(file.c_str(), "wb");
    if (!out) return false;
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    const bool started = RunnerLoadGame(file.c_str()) &&
                         Runner_HeaderPass(Game_FileImage(), Game_FileSize()) && LoadGameData() &&
                         PrepareGame() && Runner_GameStart(false) && CurrentRoom;
    unlink(file.c_str());
    rmdir(folder);
    if (!started) return false;
    // One deactivated instance, then the second room: the first lies dormant.
    CurrentRoom->m_active.first->Deactivate();
    Runner_ApplyDeferredChanges();
    Runner_RoomGoto(1);
    return CurrentRoom != nullptr;
}

std::vector<uint8_t> RoomFuzzGame_Save(size_t* roomsAt, size_t* roomsEnd) {
    Buffer_Standard buffer(4096, BUFFER_GROW, 1);
    GameSave_WriteHeader(&buffer);
    Variable_Global_Serialise(&buffer);
    g_CameraManager.WriteState(&buffer);
    // The slot count, the two id counters and the first slot's presence mark.
    *roomsAt = buffer.usedSize + 16;
    Buffer_Standard all(4096, BUFFER_GROW, 1);
    GameSave_Write(&all);
    Buffer_Standard input(1024, BUFFER_GROW, 1);
    IO_WriteSaveState(&input);
    *roomsEnd = all.usedSize - input.usedSize;
    return std::vector<uint8_t>(all.data, all.data + all.usedSize);
}
