// With blocks in byte code: the targets of pushenv by target number and value, their visiting order,
// self and other inside and after the block, the early exit, nesting, and a block an exception
// leaves. The room holds instances 100001 and 100002 of obj_a and 100003 of obj_b.
#include <functional>

#include "bytecode_fixture.h"
#include "datafile/bytecode_assembler.h"
#include "game_fixture.h"
#include "runtime/array.h"
#include "runtime/method.h"
#include "world/instance_map.h"

namespace bytecode_test {
namespace {

using bc::Asm;
using bc::I;
using bc::V;

// What bc_visit() saw: self, other, and whether the running frame had with-block lists open.
struct Visit {
    BRObjectBase* self;
    BRObjectBase* other;
    bool listsOpen;
};
std::vector<Visit> g_Visits;

void F_Visit(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t, RValue*) {
    VMFrame* frame = VM_CurrentFrame();
    g_Visits.push_back({self, other, frame && frame->withLists});
    RValue_InitUndefined(&result);
}

class BytecodeWithTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        g_CompiledMode = false;
        Function_Add("bc_visit", F_Visit, 0, false);
        Function_Add("bc_fail", F_Fail, 0, false);
        InternalFunctions_Register();
        Runner_RegisterVMServices();
        VM_Init();
        g_Visits.clear();
        g_ErrorsSuppressed = false;
    }
    void TearDown() override {
        g_ErrorsSuppressed = false;
        Script_Free();
        GameTest::TearDown();
        g_VMServices = VMServices{};
        g_VMHooks = VMHooks{};
    }

    // The game: two objects, the room's three instances, and the rows written by `write`.
    void StartWith(const std::function<void(datafile::DataFileWriter&)>& write) {
        datafile::DataFileWriter w;
        w.Gen8().projectName = "BytecodeWith";
        write(w);
        w.AddObject("obj_a");
        w.AddObject("obj_b");
        datafile::RoomDef& room = w.AddRoom("rm_start");
        room.Instance(10, 10, "obj_a");
        room.Instance(20, 20, "obj_a");
        room.Instance(30, 30, "obj_b");
        Start(w);
        caller_ = JS_NewObject();
        callerOther_ = JS_NewObject();
        GlobalObjectContainer_Add(caller_);
        GlobalObjectContainer_Add(callerOther_);
    }

    // Runs a row with the caller's self and other.
    void Run(int32_t row) {
        CCode code(row, 0);
        VM_Execute(&code, caller_, callerOther_, nullptr, nullptr, 0, nullptr);
    }
    std::string ErrorOf(int32_t row) {
        g_ErrorsSuppressed = true;
        Run(row);
        g_ErrorsSuppressed = false;
        return VM_LastErrorText();
    }

    static BRObjectBase* InstanceOf(int32_t id) { return Instance_FindById(id); }
    // The selves bc_visit saw, as instance ids (0 for the caller, -1 for anything else).
    std::vector<int32_t> Selves() const {
        std::vector<int32_t> ids;
        for (const Visit& v : g_Visits) {
            if (v.self == caller_)
                ids.push_back(0);
            else if (v.self && v.self->m_objectKind == OBJECT_KIND_INSTANCE)
                ids.push_back(static_cast<CInstance*>(v.self)->id);
            else
                ids.push_back(-1);
        }
        return ids;
    }

    BRObjectBase* caller_ = nullptr;
    BRObjectBase* callerOther_ = nullptr;
};

// with (target) { bc_visit() } bc_visit()
void WithBlock(Asm& a, const std::function<void(Asm&)>& pushTarget, bool structForm = false,
               const std::string& tag = "") {
    pushTarget(a);
    a.PushEnv("end" + tag, structForm);
    a.Label("body" + tag).Call("bc_visit", 0).Popz(V);
    a.Label("end" + tag).PopEnv("body" + tag);
}
std::function<void(Asm&)> Target(int32_t n) {
    return [n](Asm& a) { a.PushInt32(n); };
}

