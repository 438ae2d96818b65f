// The byte-code machine's executions and calls: arguments of an execution, in-place script calls
// with their padding, results and returns, long argument lists, deep recursion with stack growth,
// built-in calls by number and callv.
#include "base/profiler_hook.h"
#include "bytecode_fixture.h"

namespace bytecode_test {
namespace {

using bc::Asm;
using bc::I;
using bc::V;

// Ids of the argument variables: `argument` is the boundary + 1, argument0 .. argument15 follow.
int32_t ArgumentId(int32_t n) {
    return BuiltinVariable_InstanceCount + 2 + n;
}
int32_t ArgumentCountId() {
    return BuiltinVariable_FindIndex("argument_count");
}

bool IsUndefined(const RValue& v) {
    return (v.kind & KIND_MASK) == VALUE_UNDEFINED;
}

using BytecodeCallsTest = BytecodeTest;

TEST_F(BytecodeCallsTest, ArgumentVariablesAreWhereTheMachineReadsThem) {
    ASSERT_EQ(BuiltinVariable_FindIndex("argument"), BuiltinVariable_InstanceCount + 1);
    ASSERT_EQ(BuiltinVariable_FindIndex("argument0"), ArgumentId(0));
    ASSERT_EQ(BuiltinVariable_FindIndex("argument15"), ArgumentId(15));
}

// A function declaring 3 arguments run with 1: the others are undefined and argument_count is 3;
// argument3 of a function run with two (none declared) is undefined.
TEST_F(BytecodeCallsTest, ExecutionPadsArgumentsToTheDeclaredCount) {
    datafile::DataFileWriter w;
    Asm three;
    three.PushVarId(bc::kArgument, ArgumentId(0)).PopVar(bc::kSelf, "a0");
    three.PushVarId(bc::kArgument, ArgumentId(1)).PopVar(bc::kSelf, "a1");
    three.PushVarId(bc::kArgument, ArgumentId(2)).PopVar(bc::kSelf, "a2");
    three.PushVarId(bc::kBuiltin, ArgumentCountId()).PopVar(bc::kSelf, "count");
    const int32_t threeRow = three.AddTo(w, "gml_three", 0, 3);
    Asm two;
    two.PushVarId(bc::kArgument, ArgumentId(3)).PopVar(bc::kSelf, "a3");
    two.PushVarId(bc::kBuiltin, ArgumentCountId()).PopVar(bc::kSelf, "count2");
    const int32_t twoRow = two.AddTo(w, "gml_two");
    Load(w);

    Run(threeRow, {Real(5)});
    EXPECT_EQ(Var("a0").val, 5);
    EXPECT_TRUE(IsUndefined(Var("a1")));
    EXPECT_TRUE(IsUndefined(Var("a2")));
    EXPECT_EQ(Var("count").val, 3);

    Run(twoRow, {Real(1), Real(2)});
    EXPECT_TRUE(IsUndefined(Var("a3")));
    EXPECT_EQ(Var("count2").val, 2);
}

// A script declaring 4 arguments called in place with 2: the given values keep their order, the
// two after them are undefined; the caller's self runs the callee.
TEST_F(BytecodeCallsTest, InPlaceCallPadsAfterTheGivenArguments) {
    datafile::DataFileWriter w;
    Asm callee;
    const char* const names[] = {"p0", "p1", "p2", "p3"};
    for (int i = 0; i < 4; ++i) callee.PushVarId(bc::kArgument, ArgumentId(i)).PopVar(bc::kSelf, names[i]);
    callee.AddTo(w, "txl_Script_scr_four", 0, 4);
    w.AddScript("scr_four");
    Asm caller;
    caller.PushNumber(20).PushNumber(10).Call("txl_Script_scr_four", 2).Popz(V);
    const int32_t row = caller.AddTo(w, "gml_caller");
    Load(w);

    Run(row);
    EXPECT_EQ(Var("p0").val, 10);
    EXPECT_EQ(Var("p1").val, 20);
    EXPECT_TRUE(IsUndefined(Var("p2")));
    EXPECT_TRUE(IsUndefined(Var("p3")));
}

// Arguments pushed above a 4-byte item (a loop counter) lie 4-aligned: the call moves them to an
// aligned place and the result still lands where the caller expects it, above the item.
TEST_F(BytecodeCallsTest, MisalignedArgumentsAreMovedAndPutBack) {
    datafile::DataFileWriter w;
    Asm callee;
    callee.PushVarId(bc::kArgument, ArgumentId(1)).PopVar(bc::kSelf, "second");
    callee.PushVarId(bc::kArgument, ArgumentId(0)).Ret(V);
    callee.AddTo(w, "txl_Script_scr_first", 0, 2);
    w.AddScript("scr_first");
    Asm caller;
    caller.PushI(7); // 4 bytes under the arguments
    caller.PushNumber(20).PushNumber(10).Call("txl_Script_scr_first", 2).PopVar(bc::kSelf, "result");
    caller.PushNumber(30).PushNumber(40).CallNumber(0, 2).PopVar(bc::kSelf, "sum"); // a built-in too
    caller.Conv(I, V).PopVar(bc::kSelf, "counter");
    const int32_t row = caller.AddTo(w, "gml_caller");
    Load(w);
    Run(row);
    EXPECT_EQ(Var("result").val, 10);
    EXPECT_EQ(Var("second").val, 20);
    EXPECT_EQ(Var("sum").val, 70);
    EXPECT_EQ(Var("counter").val, 7);
}

// Off the end gives the number 0, exit undefined, ret of a value that value and ret of an int32
// its 4 bytes in the result's slot; the outermost function's value reaches the result only when it left one.
TEST_F(BytecodeCallsTest, ResultsOfCalledScripts) {
    datafile::DataFileWriter w;
    Asm end, exit, ret, retInt;
    end.PushI(1).Popz(I).AddTo(w, "txl_Script_scr_end");
    exit.PushNumber(3).Exit().AddTo(w, "txl_Script_scr_exit");
    ret.PushNumber(7).Ret(V).AddTo(w, "txl_Script_scr_ret");
    retInt.PushI(9).Ret(I).AddTo(w, "txl_Script_scr_reti");
    for (const char* name : {"scr_end", "scr_exit", "scr_ret", "scr_reti"}) w.AddScript(name);
    Asm caller;
    caller.PushNumber(55); // below the calls: must stay in place
    caller.Call("txl_Script_scr_end", 0).PopVar(bc::kSelf, "r_end");
    caller.Call("txl_Script_scr_exit", 0).PopVar(bc::kSelf, "r_exit");
    caller.Call("txl_Script_scr_ret", 0).PopVar(bc::kSelf, "r_ret");
    // A ret of an int32 hands back its 4 bytes at the start of the 16-byte result slot.
    caller.Call("txl_Script_scr_reti", 0).Conv(I, V).PopVar(bc::kSelf, "r_int").Popz(I).Popz(I).Popz(I);
    caller.PopVar(bc::kSelf, "below");
    const int32_t row = caller.AddTo(w, "gml_caller");
    Asm leaves, leavesNothing;
    const int32_t leavesRow = leaves.PushNumber(42).Ret(V).AddTo(w, "gml_leaves");
    const int32_t nothingRow = leavesNothing.PushI(1).Popz(I).AddTo(w, "gml_nothing");
    Load(w);

    Run(row);
    EXPECT_EQ(Var("r_end").kind, VALUE_REAL);
    EXPECT_EQ(Var("r_end").val, 0);
    EXPECT_TRUE(IsUndefined(Var("r_exit")));
    EXPECT_EQ(Var("r_ret").val, 7);
    EXPECT_EQ(Var("r_int").val, 9);
    EXPECT_EQ(Var("below").val, 55);

    EXPECT_EQ(Run(leavesRow).val, 42);
    EXPECT_EQ(Run(nothingRow).kind, VALUE_UNSET);
}

// Argument 0 of 1984 arguments would lie less than 1024 bytes above the base: the execution starts
// in a larger block; 1983 still fit. The caller's arguments are untouched either way.
TEST_F(BytecodeCallsTest, LongArgumentListsStartInALargerBlock) {
    datafile::DataFileWriter w;
    Asm probe;
    const int32_t row = probe.Call("bc_probe", 0).Popz(V).AddTo(w, "gml_probe");
    Load(w);

    for (int32_t n : {1983, 1984}) {
        SCOPED_TRACE(n);
        std::vector<RValue> args;
        for (int32_t i = 0; i < n; ++i) args.push_back(Real(i));
        const std::vector<RValue> before = args;
        CCode code(row, 0);
        VM_Execute(&code, Self(), Self(), nullptr, nullptr, n, args.data());
        EXPECT_EQ(g_Probe.argumentCount, n);
        EXPECT_EQ(g_Probe.lastArgument, n - 1);
        // The first instruction grew the stack once (the record lies within 1024 bytes of the base).
        const int32_t startSize = g_Probe.stackSize - VM_STACK_GROWTH;
        if (n == 1983)
            EXPECT_EQ(startSize, VM_STACK_BLOCK_SIZE);
        else
            EXPECT_GT(startSize, VM_STACK_BLOCK_SIZE);
        EXPECT_EQ(memcmp(before.data(), args.data(), sizeof(RValue) * args.size()), 0);
        EXPECT_EQ(g_CurrentArguments, nullptr);
    }
}

// A recursion deep enough to grow the stack many times reads the same argument and local after
// each call, and a try hook opened before the growth takes the value thrown at the bottom with the
// stack of the try (the value pushed before it is still below).
TEST_F(BytecodeCallsTest, DeepRecursionGrowsTheStackAndKeepsItsPositions) {
    datafile::DataFileWriter w;
    Asm recurse;
    recurse.PushVarId(bc::kArgument, ArgumentId(0)).PopLocal("depth");
    recurse.PushVarId(bc::kArgument, ArgumentId(0)).Call("bc_dec", 1);  // the callee's argument
    recurse.PushVarId(bc::kArgument, ArgumentId(0)).Call("bc_next", 1); // the callee, on top
    recurse.CallNumber(499999, 2).Popz(V);
    recurse.PushLocal("depth").PushVarId(bc::kArgument, ArgumentId(0)).Call("bc_check", 2).Popz(V);
    recurse.AddTo(w, "txl_Script_scr_recurse", 1, 1);
    Asm stop, thrower;
    stop.Call("bc_probe", 0).Popz(V).AddTo(w, "txl_Script_scr_stop");
    thrower.Call("bc_probe", 0).Popz(V).PushNumber(99).Call("@@throw@@", 1).Popz(V);
    thrower.AddTo(w, "txl_Script_scr_throw");
    const int32_t recurseIndex = w.AddScript("scr_recurse");
    const int32_t stopIndex = w.AddScript("scr_stop");
    const int32_t throwIndex = w.AddScript("scr_throw");
    constexpr int16_t kDepth = 2000;

    Asm plain;
    const int32_t plainRow =
        plain.PushNumber(kDepth).Call("txl_Script_scr_recurse", 1).Popz(V).AddTo(w, "gml_plain");
    Asm guarded;
    guarded.PushNumber(77);                                                       // below the try
    guarded.PushNumber(-1).PushOffsetOf("catch").Call("@@try_hook@@", 2).Popz(V); // catch, no finally
    guarded.PushNumber(kDepth).Call("txl_Script_scr_recurse", 1).Popz(V);
    guarded.PushNumber(1).PopVar(bc::kSelf, "not_reached").Exit();
    guarded.Label("catch").PopVar(bc::kSelf, "caught").PopVar(bc::kSelf, "sentinel");
    guarded.Call("@@try_unhook@@", 0).Popz(V).Call("@@finish_catch@@", 0).Popz(V);
    const int32_t guardedRow = guarded.AddTo(w, "gml_guarded");
    Load(w);
    g_RecurseScript = ScriptId(recurseIndex);

    g_StopScript = ScriptId(stopIndex);
    Run(plainRow);
    EXPECT_EQ(g_Probe.calls, 1);
    EXPECT_EQ(g_Probe.callDepth, kDepth + 2); // the recursions 2000 .. 0, then the stop
    EXPECT_GT(g_Probe.stackSize, 4 * VM_STACK_BLOCK_SIZE);
    EXPECT_EQ(g_Mismatches, 0);

    g_StopScript = ScriptId(throwIndex);
    Run(guardedRow);
    EXPECT_EQ(g_Probe.calls, 2);
    EXPECT_EQ(Var("caught").val, 99);
    EXPECT_EQ(Var("sentinel").val, 77);
    EXPECT_EQ(Var("not_reached").kind, VALUE_UNSET);
    EXPECT_FALSE(g_VMThrowPending);
    EXPECT_EQ(VM_CurrentFrame(), nullptr);
}

// call of built-in 0 with three arguments leaves one 16-byte result where the three lay.
TEST_F(BytecodeCallsTest, BuiltinCallLeavesOneResult) {
    ASSERT_EQ(Function_Find("bc_sum"), 0);
    datafile::DataFileWriter w;
    Asm a;
    a.PushNumber(5).PushNumber(3).PushNumber(2).PushNumber(1).CallNumber(0, 3);
    a.PopVar(bc::kSelf, "sum").PopVar(bc::kSelf, "below");
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);
    Run(row);
    EXPECT_EQ(Var("sum").val, 6);
    EXPECT_EQ(Var("below").val, 5);
}

// While the profiler measures a frame, an entry run through Code_Execute opens a code section and
// each built-in it calls a built-in section inside it.
TEST_F(BytecodeCallsTest, ProfilerSectionsOfEntriesAndBuiltins) {
    datafile::DataFileWriter w;
    Asm a;
    a.PushNumber(2).PushNumber(1).CallNumber(0, 2).PopVar(bc::kSelf, "sum");
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);
    static std::vector<std::string> sections;
    sections.clear();
    const ProfilerHooks saved = g_ProfilerHooks;
    g_ProfilerHooks.beginSection = [](uint32_t kind, uint32_t id) {
        sections.push_back(std::to_string(kind) + ":" + std::to_string(id));
    };
    g_ProfilerHooks.endSection = [] { sections.push_back("end"); };
    g_ProfilerActive = true;
    CCode code(row, 0);
    RValue result;
    RValue_InitUnset(&result);
    Code_Execute(Self(), Self(), &code, result, 0);
    g_ProfilerActive = false;
    g_ProfilerHooks = saved;
    EXPECT_EQ(sections, (std::vector<std::string>{"1:" + std::to_string(row), "0:0", "end", "end"}));
    EXPECT_EQ(Var("sum").val, 3);
}

