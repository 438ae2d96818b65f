// The byte-code machine's pushes and stores: constants, variables by scope (self, local, global,
// built-in, argument, stack top, keyed) and their error texts.
#include "bytecode_fixture.h"

namespace bytecode_test {
namespace {

using bc::Asm;
using bc::I;
using bc::V;

using BytecodeVariablesTest = BytecodeTest;

TEST_F(BytecodeVariablesTest, Constants) {
    datafile::DataFileWriter w;
    const int32_t hello = w.StringIndex("hello");
    Asm a;
    a.PushI(-1).Conv(I, V).PopVar(bc::kSelf, "minus_one"); // push.i 0xFFFF
    a.PushD(2.5).PopVar(bc::kSelf, "dbl", bc::D);          // a double item stored as a number
    a.PushS(static_cast<uint32_t>(hello)).PopVar(bc::kSelf, "text", bc::S);
    // A float operand is 4 bytes: bf takes exactly it, the value below stays aligned to its place.
    a.PushNumber(5).PushF(1.0f).Branch("bf", "zero").PopVar(bc::kSelf, "below").Exit();
    a.Label("zero").PushNumber(1).PopVar(bc::kSelf, "float_was_zero");
    const int32_t row = a.AddTo(w, "gml_main");
    Asm refs;
    refs.Op32("break", I, 0, -11, (5u << 24) | 7).PopVar(bc::kSelf, "script_ref");
    refs.Op32("break", I, 0, -11, (14u << 24) | 100001).PopVar(bc::kSelf, "instance_ref");
    const int32_t refsRow = refs.AddTo(w, "gml_refs");
    Load(w);

    Run(row);
    EXPECT_EQ(Var("dbl").val, 2.5);
    EXPECT_EQ(Var("minus_one").val, -1);
    ASSERT_EQ(Var("text").kind, VALUE_STRING);
    EXPECT_STREQ(Var("text").pString->text, "hello");
    EXPECT_EQ(Var("below").val, 5);
    EXPECT_EQ(Var("float_was_zero").kind, VALUE_UNSET);

    Run(refsRow);
    EXPECT_EQ(Var("script_ref").kind, VALUE_REF);
    EXPECT_EQ(RValue_RefType(Var("script_ref")), 0x1000005);
    EXPECT_EQ(RValue_RefIndex(Var("script_ref")), 7);
    EXPECT_EQ(RValue_RefType(Var("instance_ref")), 0x4000001);
    EXPECT_EQ(RValue_RefIndex(Var("instance_ref")), 100001);
}

TEST_F(BytecodeVariablesTest, LocalsGlobalsAndBuiltins) {
    datafile::DataFileWriter w;
    Asm a;
    a.PushNumber(3).PopLocal("l").PushLocal("l").PopVar(bc::kSelf, "from_local");
    a.PushNumber(4).PopVar(bc::kGlobal, "g").PushGlobal("g").PopVar(bc::kSelf, "from_global");
    a.PushBuiltinId(BuiltinVariable_FindIndex("argument_count")).PopVar(bc::kSelf, "count");
    const int32_t row = a.AddTo(w, "gml_main", 1, 0);
    Load(w);

    Run(row, {Real(1), Real(2)});
    EXPECT_EQ(Var("from_local").val, 3);
    EXPECT_EQ(Var("from_global").val, 4);
    EXPECT_EQ(Var("count").val, 2);
}

TEST_F(BytecodeVariablesTest, StackTopAndKeyedTargets) {
    datafile::DataFileWriter w;
    Asm a;
    a.PushNumber(6).PushVar(bc::kSelf, "obj").PopVar(bc::kStackTop, "field"); // obj.field = 6
    a.PushVar(bc::kSelf, "obj").PushVar(bc::kStackTop, "field").PopVar(bc::kSelf, "read");
    a.PushNumber(9).PushVar(bc::kSelf, "key").PushVar(bc::kSelf, "obj").Op("popv", V, V, bc::kKeyed);
    a.PushVar(bc::kSelf, "key").PushVar(bc::kSelf, "obj").Op("pushv", V, 0, bc::kKeyed);
    a.PopVar(bc::kSelf, "keyed");
    const int32_t row = a.AddTo(w, "gml_main");
    Asm undefinedTarget;
    undefinedTarget.PushVar(bc::kSelf, "nothing").PushVar(bc::kStackTop, "field").PopVar(bc::kSelf, "r");
    const int32_t undefinedRow = undefinedTarget.AddTo(w, "gml_undefined");
    Load(w);

    BRObjectBase* obj = JS_NewObject();
    Self()->AddObjectByName("obj", obj, 0);
    Self()->AddStringByName("key", "slot", 0);
    Run(row);
    EXPECT_EQ(BRObjectBase_FindVarByName(obj, "field")->val, 6);
    EXPECT_EQ(Var("read").val, 6);
    EXPECT_EQ(BRObjectBase_FindVarByName(obj, "slot")->val, 9);
    EXPECT_EQ(Var("keyed").val, 9);

    RValue undefined = Undef();
    Self()->AddValueByName("nothing", &undefined, 0);
    try {
        Run(undefinedRow);
        ADD_FAILURE() << "an undefined target cannot be resolved";
    } catch (const BRTXLException& e) {
        EXPECT_NE(e.message().find(".field("), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("cannot be resolved."), std::string::npos) << e.message();
    }
    VM_SetBadRefsIgnore(true);
    Run(undefinedRow);
    EXPECT_EQ(Var("r").kind, VALUE_UNDEFINED);
}

// The errors of variable access, with their reporters' texts.
TEST_F(BytecodeVariablesTest, AccessErrors) {
    datafile::DataFileWriter w;
    Asm popAll, unsetLocal, builtinRange, popz;
    const int32_t popAllRow = popAll.PushNumber(1).PopVar(bc::kAll, "x").AddTo(w, "gml_pop_all");
    const int32_t unsetLocalRow =
        unsetLocal.PushLocal("nothing_yet").Popz(V).AddTo(w, "gml_unset_local", 1, 0);
    const int32_t builtinRangeRow = builtinRange.PushBuiltinId(9000).Popz(V).AddTo(w, "gml_builtin_range");
    const int32_t popzRow = popz.Call("bc_unset", 0).Popz(V).AddTo(w, "gml_popz");
    Load(w);

    EXPECT_EQ(ErrorOf(popAllRow), "Pop :: Execution Error - Variable references invalid object (-3).x");
    EXPECT_EQ(ErrorOf(unsetLocalRow), "local variable nothing_yet(" +
                                          std::to_string(Variable_FindId("nothing_yet")) +
                                          ") not set before reading it.");
    EXPECT_EQ(ErrorOf(builtinRangeRow), "DoPushBuiltin :: variable index is out of range 9000 max is " +
                                            std::to_string(BuiltinVariable_Count()));
    try {
        Run(popzRow);
        ADD_FAILURE() << "popz of an unset value raises";
    } catch (const BRTXLException& e) {
        EXPECT_EQ(e.message(), "DoPopNull : Could not find variable");
    }

    // Unsuppressed, the report ends the process with -1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_Headless = true;
            Console_SetOutputHook([](const char* text) { fputs(text, stderr); });
            Run(popAllRow);
        },
        testing::ExitedWithCode(255),
        "Pop :: Execution Error - Variable references invalid object \\(-3\\)\\.x");
}

} // namespace
} // namespace bytecode_test
