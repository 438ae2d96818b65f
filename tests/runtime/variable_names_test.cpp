// Variable ids by name: user names from 100000 in order of first use, built-ins their rows, and
// one id per name whichever lookup or binding made it.
#include <gtest/gtest.h>

#include "runtime/builtin_variables.h"
#include "runtime/compiled_code.h"
#include "runtime/variable_names.h"

namespace {

class VariableNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuiltinVariable_Clear();
        BuiltinVariable_Register("x", nullptr, nullptr);
        BuiltinVariable_Register("y", nullptr, nullptr);
        Code_Variable_Init(4, 16, 0);
    }
    void TearDown() override {
        BuiltinVariable_Clear();
        Code_Variable_Init(0, 0, 0);
    }
};

TEST_F(VariableNamesTest, NewNamesTakeTheNextPositionAndBuiltinsTheirRows) {
    EXPECT_EQ(Variable_FindId("hp"), -1);
    EXPECT_EQ(Variable_IdForName("hp"), 100000);
    EXPECT_EQ(Variable_IdForName("mp"), 100001);
    EXPECT_EQ(Variable_IdForName("hp"), 100000);
    EXPECT_EQ(Variable_IdForName("y"), 1);
    EXPECT_EQ(Variable_FindId("x"), 0);
    EXPECT_EQ(Variable_LookupId("x"), -1); // the name map alone does not hold built-ins
    EXPECT_STREQ(Variable_NameOfId(100001), "mp");
    EXPECT_STREQ(Variable_NameOfId(1), "y");
    EXPECT_STREQ(Variable_NameOfId(99999), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_NameOfId(100002), "<unknown variable>");
    EXPECT_STREQ(Variable_NameOfId(-1), "<unknown built-in variable>");
    // Only the ids that got a name above name a variable.
    for (int32_t id : {100001, 1}) EXPECT_TRUE(Variable_IdHasName(id)) << id;
    for (int32_t id : {99999, 100002, -1}) EXPECT_FALSE(Variable_IdHasName(id)) << id;
}

// Globals used to get their position in the global-name list as id: 0, 1 ... the ids of the first
// built-in variables, and a name already known by another id got a second one.
TEST_F(VariableNamesTest, GlobalIdsNeverCollideWithBuiltinsAndNamesKeepOneId) {
    EXPECT_EQ(Variable_IdForName("health"), 100000);
    NameSlot score{"score", -1}, health{"health", -1}, x{"x", -1};
    NameSlot* slots[] = {&score, &health, &x, nullptr};
    EXPECT_EQ(Variable_BindGlobalSlots(slots, 3), 3);
    EXPECT_EQ(score.id, 100001);
    EXPECT_EQ(health.id, 100000); // the id the name already had
    EXPECT_EQ(x.id, 0);           // a global named like a built-in shares its id, never another's
    EXPECT_STREQ(Variable_GlobalName(0), "score");
    EXPECT_STREQ(Variable_NameOfId(score.id), "score");
    EXPECT_EQ(Variable_IdForSlotName("score"), score.id);
    EXPECT_EQ(Variable_IdForName("score"), score.id);

    // The same names as instance-variable slots, later, find the same ids.
    NameSlot score2{"score", -1}, fresh{"fresh", -1};
    NameSlot* more[] = {&score2, &fresh, nullptr};
    EXPECT_EQ(Variable_BindVariableSlots(more), 2);
    EXPECT_EQ(score2.id, score.id);
    EXPECT_EQ(fresh.id, 100002);
}

// Variable_FindOrAddName used to append to a list only it read: Variable_NameOfId could not name
// the id, and Variable_IdForName handed out a second id for the name.
TEST_F(VariableNamesTest, FindOrAddNameKeepsEveryTableInStep) {
    const int32_t id = Variable_FindOrAddName("speed");
    EXPECT_EQ(id, 100000);
    EXPECT_EQ(Variable_FindOrAddName("speed"), id);
    EXPECT_STREQ(Variable_NameOfId(id), "speed");
    EXPECT_EQ(Variable_IdForName("speed"), id);
    EXPECT_EQ(Variable_FindId("speed"), id);
    EXPECT_EQ(Variable_FindOrAddName("x"), 0);
    EXPECT_EQ(Variable_IdForName("next"), 100001);
}

TEST_F(VariableNamesTest, SlotIdsGivenAheadOfTimeAreKeptOnlyWhenFree) {
    Variable_IdForName("taken"); // position 0
    NameSlot free{"free", 100005}, clash{"clash", 100000}, known{"taken", 100009}, builtin{"y", 100007};
    NameSlot* slots[] = {&free, &clash, &known, &builtin, nullptr};
    Variable_BindVariableSlots(slots);
    EXPECT_EQ(free.id, 100005);
    EXPECT_STREQ(Variable_NameOfId(100005), "free");
    EXPECT_EQ(clash.id, 100006); // position 0 holds another name: a new id past the used ones
    EXPECT_EQ(known.id, 100000); // the name's id, not a second one
    EXPECT_EQ(builtin.id, 1);
    EXPECT_STREQ(Variable_NameOfId(100009), "<unknown variable>");
    EXPECT_EQ(Variable_IdForName("clash"), 100006);
}

} // namespace
