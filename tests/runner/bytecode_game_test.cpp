// A game whose events and scripts are byte code only, written with the data-file writer and run
// in-process: the machine runs its Create and Step events and the scripts they call.
#include "bytecode_fixture.h"
#include "datafile/bytecode_assembler.h"
#include "game_fixture.h"
#include "runtime/method.h"
#include "world/instance_map.h"

namespace bytecode_test {
namespace {

using bc::Asm;
using bc::V;

class BytecodeGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        g_CompiledMode = false;
        Function_Add("bc_sum", F_Sum, -1, false);
        Function_Add("method", F_Method, 2, true);
        InternalFunctions_Register();
        Runner_RegisterVMServices();
        VM_Init();
    }
    void TearDown() override {
        Script_Free();
        GameTest::TearDown();
        g_VMServices = VMServices{};
        g_VMHooks = VMHooks{};
    }
};

TEST_F(BytecodeGameTest, EventsAndScriptsRunAsByteCode) {
    const int32_t argument0 = BuiltinVariable_InstanceCount + 2;
    datafile::DataFileWriter w;
    w.Gen8().projectName = "BytecodeGame";
    Asm add;
    add.PushVarId(bc::kArgument, argument0 + 1).PushVarId(bc::kArgument, argument0).Call("bc_sum", 2).Ret(V);
    add.AddTo(w, "txl_Script_scr_add", 0, 2);
    w.AddScript("scr_add");
    Asm create;
    create.PushNumber(2).PushNumber(40).Call("txl_Script_scr_add", 2).PopVar(bc::kSelf, "hp");
    create.PushNumber(0).PopVar(bc::kSelf, "steps");
    create.PushNumber(1).PopVar(bc::kGlobal, "started");
    create.AddTo(w, "gml_Object_obj_counter_Create_0");
    Asm step;
    step.PushNumber(1).PushVar(bc::kSelf, "steps").Call("bc_sum", 2).PopVar(bc::kSelf, "steps");
    step.AddTo(w, "gml_Object_obj_counter_Step_0");
    w.AddObject("obj_counter")
        .On(datafile::kEventCreate, 0, "gml_Object_obj_counter_Create_0")
        .On(datafile::kEventStep, 0, "gml_Object_obj_counter_Step_0");
    w.AddRoom("rm_start").Instance(32, 32, "obj_counter");

    Start(w);
    Frames(3);
    CInstance* instance = Instance_FindById(100001);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(BRObjectBase_FindVarByName(instance, "hp")->val, 42);
    EXPECT_EQ(BRObjectBase_FindVarByName(instance, "steps")->val, 3);
    EXPECT_EQ(BRObjectBase_FindVarByName(g_pGlobal, "started")->val, 1);

    // A script run from native code gives its result.
    ScopedRValue result;
    RValue args[2] = {Real(5), Real(6)};
    ASSERT_TRUE(Script_Perform(100000, instance, instance, 2, result, args));
    EXPECT_EQ(result.val, 11);
}

} // namespace
} // namespace bytecode_test