TEST_F(BytecodeWithTest, TargetsByNumber) {
    struct Row {
        int32_t target;
        std::vector<int32_t> selves; // then the self after the block (0: the caller)
        int32_t row = -1;
    };
    std::vector<Row> rows = {
        {-3, {100003, 100002, 100001, 0}}, // all: from the last to the first
        {0, {100001, 100002, 0}},          // obj_a's two instances: first, then second
        {1, {100003, 0}},                  // obj_b
        {100002, {100002, 0}},             // an instance id
        {100099, {0}},                     // no such instance
        {-4, {0}},                         // noone: the body does not run
        {-8, {0}},
        {-1, {0, 0}}, // self stays self
    };
    StartWith([&](datafile::DataFileWriter& w) {
        for (Row& r : rows) {
            Asm a;
            WithBlock(a, Target(r.target));
            a.Call("bc_visit", 0).Popz(V);
            r.row = a.AddTo(w, "gml_with_" + std::to_string(&r - rows.data()));
        }
    });
    for (const Row& r : rows) {
        SCOPED_TRACE(r.target);
        g_Visits.clear();
        Run(r.row);
        EXPECT_EQ(Selves(), r.selves);
        // Inside, other is the caller's self; after the block self and other come back.
        for (size_t i = 0; i + 1 < g_Visits.size(); ++i) EXPECT_EQ(g_Visits[i].other, caller_);
        ASSERT_FALSE(g_Visits.empty());
        EXPECT_EQ(g_Visits.back().other, callerOther_);
        EXPECT_FALSE(g_Visits.back().listsOpen);
    }
}

TEST_F(BytecodeWithTest, OtherTargetsAndValues) {
    int32_t otherRow = -1, structRow = -1, structFormRow = -1, undefinedRow = -1, idValueRow = -1,
            badRow = -1, notStructRow = -1, globalRow = -1, localRow = -1;
    StartWith([&](datafile::DataFileWriter& w) {
        Asm other, value, structForm, undefinedValue, idValue, bad, notStruct, global, local;
        WithBlock(other, Target(-2));
        otherRow = other.Call("bc_visit", 0).Popz(V).AddTo(w, "gml_other");
        const auto pushVar = [](const char* name) {
            return [name](Asm& a) { a.PushVar(bc::kSelf, name).PushInt32(-9); };
        };
        WithBlock(value, pushVar("target"));
        structRow = value.Call("bc_visit", 0).Popz(V).AddTo(w, "gml_struct");
        WithBlock(
            structForm, [](Asm& a) { a.PushVar(bc::kSelf, "target"); }, true);
        structFormRow = structForm.Call("bc_visit", 0).Popz(V).AddTo(w, "gml_struct_form");
        WithBlock(undefinedValue, pushVar("nothing"));
        undefinedRow = undefinedValue.Call("bc_visit", 0).Popz(V).AddTo(w, "gml_undefined");
        WithBlock(idValue, pushVar("id_value"));
        idValueRow = idValue.AddTo(w, "gml_id_value");
        WithBlock(bad, pushVar("array"));
        badRow = bad.AddTo(w, "gml_bad");
        WithBlock(
            notStruct, [](Asm& a) { a.PushVar(bc::kSelf, "id_value"); }, true);
        notStructRow = notStruct.AddTo(w, "gml_not_struct");
        WithBlock(global, Target(-5));
        globalRow = global.AddTo(w, "gml_global");
        WithBlock(local, Target(-7));
        localRow = local.AddTo(w, "gml_local");
    });
    BRObjectBase* target = JS_NewObject();
    caller_->AddObjectByName("target", target, 0);
    RValue undefined = Undef();
    caller_->AddValueByName("nothing", &undefined, 0);
    caller_->AddRealByName("id_value", 100003, 0);
    RValue array{};
    array.pArray = Array_Create();
    array.kind = VALUE_ARRAY;
    caller_->AddValueByName("array", &array, 0);
    RValue_Release(&array);

    Run(otherRow); // other: self is the caller's other, other the caller
    ASSERT_EQ(g_Visits.size(), 2u);
    EXPECT_EQ(g_Visits[0].self, callerOther_);
    EXPECT_EQ(g_Visits[0].other, caller_);
    EXPECT_EQ(g_Visits[1].self, caller_);

    for (int32_t row : {structRow, structFormRow}) {
        g_Visits.clear();
        Run(row);
        ASSERT_EQ(g_Visits.size(), 2u);
        EXPECT_EQ(g_Visits[0].self, target);
        EXPECT_EQ(g_Visits[0].other, caller_);
        EXPECT_EQ(g_Visits[1].self, caller_);
        EXPECT_EQ(g_Visits[1].other, callerOther_);
    }
    g_Visits.clear();
    Run(undefinedRow);
    EXPECT_EQ(Selves(), std::vector<int32_t>{0});
    g_Visits.clear();
    Run(idValueRow);
    EXPECT_EQ(Selves(), std::vector<int32_t>{100003});

    try {
        Run(badRow);
        ADD_FAILURE() << "an array is no with target";
    } catch (const BRTXLException& e) {
        EXPECT_EQ(e.message(), "invalid with reference");
    }
    EXPECT_EQ(ErrorOf(notStructRow), "FOo");
    EXPECT_EQ(ErrorOf(globalRow), "Cannot use global in with statement");
    EXPECT_EQ(ErrorOf(localRow), "Cannot use local in with statement");
}

