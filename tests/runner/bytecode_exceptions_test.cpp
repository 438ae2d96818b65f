// Script exceptions through the byte-code machine: a built-in's exception caught by a byte-code
// try, one leaving the machine, one crossing a nested execution; what an execution that an
// exception leaves gives back; and the native stack guard of runaway native recursion.
#include <sys/wait.h>
#include <unistd.h>

#include "base/memory_bucket.h"
#include "bytecode_fixture.h"
#include "runner/options.h"
#include "runtime/calls.h"
#include "runtime/object_table.h"

namespace bytecode_test {
namespace {

using bc::Asm;
using bc::V;

// Live "Locals" objects of the object table, told by their class name's address (other objects'
// names may point into data files of earlier tests).
int32_t LiveLocals() {
    BRObjectBase* probe = Locals_Create(1);
    const char* className = probe->m_className;
    BRObjectBase_Release(probe, true);
    int32_t n = 0;
    for (int32_t i = 0; i < g_ObjectSlotTable.capacity; ++i) {
        BRObjectBase* o = g_ObjectSlotTable.slots[i];
        if (o && o->m_className == className) ++n;
    }
    return n;
}

// Opens a try whose catch stores the caught value into self.caught, the value below the try into
// self.sentinel, and ends the try.
void GuardedCall(Asm& a, const std::string& function) {
    a.PushNumber(77).PushNumber(-1).PushOffsetOf("catch").Call("@@try_hook@@", 2).Popz(V);
    a.Call(function, 0).Popz(V);
    a.PushNumber(1).PopVar(bc::kSelf, "not_reached").Exit();
    a.Label("catch").PopVar(bc::kSelf, "caught").PopVar(bc::kSelf, "sentinel");
    a.Call("@@try_unhook@@", 0).Popz(V).Call("@@finish_catch@@", 0).Popz(V);
}

std::string MessageOf(const RValue& value) {
    if ((value.kind & KIND_MASK) != VALUE_OBJECT) return "(not a struct)";
    RValue* message = BRObjectBase_FindVarByName(value.pObj, "message");
    return message && message->kind == VALUE_STRING ? message->pString->text : "(no message)";
}

using BytecodeExceptionsTest = BytecodeTest;

TEST_F(BytecodeExceptionsTest, BuiltinExceptionResumesAtTheCatch) {
    datafile::DataFileWriter w;
    Asm a;
    GuardedCall(a, "bc_fail");
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);
    Run(row);
    const RValue caught = Var("caught");
    EXPECT_TRUE(BRTXLException_IsException(&caught)) << "the exception's value";
    EXPECT_EQ(MessageOf(Var("caught")), "bc_fail failed");
    EXPECT_EQ(Var("sentinel").val, 77);
    EXPECT_EQ(Var("not_reached").kind, VALUE_UNSET);
    EXPECT_EQ(VM_CurrentFrame(), nullptr);
}

// The caught value on the stack holds a reference of its own: storing it and throwing again
// leaves every holder of a thrown string valid.
TEST_F(BytecodeExceptionsTest, ThrownStringsKeepTheirReferences) {
    datafile::DataFileWriter w;
    Asm a;
    a.PushNumber(-1).PushOffsetOf("catch").Call("@@try_hook@@", 2).Popz(V);
    a.PushVar(bc::kSelf, "text").Call("@@throw@@", 1).Popz(V).Exit();
    a.Label("catch").PopVar(bc::kSelf, "caught").Call("@@try_unhook@@", 0).Popz(V);
    a.Call("@@finish_catch@@", 0).Popz(V);
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);
    Self()->AddStringByName("text", "thrown text", 0);
    for (int i = 0; i < 3; ++i) Run(row);
    const RValue caught = Var("caught");
    ASSERT_EQ(caught.kind, VALUE_STRING);
    EXPECT_STREQ(caught.pString->text, "thrown text");
    // self.text, self.caught and the pending value.
    EXPECT_EQ(caught.pString->count, 3);
}

