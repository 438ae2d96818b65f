// The debugger and a running byte-code game: the game-data packet's sections, the running and
// paused game states, instances by id, and the debugger's restart.
#include "bytecode_fixture.h"
#include "datafile/debug_side_file.h"
#include "debugger_fixture.h"
#include "game_fixture.h"
#include "runner/debugger/debug_buffer.h"
#include "runner/room_change.h"
#include "runtime/bytecode/vm_debug.h"
#include "runtime/debug_info.h"

namespace debugger_test {
namespace {

using bc::Asm;
using bc::V;

class DebuggerGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        g_CompiledMode = false;
        Function_Add("bc_sum", bytecode_test::F_Sum, -1, false);
        InternalFunctions_Register();
        Runner_RegisterVMServices();
        VM_Init();
        Debug_Reset();
        Debug_RegisterVMServices();
    }
    void TearDown() override {
        Debug_Reset();
        DebugInfo_Free();
        Script_Free();
        GameTest::TearDown();
        g_VMServices = VMServices{};
        g_VMHooks = VMHooks{};
        g_VMDebugServices = VMDebugServices{};
    }

    // obj_counter (Create and Step), scr_add, two instances in rm_start, one with creation code.
    datafile::DataFileWriter Game() {
        datafile::DataFileWriter w;
        w.Gen8().projectName = "DebuggerGame";
        w.Gen8().debugLogOff = 0;
        Asm add;
        add.PushNumber(1).PushNumber(2).Call("bc_sum", 2).Ret(V);
        addRow_ = add.AddTo(w, "txl_Script_scr_add");
        w.AddScript("scr_add");
        Asm create;
        create.PushNumber(0).PopVar(bc::kSelf, "steps").PushNumber(1).PopVar(bc::kGlobal, "started");
        createRow_ = create.AddTo(w, "gml_Object_obj_counter_Create_0");
        Asm step;
        step.PushNumber(1).PushVar(bc::kSelf, "steps").Call("bc_sum", 2).PopVar(bc::kSelf, "steps");
        stepRow_ = step.AddTo(w, "gml_Object_obj_counter_Step_0");
        Asm creation;
        creation.PushNumber(9).PopVar(bc::kSelf, "made");
        creationRow_ = creation.AddTo(w, "gml_RoomCC_rm_start_0");
        w.AddObject("obj_counter")
            .On(datafile::kEventCreate, 0, "gml_Object_obj_counter_Create_0")
            .On(datafile::kEventStep, 0, "gml_Object_obj_counter_Step_0");
        datafile::RoomDef& room = w.AddRoom("rm_start");
        room.Instance(32, 32, "obj_counter").id = 100001;
        datafile::RoomInstanceDef& made = room.Instance(64, 32, "obj_counter");
        made.id = 100002;
        made.creationCode = "gml_RoomCC_rm_start_0";
        return w;
    }

    int32_t addRow_ = -1, createRow_ = -1, stepRow_ = -1, creationRow_ = -1;
};