// The crash report names the entry the machine is running; nothing runs once the execution ended.
std::string g_RunningName;
void F_RunningName(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    const char* name = g_VMHooks.runningCodeName ? g_VMHooks.runningCodeName() : nullptr;
    g_RunningName = name ? name : "<none>";
    RValue_InitUndefined(&result);
}

TEST_F(BytecodeCallsTest, TheRunningEntryIsNamed) {
    Function_Add("bc_running_name", F_RunningName, 0, false);
    datafile::DataFileWriter w;
    Asm a;
    a.CallNumber(Function_Find("bc_running_name"), 0).Popz();
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);
    g_RunningName.clear();
    Run(row);
    EXPECT_EQ(g_RunningName, "gml_main");
    ASSERT_NE(g_VMHooks.runningCodeName, nullptr);
    EXPECT_EQ(g_VMHooks.runningCodeName(), nullptr);
}

// callv: a function number as a method value runs the script in place on the self value, the
// frame takes its own self back afterwards; a method's "length" pads the arguments; a native
// method gets the arguments as built-ins do; anything else is not callable.
TEST_F(BytecodeCallsTest, CallvRunsMethodValues) {
    datafile::DataFileWriter w;
    Asm tag, count;
    tag.PushVarId(bc::kArgument, ArgumentId(0)).PopVar(bc::kSelf, "tag").PushNumber(8).Ret(V);
    tag.AddTo(w, "txl_Script_scr_tag", 1, 1);
    count.PushVarId(bc::kBuiltin, ArgumentCountId()).PopVar(bc::kSelf, "count");
    count.PushNumber(2).PopLocal("l");
    count.AddTo(w, "txl_Script_scr_count", 1, 0);
    const int32_t tagIndex = w.AddScript("scr_tag");
    const int32_t countIndex = w.AddScript("scr_count");

    Asm byNumber;
    byNumber.PushNumber(4).PushVar(bc::kSelf, "target").PushInt32(ScriptId(tagIndex)).Conv(I, V).CallV(1);
    byNumber.PopVar(bc::kSelf, "result").PushNumber(1).PopVar(bc::kSelf, "after");
    const int32_t byNumberRow = byNumber.AddTo(w, "gml_by_number");
    Asm padded;
    padded.PushNumber(1).PushVar(bc::kSelf, "target").PushVar(bc::kSelf, "m").CallV(1).Popz(V);
    const int32_t paddedRow = padded.AddTo(w, "gml_padded");
    Asm native;
    native.PushNumber(3).PushNumber(2).PushNumber(0).PushNumber(0).CallV(2).PopVar(bc::kSelf, "sum");
    const int32_t nativeRow = native.AddTo(w, "gml_native");
    Asm invalid;
    invalid.PushNumber(0).PushVar(bc::kSelf, "text").CallV(0);
    const int32_t invalidRow = invalid.AddTo(w, "gml_invalid");
    Load(w);

    BRObjectBase* target = JS_NewObject();
    Self()->AddObjectByName("target", target, 0);
    Run(byNumberRow);
    EXPECT_EQ(BRObjectBase_FindVarByName(target, "tag")->val, 4);
    EXPECT_EQ(Var("result").val, 8);
    EXPECT_EQ(Var("tag").kind, VALUE_UNSET);
    EXPECT_EQ(Var("after").val, 1);

    ScopedRValue method;
    RValue methodArgs[2] = {Undef(), Real(ScriptId(countIndex))};
    F_Method(method, nullptr, nullptr, 2, methodArgs);
    ASSERT_NE(RValue_AsMethod(&method), nullptr);
    method.pObj->AddRealByName("length", 3, 0);
    Self()->AddValueByName("m", &method, 0);
    Run(paddedRow);
    EXPECT_EQ(BRObjectBase_FindVarByName(target, "count")->val, 3);

    Run(nativeRow);
    EXPECT_EQ(Var("sum").val, 5);

    Self()->AddStringByName("text", "not a function", 0);
    try {
        Run(invalidRow);
        ADD_FAILURE() << "a string is not callable";
    } catch (const BRTXLException& e) {
        EXPECT_EQ(e.message(), "Invalid callv target #2");
    }
    VM_SetBadRefsIgnore(true);
    Run(invalidRow); // the callable is dropped without a report
}

} // namespace
} // namespace bytecode_test
