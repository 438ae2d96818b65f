// Loading a 100 MB data file (mostly texture pages and strings): RunnerLoadGame with the header
// pass and the chunk dispatch, next to a plain read of the same file into memory. Both read from
// the page cache into memory the C heap reuses between iterations (the first read of a run also
// pays the page faults of fresh memory).
//
// Saved games over a room of 1,000 instances with 5 variables each: game_save_buffer into a
// script's buffer (ms, and the saved game's bytes) and the load of that buffer at a frame's start.
// Rooms in saved games: one room of those 1,000 instances with a 256 x 256 tilemap, written by
// CRoom::Serialise (ms) and loaded back through game_load_buffer at a frame's start (ms: the room
// read, the running one replaced, the instances entered).
// Asset tags: asset_has_tags of two tags on an asset among 1,000 tagged ones, as compiled code
// calls the built-in (ns per call).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "bench_game.h"
#include "datafile/datafile_writer.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "runner/load_game.h"
#include "runner/room_change.h"
#include "runner/runner_hooks.h"
#include "runner/save/game_load.h"
#include "runner/save/game_save.h"
#include "runner/tags/tag_store.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/functions/compiled_binding.h"
#include "runtime/functions/function_registry.h"
#include "runtime/global_object.h"
#include "runtime/txl/txl.h"
#include "world/collision_lists.h"
#include "world/event/event_object_lists.h"
#include "world/object_type.h"
#include "world/persistent_instances.h"
#include "world/room.h"
#include "world/room_table.h"
#include "world/variable_builtin.h"