TEST_F(DebuggerGameTest, TheGameDataPacketHasItsSevenSections) {
    datafile::DebugSideFile side;
    side.AddInstance(100002, "rm_start creation of 100002");
    folder_.Write("data.brdebug", side.Build());
    Start(Game());

    Reader r = ReplyTo(Packet(2), 2);
    EXPECT_EQ(r.U32(), 0x5645525Fu);
    EXPECT_EQ(r.U32(), 22u);
    EXPECT_EQ(r.U32(), 0u);

    EXPECT_EQ(r.U32(), 0x434F4445u); // CODE
    const uint32_t entries = r.U32();
    EXPECT_EQ(static_cast<int32_t>(entries), Code_EntryCount());
    std::map<std::string, uint32_t> codeIndex;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t index = r.U32();
        codeIndex[r.String()] = index;
    }
    EXPECT_EQ(codeIndex["gml_Object_obj_counter_Step_0"], static_cast<uint32_t>(stepRow_));

    EXPECT_EQ(r.U32(), 0x4F424A5Fu); // OBJ_
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 0u); // index
    r.Skip(5 * 4);          // flags, sprite, mask, depth, parent
    EXPECT_EQ(r.String(), "obj_counter");
    std::vector<std::string> events;
    for (int type = 0; type < 15; ++type) {
        const uint32_t count = r.U32();
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t subtype = r.U32();
            const uint32_t index = r.U32();
            const uint64_t address = r.U64();
            events.push_back(std::to_string(type) + "/" + std::to_string(subtype) + " " +
                             std::to_string(index) + " " + r.String() +
                             (address ? " bytecode" : " compiled"));
        }
    }
    EXPECT_EQ(events, (std::vector<std::string>{
                          "0/0 " + std::to_string(createRow_) + " gml_Object_obj_counter_Create_0 bytecode",
                          "3/0 " + std::to_string(stepRow_) + " gml_Object_obj_counter_Step_0 bytecode"}));

    EXPECT_EQ(r.U32(), 0x53435254u); // SCRT
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(addRow_));
    const uint64_t block = r.U64();
    EXPECT_NE(block, 0u);
    EXPECT_EQ(r.U64(), block); // the first instruction: its start word is 0
    EXPECT_EQ(r.String(), "txl_Script_scr_add");

    EXPECT_EQ(r.U32(), 0x46554E43u); // FUNC
    const uint32_t builtins = r.U32();
    EXPECT_EQ(static_cast<int32_t>(builtins), Function_Count());
    EXPECT_EQ(r.String(), "bc_sum");
    for (uint32_t i = 1; i < builtins; ++i) r.String();
    const int32_t names = r.S32();
    std::vector<std::string> variables;
    for (int32_t i = 0; i < names; ++i) {
        EXPECT_EQ(r.S32(), 100000 + i);
        variables.push_back(r.String());
    }
    EXPECT_NE(std::find(variables.begin(), variables.end(), "steps"), variables.end());
    EXPECT_EQ(Debug_KnownVariableLimit(), 100000 + names);

    EXPECT_EQ(r.U32(), 0x43434F44u); // CCOD
    ASSERT_EQ(r.U32(), 1u);          // one room slot
    EXPECT_EQ(r.String(), "rm_start");
    EXPECT_EQ(r.U32(), DEBUG_NONE); // no room creation code
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(creationRow_));
    EXPECT_NE(r.U64(), 0u);
    EXPECT_EQ(r.String(), "rm_start creation of 100002");
    EXPECT_EQ(r.U32(), 100002u);

    EXPECT_EQ(r.U32(), 0x55494343u); // UICC
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0x544D4C4Eu); // TMLN
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.Left(), 0u);
}

