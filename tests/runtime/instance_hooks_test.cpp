// The runtime without the world: no target number designates an instance, and every path that
// would reach one answers "none" instead of calling an empty hook.
#include "calls_fixture.h"
#include "runtime/builtin_variables.h"
#include "runtime/instance_hooks.h"
#include "runtime/instance_iterator.h"
#include "runtime/variable_access.h"
#include "runtime/variable_names.h"
#include "runtime/with_iterator.h"

namespace {

class NoWorldTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        saved_ = g_InstanceHooks;
        g_InstanceHooks = InstanceHooks{};
        Code_Variable_Init(0, 8, 0);
    }
    void TearDown() override {
        g_InstanceHooks = saved_;
        Variable_ClearLookupFlags();
        CallsTest::TearDown();
    }
    InstanceHooks saved_;
};

TEST_F(NoWorldTest, TargetNumbersDesignateNothing) {
    const int32_t hp = Variable_IdForName("hp");
    ScopedRValue out;
    RValue id = Number(100001);
    EXPECT_TRUE(RValue_GetMember(&id, hp, NoArrayIndex, &out, false));
    EXPECT_EQ(Variable_LastAccessStatus(), VARIABLE_ACCESS_NO_INSTANCE);
    RValue five = Number(5);
    EXPECT_EQ(ErrorOf([&] { Variable_SetByTarget(5, hp, NoArrayIndex, &five); }),
              "Unable to find any instance for object index '5' name '(null)'");
    EXPECT_FALSE(Variable_SetMemberByTarget(-3, hp, NoArrayIndex, &five));

    BRObjectBase* self = JS_NewObject();
    BRObjectBase* other = nullptr;
    WithIterator it;
    RValue all = Number(-3);
    EXPECT_EQ(WithIterator_Begin(&it, &self, &other, &all), -1) << "no room";
    WithIterator_End(&it, &self, &other);
    RValue object = Number(3);
    EXPECT_EQ(WithIterator_Begin(&it, &self, &other, &object), 0);
    WithIterator_End(&it, &self, &other);

    InstanceIterator iterator;
    InstanceIterator_Init(&iterator, 100001, self, nullptr, false);
    EXPECT_EQ(InstanceIterator_Current(&iterator), nullptr);
    InstanceIterator_Init(&iterator, -1, self, nullptr, false);
    EXPECT_EQ(InstanceIterator_Current(&iterator), self) << "self needs no world";
}

} // namespace
