// The remote debugger's heaviest replies over a room of 1,000 instances (three variables each, and
// a few globals): the game state of command 11 with every flag, running and paused, and command 7
// asking for every instance record; the reply's size is the "bytes" counter. And the byte-code
// listing in lines per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "bench_game.h"
#include "datafile/bytecode_assembler.h"
#include "datafile/datafile_writer.h"
#include "runner/debugger/debug_link.h"
#include "runner/debugger/debug_packets.h"
#include "runner/debugger/debug_server.h"
#include "runner/host_state.h"
#include "runner/load_game.h"
#include "runner/room_change.h"
#include "runtime/builtin_variables.h"
#include "runtime/bytecode/listing.h"
#include "runtime/functions/compiled_binding.h"
#include "runtime/global_object.h"
#include "runtime/txl/txl.h"
#include "world/collision_lists.h"
#include "world/event/event_object_lists.h"
#include "world/instance.h"
#include "world/object_type.h"
#include "world/persistent_instances.h"
#include "world/room.h"
#include "world/room_table.h"
#include "world/variable_builtin.h"

namespace {

constexpr int kInstances = 1000;

TXL_VAR(hp);
TXL_VAR(name);
TXL_VAR(target);
TXL_GLOBAL(level);
TXL_GLOBAL(title);

TXL_EVENT(obj_bench, Create_0) {
    TXL_ENTER_EVENT(obj_bench, Create_0);
    c.Self(v_hp) = 100;
    c.Self(v_name) = "goblin";
    c.Self(v_target) = -4;
    txl::Global(g_level) = 3;
    txl::Global(g_title) = "bench";
}

const CompiledFunctionEntry kRows[] = {TXL_ROW(txl_Object_obj_bench_Create_0)};

bool StartGame() {
    datafile::DataFileWriter w;
    w.SetCompiledFunctions(datafile::CompiledNamesOfRows(kRows, std::size(kRows)));
    w.Gen8().debugLogOff = 0;
    w.AddObject("obj_bench").On(datafile::kEventCreate, 0, "txl_Object_obj_bench_Create_0");
    datafile::RoomDef& room = w.AddRoom("rm");
    for (int i = 0; i < kInstances; ++i) room.Instance(i % 100 * 8, i / 100 * 8, "obj_bench");
    return StartWrittenGame(w, kRows, std::size(kRows)) && CurrentRoom &&
           CurrentRoom->m_active.count == kInstances;
}

void EndGame() {
    Room_FreeAll();
    Runner_ClearPersistent();
    CollisionTrees_Reset();
    ObjectLists_Free();
    Object_FreeAll();
    GlobalObject_Forget();
    Game_FreeFileImage();
}

// Counts what the replies hold.
class CountingSocket : public DebugSocket {
public:
    void Send(const uint8_t*, uint32_t length) override { bytes = length; }
    uint32_t bytes = 0;
};

std::vector<uint8_t> Request(int32_t command, const std::vector<uint32_t>& words) {
    std::vector<uint32_t> all = {0xBE11C0DEu, 44, 0, static_cast<uint32_t>(command)};
    all.insert(all.end(), words.begin(), words.end());
    const auto* p = reinterpret_cast<const uint8_t*>(all.data());
    return std::vector<uint8_t>(p, p + all.size() * 4);
}

void Reply(benchmark::State& state, const std::vector<uint8_t>& request) {
    MemoryManager_Init();
    QuietConsoles();
    Variable_Global_Init();
    Variable_BuiltIn_Init();
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        EndGame();
        return;
    }
    CountingSocket socket;
    for (auto _ : state) ProcessDebugPacket(&socket, request.data(), static_cast<uint32_t>(request.size()));
    state.counters["bytes"] = socket.bytes;
    g_DebuggerPause = false;
    EndGame();
}

void BM_GameStateRunning(benchmark::State& state) {
    g_DebuggerPause = false;
    Reply(state, Request(11, {0x7F}));
}
BENCHMARK(BM_GameStateRunning)->Unit(benchmark::kMicrosecond);

void BM_GameStatePaused(benchmark::State& state) {
    g_DebuggerPause = true;
    Reply(state, Request(11, {0x7F}));
}
BENCHMARK(BM_GameStatePaused)->Unit(benchmark::kMicrosecond);

void BM_EveryInstanceRecord(benchmark::State& state) {
    std::vector<uint32_t> ids = {kInstances};
    for (int i = 0; i < kInstances; ++i) ids.push_back(100001 + static_cast<uint32_t>(i));
    Reply(state, Request(7, ids));
}
BENCHMARK(BM_EveryInstanceRecord)->Unit(benchmark::kMicrosecond);

// A listing of a block of the common instructions, formatted line by line.
void BM_ListingLines(benchmark::State& state) {
    MemoryManager_Init();
    QuietConsoles();
    datafile::bc::Asm a;
    for (int i = 0; i < 200; ++i) {
        a.PushI(static_cast<int16_t>(i)).Conv(datafile::bc::I, datafile::bc::V);
        a.PushVarId(datafile::bc::kSelf, 100000 + i).Op("add", datafile::bc::V, datafile::bc::V);
        a.PopVarId(datafile::bc::kSelf, 100000 + i).PushD(0.25).Popz(datafile::bc::D);
        a.Label("l" + std::to_string(i)).Branch("bt", "l" + std::to_string(i));
    }
    const std::vector<uint8_t> code = a.Finish();
    const auto length = static_cast<int32_t>(code.size());
    std::string line;
    int64_t lines = 0;
    for (auto _ : state) {
        for (int32_t at = 0; at < length; ++lines)
            at = Bytecode_FormatInstruction(code.data(), length, at, &line);
        benchmark::DoNotOptimize(line.data());
    }
    state.SetItemsProcessed(lines);
}
BENCHMARK(BM_ListingLines)->Unit(benchmark::kMicrosecond);

} // namespace
