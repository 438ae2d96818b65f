// script_execute: built-ins and scripts by number, constructors reached through it.
#include <cmath>
#include <vector>

#include "builtins/script_builtins.h"
#include "runtime/calls_fixture.h"
#include "runtime/conversions.h"
#include "runtime/static_struct.h"

namespace {

BRObjectBase* g_SeenSelf = nullptr;
int32_t g_SeenArgc = -1;

// Records its self and argument count; answers the sum of its number arguments.
RValue& Record(BRObjectBase* self, BRObjectBase*, RValue& result, int32_t argc, RValue** args) {
    TestFrame frame("txl_Script_record");
    g_SeenSelf = self;
    g_SeenArgc = argc;
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i) sum += RValue_ToReal(args[i]);
    RValue_AssignReal(&result, sum);
    return result;
}

// A constructor that keeps the compiled protocol: its static struct, then the prologue.
struct ConstructorState {
    int32_t index = -1;
    BRObjectBase* own = nullptr;
} g_Parent;

RValue& Parent(BRObjectBase* self, BRObjectBase*, RValue& result, int32_t argc, RValue** args) {
    TestFrame frame("txl_Script_Parent");
    if (!g_Parent.own) g_Parent.own = Script_GetStaticStruct(g_Parent.index);
    Constructor_Prologue(self, g_Parent.own);
    self->AddRealByName("a", argc > 0 ? RValue_ToReal(args[0]) : -1, 0);
    return result;
}

void TestBuiltin(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue_AssignReal(&result, argc > 0 ? RValue_ToReal(&args[0]) * 2 : 0);
}

class ScriptBuiltinsTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        g_Parent = ConstructorState{};
        g_Parent.index = Scripts().Add("Parent", Parent, true);
        recordIndex_ = Scripts().Add("record", Record);
        Console().clear();
    }
    int32_t recordIndex_ = -1;
};

TEST_F(ScriptBuiltinsTest, ScriptExecuteCallsBuiltinsAndScriptsById) {
    BRObjectBase* caller = JS_NewObject();
    auto execute = [&](std::vector<RValue> args) {
        ScopedRValue result;
        F_ScriptExecute(result, caller, nullptr, static_cast<int32_t>(args.size()), args.data());
        return result.kind == VALUE_REAL ? result.val : std::nan("");
    };
    EXPECT_EQ(execute({Number(recordIndex_), Number(2), Number(5)}), 7);
    EXPECT_EQ(g_SeenSelf, caller);
    EXPECT_EQ(g_SeenArgc, 2);
    Function_Add("test_double", TestBuiltin, -1, true);
    EXPECT_EQ(execute({Number(Function_Find("test_double")), Number(4)}), 8);
    EXPECT_EQ(ErrorOf([&] { execute({Number(50000)}); }), "Trying to execute non-existing script.");
    // A constructor reached this way is not a direct call.
    execute({Number(g_Parent.index), Number(1)});
    EXPECT_EQ(NumberVar(caller, "a"), 1);
    EXPECT_EQ(Count(Console(), "calling a constructor directly"), 0);
    EXPECT_EQ(PendingNewCount, 0);
}

} // namespace
