// Debug references: ref_create's four ways from a dbgref and its owner forms, their names, the
// texts of its refusals, and reads and writes through the reference table.
#include "debug_fixture.h"

namespace {

using DebugRefsTest = DebugTest;

TEST_F(DebugRefsTest, AControlBoundToAnInstanceVariableReadsAndWritesIt) {
    CInstance* player = Spawn();
    SetNumber(player, "hp", 40);
    // By the instance value and by its id: the same variable.
    const RValue byValue = Call("ref_create", {ObjectValue(player), Str("hp")});
    const RValue byId = Call("ref_create", {Number(player->id), Str("hp")});
    EXPECT_EQ(RefName(byValue), "hp");
    EXPECT_EQ(ReadNumber(byId), 40);

    auto* slider = Made<DBGSlider>(Call("dbg_slider", {byValue, Number(0), Number(100)}));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->label, "hp"); // no label given: the reference's name
    RValue value = Number(75);
    ASSERT_TRUE(DbgRef_Write(slider->reference, &value));
    EXPECT_EQ(NumberVar(player, "hp"), 75);
    EXPECT_EQ(ReadNumber(byId), 75);
}

TEST_F(DebugRefsTest, DerivedReferencesNameAndReachTheirParts) {
    BRObjectBase* owner = JS_NewObject();
    RValue speeds = ArrayOf({Number(10), Number(20), Number(30)});
    owner->SetVariable(Variable_IdForName("speeds"), ARRAY_INDEX_WHOLE, &speeds);
    RValue_Release(&speeds);
    BRObjectBase* inner = JS_NewObject();
    SetNumber(inner, "x", 7);
    RValue innerValue = ObjectValue(inner);
    owner->SetVariable(Variable_IdForName("pos"), ARRAY_INDEX_WHOLE, &innerValue);
    SetNumber(owner, "which", 1);

    const RValue array = Call("ref_create", {ObjectValue(owner), Str("speeds")});
    const RValue pos = Call("ref_create", {ObjectValue(owner), Str("pos")});
    const RValue which = Call("ref_create", {ObjectValue(owner), Str("which")});
    const struct {
        RValue ref;
        const char* name;
        double value;
    } cases[] = {
        {Call("ref_create", {array, Number(2)}), "speeds@2", 30},            // element
        {Call("ref_create", {array, Number(0), Number(1)}), "speeds@1", 20}, // the third replaces it
        {Call("ref_create", {pos, Str("x")}), "pos", 7},                     // member: the parent's name
        {Call("ref_create", {array, which}), "speeds@which", 20},            // indexed by a reference
        {Call("ref_create", {ObjectValue(owner), Str("speeds"), Number(0)}), "speeds@0", 10},
        {Call("ref_create", {ObjectValue(owner), Str("speeds"), which}), "speeds@which", 20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RefName(c.ref), c.name);
        EXPECT_EQ(ReadNumber(c.ref), c.value) << c.name;
    }
    // A negative third argument gives the whole value; the index reference is read at each access.
    EXPECT_EQ(RefName(Call("ref_create", {array, Number(2), Number(-1)})), "speeds");
    SetNumber(owner, "which", 2);
    EXPECT_EQ(ReadNumber(cases[3].ref), 30);

    // Writes go into the owner's own array and struct.
    RValue v = Number(99);
    ASSERT_TRUE(DbgRef_Write(RefIndex(cases[0].ref), &v));
    ASSERT_TRUE(DbgRef_Write(RefIndex(cases[2].ref), &v));
    RValue* cell = BRObjectBase_FindVarByName(owner, "speeds");
    ASSERT_TRUE(cell && cell->kind == VALUE_ARRAY);
    EXPECT_EQ(cell->pArray->items[2].val, 99);
    EXPECT_EQ(NumberVar(inner, "x"), 99);
    // Outside the array: no read, no write.
    ScopedRValue out;
    EXPECT_FALSE(DbgRef_Read(RefIndex(Call("ref_create", {array, Number(5)})), &out));
    EXPECT_EQ(out.kind, VALUE_UNDEFINED);
}

TEST_F(DebugRefsTest, RefusalsReportTheirTextsAndMakeNothing) {
    const RValue hp = NumberRef("hp", 1);
    const int32_t count = DbgRefTable_Count();
    EXPECT_EQ(ErrorOf([&] {
                  Call("ref_create", {hp, Ref(REFTYPE_SPRITE, 3)});
              }),
              "argument 1 invalid handle, expecting dbgref got sprite");
    EXPECT_EQ(ErrorOf([&] {
                  Call("ref_create", {Ref(REFTYPE_SURFACE, 0), Str("hp")});
              }),
              "argument 0 invalid handle, expecting dbgref got surface");
    // An id that names no variable, and a target without an instance and without an index.
    BRObjectBase* owner = JS_NewObject();
    EXPECT_EQ(ErrorOf([&] {
                  Call("ref_create", {ObjectValue(owner), Number(99999)});
              }),
              "Unable to create a ref");
    EXPECT_EQ(ErrorOf([&] { Call("ref_create", {Number(123456), Str("hp")}); }), "Unable to create a ref");
    EXPECT_EQ(DbgRefTable_Count(), count);
    // With an index the reference is made without an owner: named, but nothing to read or write.
    RValue orphan{};
    EXPECT_EQ(ErrorOf([&] {
                  orphan = Call("ref_create", {Number(123456), Str("hp"), Number(2)});
              }),
              "<no error>");
    EXPECT_EQ(RefName(orphan), "hp@2");
    ScopedRValue nothing;
    EXPECT_FALSE(DbgRef_Read(RValue_RefIndex(orphan), &nothing));
    RValue one = Number(1);
    EXPECT_FALSE(DbgRef_Write(RValue_RefIndex(orphan), &one));
    // A known id gives its name.
    const int32_t id = Variable_IdForName("score");
    EXPECT_EQ(RefName(Call("ref_create", {ObjectValue(owner), Number(id)})), "score");
    // An instance ref selects its instance like its id.
    CInstance* instance = Spawn();
    SetNumber(instance, "score", 3);
    EXPECT_EQ(ReadNumber(Call("ref_create", {Ref(REFTYPE_INSTANCE, instance->id), Str("score")})), 3);
}

TEST_F(DebugRefsTest, TheTableGrowsByHalfAndHoldsOwnersWeakly) {
    EXPECT_EQ(DbgRefTable_Capacity(), 0);
    const RValue kept = NumberRef("a", 1);
    EXPECT_EQ(DbgRefTable_Capacity(), 15); // max(10, 0) * 3 / 2
    for (int i = 1; i < 16; ++i) NumberRef("a", i);
    EXPECT_EQ(DbgRefTable_Capacity(), 22);
    EXPECT_EQ(RValue_RefIndex(kept), 0);
    // Nothing holds the structs: they go, and their references read nothing.
    GC_FullCollect();
    ScopedRValue out;
    EXPECT_FALSE(DbgRef_Read(RefIndex(kept), &out));
    RValue v = Number(1);
    EXPECT_FALSE(DbgRef_Write(RefIndex(kept), &v));
}

} // namespace