// Leaving early (popenv's exit form), nesting, and an exception out of a block over three targets:
// self and other come back and no target list stays open.
TEST_F(BytecodeWithTest, ExitNestingAndExceptions) {
    int32_t exitRow = -1, nestedRow = -1, throwRow = -1;
    StartWith([&](datafile::DataFileWriter& w) {
        Asm exit;
        exit.PushInt32(-3).PushEnv("end");
        exit.Label("body").Call("bc_visit", 0).Popz(V).PopEnvExit().Branch("b", "after");
        exit.Label("end").PopEnv("body");
        exit.Label("after").Call("bc_visit", 0).Popz(V);
        exitRow = exit.AddTo(w, "gml_exit");

        // with (all) { with (obj_a) { bc_visit() } } bc_visit()
        Asm nested;
        nested.PushInt32(-3).PushEnv("outer_end").Label("outer_body");
        WithBlock(nested, Target(0), false, "_inner");
        nested.Label("outer_end").PopEnv("outer_body").Call("bc_visit", 0).Popz(V);
        nestedRow = nested.AddTo(w, "gml_nested");

        // try { with (all) { bc_visit(); bc_fail() } } catch { bc_visit() }
        Asm thrower;
        thrower.PushNumber(-1).PushOffsetOf("catch").Call("@@try_hook@@", 2).Popz(V);
        thrower.PushInt32(-3).PushEnv("end");
        thrower.Label("body").Call("bc_visit", 0).Popz(V).Call("bc_fail", 0).Popz(V);
        thrower.Label("end").PopEnv("body").Exit();
        thrower.Label("catch").Popz(V).Call("@@try_unhook@@", 0).Popz(V);
        thrower.Call("@@finish_catch@@", 0).Popz(V).Call("bc_visit", 0).Popz(V);
        throwRow = thrower.AddTo(w, "gml_throw");
    });

    Run(exitRow);
    EXPECT_EQ(Selves(), (std::vector<int32_t>{100003, 0}));
    EXPECT_TRUE(g_Visits[0].listsOpen);
    EXPECT_FALSE(g_Visits[1].listsOpen) << "the exit form frees the list";
    EXPECT_EQ(g_Visits[1].other, callerOther_);

    g_Visits.clear();
    Run(nestedRow);
    EXPECT_EQ(Selves(), (std::vector<int32_t>{100001, 100002, 100001, 100002, 100001, 100002, 0}));
    const std::vector<int32_t> outer = {100003, 100003, 100002, 100002, 100001, 100001};
    for (size_t i = 0; i < outer.size(); ++i)
        EXPECT_EQ(g_Visits[i].other, InstanceOf(outer[i])) << "the inner block's other is the outer target";
    EXPECT_EQ(g_Visits.back().other, callerOther_);

    g_Visits.clear();
    Run(throwRow);
    ASSERT_EQ(Selves(), (std::vector<int32_t>{100003, 0}));
    EXPECT_FALSE(g_Visits[1].listsOpen) << "the handler frees the list the exception left";
    EXPECT_EQ(g_Visits[1].other, callerOther_);
}

} // namespace
} // namespace bytecode_test