namespace {

constexpr size_t kTextureBytes = 1 << 20; // 64 pages of 1 MB
constexpr int kTextures = 64;
constexpr int kStrings = 400000; // about 36 MB of texts with their entries

// The file, written once to a temporary folder.
const std::string& DataFilePath() {
    static const std::string path = [] {
        datafile::DataFileWriter w;
        w.SetCompiledFunctions({"txl_Script_scr_a"});
        w.AddScript("scr_a");
        for (int t = 0; t < kTextures; ++t) {
            datafile::TextureDef page;
            page.width = page.height = 512;
            page.data.assign(kTextureBytes, static_cast<uint8_t>(t));
            w.AddTexture(std::move(page));
        }
        std::vector<std::string>& strings = w.Data().strings;
        strings.reserve(kStrings);
        for (int i = 0; i < kStrings; ++i)
            strings.push_back("string number " + std::to_string(i) +
                              " of the benchmark's text table, padded out");
        return WriteTempDataFile(w.Build());
    }();
    return path;
}

void BM_LoadGame(benchmark::State& state) {
    Runner_RegisterHooks();
    const std::string& path = DataFilePath();
    QuietConsoles();
    for (auto _ : state) {
        bool ok = RunnerLoadGame(path.c_str()) && Runner_HeaderPass(Game_FileImage(), Game_FileSize()) &&
                  LoadGameData();
        if (!ok) state.SkipWithError("the data file did not load");
    }
    state.SetBytesProcessed(state.iterations() * Game_FileSize());
    Game_FreeFileImage(); // the plain read starts from the same memory state
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

// The same allocation the loader makes (a memory-manager block, freed before the next read, as
// RunnerLoadGame frees the previous game's image), so the two differ by the loading alone.
void BM_PlainRead(benchmark::State& state) {
    const std::string& path = DataFilePath();
    int64_t size = 0;
    for (auto _ : state) {
        FILE* in = fopen(path.c_str(), "rb");
        fseeko(in, 0, SEEK_END);
        size = ftello(in);
        fseeko(in, 0, SEEK_SET);
        void* bytes = MemMgr_AllocNoClear(static_cast<uint64_t>(size) + 128);
        benchmark::DoNotOptimize(fread(bytes, 1, static_cast<size_t>(size), in));
        fclose(in);
        MemMgr_Free(bytes);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// --- saved games and tags ---------------------------------------------------------------------------

TXL_VAR(hp);
TXL_VAR(energy);
TXL_VAR(name);
TXL_VAR(speed_bonus);
TXL_VAR(items);

TXL_EVENT(obj_saved, Create_0) {
    TXL_ENTER_EVENT(obj_saved, Create_0);
    c.Self(v_hp) = 100;
    c.Self(v_energy) = 0.5;
    c.Self(v_name) = "a saved instance";
    c.Self(v_speed_bonus) = 3;
    c.Self(v_items) = txl::Array({1, 2, 3});
}

const CompiledFunctionEntry kRows[] = {TXL_ROW(txl_Object_obj_saved_Create_0)};
constexpr int kInstances = 1000;

// A running game whose one room holds 1,000 instances; torn down with the benchmark.
class SavedGame {
public:
    // tilemapSide: a tile layer of that many cells square beside the instances (0: none).
    explicit SavedGame(int32_t tilemapSide = 0) {
        MemoryManager_Init();
        QuietConsoles();
        Variable_Global_Init();
        Variable_BuiltIn_Init();
        datafile::DataFileWriter w;
        w.SetCompiledFunctions(datafile::CompiledNamesOfRows(kRows, std::size(kRows)));
        w.AddObject("obj_saved").On(datafile::kEventCreate, 0, "txl_Object_obj_saved_Create_0");
        datafile::RoomDef& room = w.AddRoom("rm");
        for (int i = 0; i < kInstances; ++i) room.Instance(i % 100, i / 100, "obj_saved");
        if (tilemapSide > 0) {
            datafile::RoomLayerDef& tiles = room.Layer("Tiles", datafile::kLayerTiles, 100);
            tiles.tiles.tileset = 0;
            tiles.tiles.width = tiles.tiles.height = tilemapSide;
            for (int32_t c = 0; c < tilemapSide * tilemapSide; ++c) tiles.tiles.cells.push_back(c % 97);
        }
        const std::vector<uint8_t> bytes = w.Build();
        char folder[] = "/tmp/skarrow_bench_save_XXXXXX";
        const std::string dir = mkdtemp(folder);
        const std::string file = dir + "/data.win";
        FILE* out = fopen(file.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
        Runner_RegisterHooks();
        Runner_SetCompiledCode(txl::MakeDescriptor(kRows, static_cast<int32_t>(std::size(kRows))));
        ok = RunnerLoadGame(file.c_str()) && Runner_HeaderPass(Game_FileImage(), Game_FileSize()) &&
             LoadGameData() && PrepareGame() && Runner_GameStart(false) && CurrentRoom &&
             CurrentRoom->m_active.count == kInstances;
        unlink(file.c_str());
        rmdir(dir.c_str());
    }
    ~SavedGame() {
        Buffer_FreeAll();
        Tags_Free();
        Room_FreeAll();
        Runner_ClearPersistent();
        CollisionTrees_Reset();
        ObjectLists_Free();
        Object_FreeAll();
        GlobalObject_Forget();
        Game_FreeFileImage();
    }
    bool ok = false;
};

void BM_GameSaveBuffer(benchmark::State& state) {
    SavedGame game;
    if (!game.ok) return state.SkipWithError("the game did not start");
    const int32_t index = BufferManager_CreateBuffer(128 * 1024, BUFFER_GROW, 1);
    IBuffer* buffer = GetIBuffer(index);
    for (auto _ : state) {
        buffer->Seek(0, 0);
        if (!GameSave_ToBuffer(index)) state.SkipWithError("the save failed");
    }
    state.counters["bytes"] = static_cast<double>(buffer->usedSize);
}
BENCHMARK(BM_GameSaveBuffer)->Unit(benchmark::kMillisecond);

void BM_GameLoadBuffer(benchmark::State& state) {
    SavedGame game;
    if (!game.ok) return state.SkipWithError("the game did not start");
    const int32_t index = BufferManager_CreateBuffer(128 * 1024, BUFFER_GROW, 1);
    GameSave_ToBuffer(index);
    for (auto _ : state) {
        GameLoad_FromBuffer(index);
        if (!Game_RunPendingLoad()) state.SkipWithError("the load failed");
    }
    state.counters["bytes"] = static_cast<double>(GetIBuffer(index)->usedSize);
}
BENCHMARK(BM_GameLoadBuffer)->Unit(benchmark::kMillisecond);

void BM_RoomSave(benchmark::State& state) {
    SavedGame game(256);
    if (!game.ok) return state.SkipWithError("the game did not start");
    Buffer_Standard buffer(1 << 20, BUFFER_GROW, 1);
    for (auto _ : state) {
        buffer.Seek(0, 0);
        if (!CurrentRoom->Serialise(&buffer)) state.SkipWithError("the save failed");
    }
    state.counters["bytes"] = static_cast<double>(buffer.position);
}
BENCHMARK(BM_RoomSave)->Unit(benchmark::kMillisecond);

void BM_RoomLoad(benchmark::State& state) {
    SavedGame game(256);
    if (!game.ok) return state.SkipWithError("the game did not start");
    const int32_t index = BufferManager_CreateBuffer(1 << 20, BUFFER_GROW, 1);
    GameSave_ToBuffer(index);
    for (auto _ : state) {
        GameLoad_FromBuffer(index);
        if (!Game_RunPendingLoad()) state.SkipWithError("the load failed");
    }
    state.counters["bytes"] = static_cast<double>(GetIBuffer(index)->usedSize);
}
BENCHMARK(BM_RoomLoad)->Unit(benchmark::kMillisecond);

void BM_AssetHasTags(benchmark::State& state) {
    SavedGame game;
    if (!game.ok) return state.SkipWithError("the game did not start");
    for (int32_t sprite = 0; sprite < 1000; ++sprite) {
        const std::string own = "tag" + std::to_string(sprite);
        const char* texts[] = {"enemy", "flying", own.c_str()};
        Asset_AddTags(sprite, 1, texts, 3);
    }
    const BuiltinFunctionRecord* record = Function_Record(Function_Find("asset_has_tags"));
    RValue args[3];
    RValue_InitReal(&args[0], 500);
    args[1].kind = VALUE_ARRAY;
    args[1].flags = 0;
    args[1].pArray = Array_Create();
    if (g_ArrayCopyOnWrite) ++args[1].pArray->refCount;
    for (int32_t i = 0; i < 2; ++i) {
        RValue text;
        RValue_InitUndefined(&text);
        RValue_SetString(&text, i == 0 ? "enemy" : "tag500");
        Array_SetElementDirect(&args[1], &text, nullptr, i);
        RValue_Release(&text);
    }
    RValue_InitReal(&args[2], 1);
    RValue result;
    RValue_InitUndefined(&result);
    CurrentBuiltinScope scope(record);
    for (auto _ : state) {
        record->function(result, nullptr, nullptr, 3, args);
        if (result.val != 1.0) state.SkipWithError("the tags were not found");
    }
    RValue_Release(&result);
    RValue_Release(&args[1]);
}
BENCHMARK(BM_AssetHasTags)->Unit(benchmark::kNanosecond);

} // namespace
