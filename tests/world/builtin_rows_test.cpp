// The world's rows of built-in variables: rows whose subsystem has not arrived refuse a write with a
// report, and the layers above take over their rows by providing accessors.
#include <string>

#include "variable_fixture.h"

namespace {

using BuiltinRowsTest = VariableTest;

bool GetSeven(BRObjectBase*, int32_t, RValue* out) {
    RValue_AssignReal(out, 7);
    return true;
}
bool g_Written = false;
bool SetAny(BRObjectBase*, int32_t, const RValue*) {
    g_Written = true;
    return true;
}

TEST_F(BuiltinRowsTest, WaitingRowsReportAWriteInsteadOfDroppingIt) {
    CInstance* a = Spawn();
    RValue five = Number(5);
    // Global rows through the registry, instance rows through the instance.
    for (const char* name : {"room", "keyboard_string", "mouse_button"}) {
        EXPECT_EQ(ErrorOf([&] { BuiltinVariable_Set(nullptr, Builtin(name), NoArrayIndex, &five); }),
                  "unable to set built in variable " + std::string(name) + " (not supported yet)\n");
    }
    // A physics setter makes its checks first; past them the body waits for the physics world.
    const int32_t damping = Builtin("phy_angular_damping");
    EXPECT_EQ(ErrorOf([&] { a->SetVariable(damping, NoArrayIndex, &five); }),
              "Can not set the physics property for object \"<undefined>\", as physics have not been "
              "enabled for this object.");
    int body = 0; // a stand-in body: the world never looks inside one
    a->m_pPhysicsObject = reinterpret_cast<CPhysicsObject*>(&body);
    EXPECT_EQ(ErrorOf([&] { a->SetVariable(damping, NoArrayIndex, &five); }),
              "unable to set built in variable phy_angular_damping (not supported yet)\n");
    a->m_pPhysicsObject = nullptr;
    g_ErrorsSuppressed = true;
    EXPECT_FALSE(BuiltinVariable_Set(nullptr, Builtin("keyboard_string"), NoArrayIndex, &five))
        << "a refused write is no success";
    g_ErrorsSuppressed = false;
}

TEST_F(BuiltinRowsTest, ProvidedAccessorsReplaceTheWaitingOnes) {
    const int32_t row = Builtin("mouse_x");
    ScopedRValue out;
    ASSERT_TRUE(BuiltinVariable_Get(nullptr, row, NoArrayIndex, &out));
    EXPECT_EQ(out.kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << "waiting: no input yet";

    ASSERT_TRUE(BuiltinVariable_Provide("mouse_x", GetSeven, SetAny));
    ASSERT_TRUE(BuiltinVariable_Get(nullptr, row, NoArrayIndex, &out));
    EXPECT_EQ(out.val, 7) << "a registered row takes the accessors at once";
    RValue one = Number(1);
    g_Written = false;
    EXPECT_TRUE(BuiltinVariable_Set(nullptr, row, NoArrayIndex, &one));
    EXPECT_TRUE(g_Written);

    // The rows are registered again at the next start: the provision stays, the order too.
    Variable_BuiltIn_Init();
    EXPECT_EQ(Builtin("mouse_x"), row);
    ASSERT_TRUE(BuiltinVariable_Get(nullptr, row, NoArrayIndex, &out));
    EXPECT_EQ(out.val, 7);

    // Handing the row back to its waiting accessors (other tests of this binary see no input).
    BuiltinVariable_Provide(
        "mouse_x",
        [](BRObjectBase*, int32_t, RValue* o) {
            RValue_AssignUndefined(o);
            return true;
        },
        nullptr);
}

} // namespace
