// The managed-object checks of rollback sessions on variable writes.
#include "net/rollback_managed.h"
#include "runtime/ref_type.h"
#include "world/variable_fixture.h"

namespace {

class ManagedWriteTest : public VariableTest {
protected:
    void TearDown() override {
        Rollback_SetManagedCheck(false);
        while (Rollback_ReadOnlyCount() > 0) Rollback_EndReadOnly();
        VariableTest::TearDown();
    }
};

TEST_F(ManagedWriteTest, ManagedObjectsRefuseWritesAndSaySo) {
    CObjectType* managed = AddObject(1, -1, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_MANAGED, "obj_managed");
    AddObject(2, -1, OBJECT_FLAG_VISIBLE, "obj_plain");
    (void)managed;
    CInstance* a = Spawn(1);
    CInstance* plain = Spawn(2);
    const int32_t hp = Id("hp");
    RValue five = Number(5);

    // Off until a rollback game is made: a read-only period changes nothing then.
    Rollback_BeginReadOnly("Drawing");
    ASSERT_TRUE(a->SetVariable(hp, NoArrayIndex, &five));
    EXPECT_EQ(a->FindVar(hp)->val, 5);

    Rollback_SetManagedCheck(true);
    RValue six = Number(6);
    EXPECT_EQ(ErrorOf([&] { a->SetVariable(hp, NoArrayIndex, &six); }),
              "Writing to variable 'hp' in managed object 'obj_managed' which is read-only. Drawing");
    g_ErrorsSuppressed = true;
    EXPECT_FALSE(a->SetVariable(hp, NoArrayIndex, &six)) << "a refused write is no success";
    EXPECT_EQ(Variable_LastAccessStatus(), VARIABLE_ACCESS_MANAGED_REFUSED);
    EXPECT_EQ(a->FindVar(hp)->val, 5);
    g_ErrorsSuppressed = false;
    Rollback_EndReadOnly();

    RValue ref;
    RValue_InitRefValue(&ref, REFTYPE_INSTANCE, plain->id);
    ref.flags = 0;
    EXPECT_EQ(ErrorOf([&] { a->SetVariable(hp, NoArrayIndex, &ref); }),
              "Writing reference to unmanaged object 'obj_plain' to variable 'hp' in managed object "
              "'obj_managed'.");
    EXPECT_EQ(a->FindVar(hp)->val, 5);
    ASSERT_TRUE(plain->SetVariable(hp, NoArrayIndex, &ref)) << "an unmanaged object takes anything";
    ASSERT_TRUE(a->SetVariable(hp, NoArrayIndex, &six));
    EXPECT_EQ(a->FindVar(hp)->val, 6);
}

// --- member reads ----------------------------------------------------------------------------------------

} // namespace