TEST_F(DebuggerGameTest, RunningAndPausedGameStates) {
    Start(Game());
    Frames(2);
    Debug_AppendOutput("printed\n");

    // Running: globals, data-structure counts, instances.
    Reader running = ReplyTo(Packet(11).S32(1 | 8), 11);
    ASSERT_EQ(running.U32(), 1u);
    EXPECT_EQ(running.S32(), -1); // "started" is not known to the debugger yet
    EXPECT_EQ(running.String(), "started");
    EXPECT_EQ(running.Value(), "0:1");
    for (int i = 0; i < 6; ++i) running.U32(); // lists, stacks, maps, queues, priorities, grids
    ASSERT_EQ(running.U32(), 2u);
    EXPECT_EQ(running.U32(), 100001u);
    EXPECT_EQ(running.U32(), 0u);
    EXPECT_EQ(running.U32(), 100002u);
    EXPECT_EQ(running.U32(), 0u);
    EXPECT_EQ(running.Left(), 0u);

    // Paused outside byte code: no frame, then every part the flags ask for.
    Send(Packet(3));
    Debug_SetPendingError("the report");
    Reader paused = ReplyTo(Packet(11).S32(1 | 2 | 4 | 8 | 16 | 32 | 64), 11);
    EXPECT_EQ(paused.U64(), 0xFFFFFFFFFFFFFFFFull);
    ASSERT_EQ(paused.U32(), 1u);
    paused.S32();
    paused.String();
    paused.Value();
    EXPECT_EQ(paused.String(), "printed\n");
    for (int i = 0; i < 6; ++i) paused.U32();
    ASSERT_EQ(paused.U32(), 2u);
    paused.Skip(16);
    ASSERT_EQ(paused.U32(), 40u); // the render state
    paused.Skip(37 * 4);
    EXPECT_EQ(paused.U32(), 0xFFFFFFu);
    EXPECT_EQ(paused.U32(), 255u);
    EXPECT_EQ(paused.U32(), 0u);
    EXPECT_EQ(paused.U32(), 0u); // texture pages
    EXPECT_EQ(paused.U32(), 0u); // surfaces
    EXPECT_EQ(paused.String(), "the report");
    EXPECT_EQ(paused.Left(), 0u);
    EXPECT_EQ(Debug_OutputText(), "");

    // With no flags, the parts that are asked for only: globals 0, instance list 0, state 0.
    Reader bare = ReplyTo(Packet(11).S32(0), 11);
    EXPECT_EQ(bare.U64(), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(bare.U32(), 0u);
    EXPECT_EQ(bare.String(), "");
    bare.Skip(6 * 4);
    EXPECT_EQ(bare.U32(), 0u);
    EXPECT_EQ(bare.U32(), 0u);
    EXPECT_EQ(bare.U32(), 0u);
    EXPECT_EQ(bare.U32(), 0u);
    EXPECT_EQ(bare.String(), "");

    // The paused frame skips the step and draw.
    Frames(2);
    EXPECT_EQ(BRObjectBase_FindVarByName(Instance_FindById(100001), "steps")->val, 2);
    Send(Packet(4));
    Frames(1);
    EXPECT_EQ(BRObjectBase_FindVarByName(Instance_FindById(100001), "steps")->val, 3);
}

TEST_F(DebuggerGameTest, InstancesById) {
    Start(Game());
    Frames(1);
    Reader r = ReplyTo(Packet(7).U32(3).U32(100002).S32(-5).U32(100099), 7);
    ASSERT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), 100002u);
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 100002u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.F32(), 64);
    EXPECT_EQ(r.F32(), 32);
    // Skip to the variables: groups 2 to 12.
    r.Skip(9 * 4 + 9 * 4 + 12 * 4 + 7 * 4 + 7 * 4 + 4 * 4 + 4 * 4 + 18 * 4 + 5 * 4);
    r.Value();
    r.Value();
    r.Skip(8);
    std::map<std::string, std::string> variables;
    const uint32_t count = r.U32();
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(r.S32(), -1);
        const std::string name = r.String();
        variables[name] = r.Value();
    }
    EXPECT_EQ(variables["made"], "0:9");
    EXPECT_EQ(variables["steps"], "0:1");
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(-5));
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 100099u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.Left(), 0u);
}

// The debugger's restart suspends the break words until the restarted game runs.
TEST_F(DebuggerGameTest, TheRestartWritesTheBreakWordsAgainAfterwards) {
    Start(Game());
    Debug_SetServer(new ScriptedServer());
    Debug_SetConnected(true);
    CCode step(stepRow_, 0);
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(step.m_code->m_code));
    const uint32_t original = *step.m_code->m_code;
    Send(Packet(9).S32(1).U64(address).U32(1).U32(0));
    Debug_SetBreakpoints();
    EXPECT_EQ(*step.m_code->m_code, VM_BREAK_WORD);
    Send(Packet(14));
    EXPECT_EQ(*step.m_code->m_code, original);
    EXPECT_TRUE(VM_BreakpointsSuspended());
    Debug_Poll(); // suspended: the poll leaves the words out
    EXPECT_EQ(*step.m_code->m_code, original);
    EXPECT_EQ(g_RoomChangeCode, ROOM_CHANGE_RESTART_GAME);
    Runner_CheckRoomChange(); // the restart is carried out
    EXPECT_FALSE(Debug_RestartRequested());
    EXPECT_FALSE(VM_BreakpointsSuspended());
    EXPECT_EQ(*step.m_code->m_code, VM_BREAK_WORD);
    Debug_ClearBreakpoints();
}

} // namespace
} // namespace debugger_test