// Without a try the exception reaches the native caller and no frame stays current.
TEST_F(BytecodeExceptionsTest, UncaughtExceptionLeavesTheMachine) {
    datafile::DataFileWriter w;
    Asm a;
    const int32_t row = a.Call("bc_fail", 0).Popz(V).AddTo(w, "gml_main");
    Load(w);
    try {
        Run(row);
        ADD_FAILURE() << "the exception must reach the caller";
    } catch (const BRTXLException& e) {
        EXPECT_EQ(e.message(), "bc_fail failed");
    }
    EXPECT_EQ(VM_CurrentFrame(), nullptr);
}

// An exception of a nested execution (a built-in that runs a script) reaches the try of the byte
// code that called the built-in.
TEST_F(BytecodeExceptionsTest, OuterTryCatchesANestedExecution) {
    datafile::DataFileWriter w;
    Asm failing;
    failing.Call("bc_fail", 0).Popz(V).AddTo(w, "txl_Script_scr_failing");
    const int32_t failingIndex = w.AddScript("scr_failing");
    Asm a;
    a.PushNumber(77).PushNumber(-1).PushOffsetOf("catch").Call("@@try_hook@@", 2).Popz(V);
    a.PushInt32(ScriptId(failingIndex)).Conv(bc::I, V).Call("bc_run", 1).Popz(V);
    a.PushNumber(1).PopVar(bc::kSelf, "not_reached").Exit();
    a.Label("catch").PopVar(bc::kSelf, "caught").PopVar(bc::kSelf, "sentinel");
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);
    Run(row);
    EXPECT_EQ(MessageOf(Var("caught")), "bc_fail failed");
    EXPECT_EQ(Var("sentinel").val, 77);
    EXPECT_EQ(Var("not_reached").kind, VALUE_UNSET);
    EXPECT_EQ(VM_CurrentFrame(), nullptr);
}

// An execution an exception leaves gives back its stack block and frees the locals objects it
// made, those of its open call levels included.
TEST_F(BytecodeExceptionsTest, LeavingExecutionReleasesItsBlockAndLocals) {
    datafile::DataFileWriter w;
    Asm inner;
    inner.PushNumber(1).PopLocal("inner_local").Call("bc_fail", 0).Popz(V);
    inner.AddTo(w, "txl_Script_scr_inner", 1, 0);
    w.AddScript("scr_inner");
    Asm outer;
    outer.PushNumber(2).PopLocal("outer_local").Call("txl_Script_scr_inner", 0).Popz(V);
    const int32_t row = outer.AddTo(w, "gml_outer", 1, 0);
    Asm plain;
    const int32_t plainRow = plain.PushNumber(1).Popz(V).AddTo(w, "gml_plain");
    Load(w);

    Run(plainRow); // the pool has its chunk from here on
    const int32_t freeBlocks = VMStackPool().FreeCount();
    const int32_t locals = LiveLocals();
    EXPECT_THROW(Run(row), BRTXLException);
    EXPECT_EQ(VMStackPool().FreeCount(), freeBlocks);
    EXPECT_EQ(LiveLocals(), locals);
}

// Native recursion (byte code calling a built-in that runs the same script again) ends with the
// overflow text, its terminating zero included, on standard output and exit code 1.
TEST_F(BytecodeExceptionsTest, NativeRecursionEndsWithTheOverflowReport) {
    datafile::DataFileWriter w;
    Asm again;
    again.PushInt32(100000).Conv(bc::I, V).Call("bc_run", 1).Popz(V);
    again.AddTo(w, "txl_Script_scr_again");
    w.AddScript("scr_again");
    Load(w);

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        g_Headless = true; // the report goes to the error console rather than a message box
        ScopedRValue result;
        Script_Perform(ScriptId(0), Self(), Self(), 0, result, nullptr);
        _exit(3); // not reached
    }
    close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string text("Stack Overflow detected!!! exiting...", 38);
    EXPECT_NE(output.find(text), std::string::npos) << output;
    EXPECT_NE(output.find("Stack overflow detected - txl_Script_scr_again"), std::string::npos) << output;
}

} // namespace
} // namespace bytecode_test
