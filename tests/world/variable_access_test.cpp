// The built-in variable registry and variable access by id, by target and by member: what each
// path reads and writes, where built-ins go, and every error text.
#include <cstring>
#include <string>

#include "runtime/array.h"
#include "runtime/code_entry.h"
#include "runtime/property_object.h"
#include "runtime/ref_type.h"
#include "variable_fixture.h"
#include "world/deferred_changes.h"
#include "world/instance_targets.h"

namespace {

// --- the registry ------------------------------------------------------------------------------------

TEST_F(VariableTest, RegistryNamesRowsAndTheBoundary) {
    EXPECT_STREQ(BuiltinVariable_GetName(-1), "<unknown built-in variable>");
    EXPECT_STREQ(BuiltinVariable_GetName(BuiltinVariable_Count()), "<unknown built-in variable>");
    // Instance rows first, in their fixed order, then the boundary and the global rows.
    EXPECT_EQ(Builtin("x"), 0);
    EXPECT_EQ(Builtin("y"), 1);
    EXPECT_EQ(Builtin("alarm"), 16);
    EXPECT_EQ(Builtin("phy_rotation"), 56);
    EXPECT_EQ(Builtin("drawn_by_sequence"), 91);
    EXPECT_EQ(BuiltinVariable_InstanceCount, 92);
    EXPECT_EQ(Builtin("argument_relative"), BuiltinVariable_InstanceCount);
    EXPECT_EQ(Builtin("argument"), BuiltinVariable_InstanceCount + 1);
    EXPECT_EQ(Builtin("argument0"), BuiltinVariable_InstanceCount + 2);
    EXPECT_EQ(Builtin("argument15"), BuiltinVariable_InstanceCount + 17);
    EXPECT_EQ(Builtin("wallpaper_config"), BuiltinVariable_Count() - 2);
    EXPECT_EQ(Builtin("wallpaper_subscription_data"), BuiltinVariable_Count() - 1);
    EXPECT_STREQ(BuiltinVariable_GetName(Builtin("score")), "score");
    EXPECT_EQ(Builtin("no_such_variable"), -1);
    EXPECT_EQ(Variable_IdForName("x"), 0) << "variable names find the built-in rows";
}

bool GetOne(BRObjectBase*, int32_t, RValue* out) {
    RValue_AssignReal(out, 1);
    return true;
}
bool GetTwo(BRObjectBase*, int32_t, RValue* out) {
    RValue_AssignReal(out, 2);
    return true;
}

TEST_F(VariableTest, ALaterRowWinsTheNameAndThe501stIsDropped) {
    BuiltinVariable_Init();
    BuiltinVariable_Register("twice", GetOne, nullptr);
    BuiltinVariable_Register("twice", GetTwo, nullptr);
    EXPECT_EQ(BuiltinVariable_FindIndex("twice"), 1);
    ScopedRValue out;
    EXPECT_TRUE(BuiltinVariable_Get(nullptr, 1, NoArrayIndex, &out));
    EXPECT_EQ(out.val, 2);
    EXPECT_FALSE(BuiltinVariable_Get(nullptr, 2, NoArrayIndex, &out)) << "no row";
    EXPECT_EQ(out.kind, static_cast<uint32_t>(VALUE_UNSET));

    for (int32_t i = BuiltinVariable_Count(); i < BUILTIN_VARIABLE_ROWS; ++i) {
        char name[16];
        snprintf(name, sizeof name, "v%d", i);
        BuiltinVariable_Register(name, GetOne, nullptr); // the registry keeps its own copy
    }
    EXPECT_EQ(BuiltinVariable_FindIndex("v499"), 499) << "the index grew past its 8 entries";
    BuiltinVariable_Register("one_too_many", GetOne, nullptr);
    EXPECT_EQ(BuiltinVariable_Count(), BUILTIN_VARIABLE_ROWS);
    EXPECT_EQ(BuiltinVariable_FindIndex("one_too_many"), -1);
    BuiltinVariable_Clear();
    EXPECT_EQ(BuiltinVariable_FindIndex("twice"), -1);
    EXPECT_EQ(BuiltinVariable_Count(), 0);
}

// --- reads of one object -------------------------------------------------------------------------------

TEST_F(VariableTest, AnInstanceReadsItsBuiltinAStructItsOwnVariableOfThatId) {
    CInstance* a = Spawn();
    a->i_x = 12.5f;
    BRObjectBase* s = NewStruct();
    ScopedRValue out;
    ASSERT_TRUE(Variable_GetValue(a, Builtin("x"), ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(out.val, 12.5);

    EXPECT_FALSE(Variable_GetValue(s, Builtin("x"), ARRAY_INDEX_WHOLE, &out, false))
        << "no built-in on a struct";
    EXPECT_EQ(out.kind, static_cast<uint32_t>(VALUE_UNSET));
    s->AddReal(Builtin("x"), 3, 0);
    ASSERT_TRUE(Variable_GetValue(s, Builtin("x"), ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(out.val, 3);
    // Global built-in ids are no instance variables: an instance keeps them as its own variables.
    a->AddReal(Builtin("score"), 9, 0);
    ASSERT_TRUE(Variable_GetValue(a, Builtin("score"), ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(out.val, 9);
}

TEST_F(VariableTest, ReadsFollowThePrototypeChainThenTheRunningStaticStruct) {
    const int32_t hp = Id("hp");
    BRObjectBase* parent = NewStruct();
    parent->AddReal(hp, 4, 0);
    BRObjectBase* child = NewStruct();
    child->m_prototype = parent;
    ScopedRValue out;
    ASSERT_TRUE(Variable_GetValue(child, hp, ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(out.val, 4);
    EXPECT_EQ(child->FindVar(hp), nullptr) << "reading creates nothing";

    BRObjectBase* bare = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    EXPECT_FALSE(Variable_GetValue(bare, hp, ARRAY_INDEX_WHOLE, &out, false));
    CCode code(0, 0);
    code.m_staticStruct = parent;
    g_RunningCode = &code;
    ASSERT_TRUE(Variable_GetValue(bare, hp, ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(out.val, 4);
}

TEST_F(VariableTest, AMissingVariableWithCreateGetsAnEmptyArray) {
    const int32_t list = Id("list");
    BRObjectBase* s = NewStruct();
    ScopedRValue out;
    ASSERT_TRUE(Variable_GetValue(s, list, ARRAY_INDEX_WHOLE, &out, true));
    RValue* cell = s->FindVar(list);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->kind, static_cast<uint32_t>(VALUE_ARRAY));
    EXPECT_EQ(cell->pArray->length, 0);
    EXPECT_EQ(out.kind, static_cast<uint32_t>(VALUE_ARRAY));
    EXPECT_EQ(out.pArray, cell->pArray);

    // Indexed: the new array has no element 2, which the index failure records.
    const int32_t other = Id("other_list");
    EXPECT_FALSE(Variable_GetValue(s, other, 2, &out, true));
    EXPECT_TRUE(g_ArrayIndexFailure.failed);
    EXPECT_EQ(s->FindVar(other)->kind, static_cast<uint32_t>(VALUE_ARRAY));
}

// --- writes of one object ------------------------------------------------------------------------------

TEST_F(VariableTest, WritesGoToSettersOwnCellsAndPropertySetters) {
    CInstance* a = Spawn();
    RValue seven = Number(7);
    ASSERT_TRUE(a->SetVariable(Builtin("x"), NoArrayIndex, &seven));
    EXPECT_EQ(a->i_x, 7);
    EXPECT_EQ(a->FindVar(Builtin("x")), nullptr) << "the setter, not a cell";

    EXPECT_EQ(ErrorOf([&] { a->SetVariable(Builtin("bbox_left"), NoArrayIndex, &seven); }),
              "unable to set built in variable bbox_left\n");
    g_ErrorsSuppressed = true;
    EXPECT_FALSE(a->SetVariable(Builtin("bbox_left"), NoArrayIndex, &seven));
    EXPECT_EQ(Variable_LastAccessStatus(), VARIABLE_ACCESS_FAILED);
    g_ErrorsSuppressed = false;

    // An element write makes the own cell an array.
    const int32_t list = Id("list");
    ASSERT_TRUE(a->SetVariable(list, 3, &seven));
    ASSERT_EQ(a->FindVar(list)->kind, static_cast<uint32_t>(VALUE_ARRAY));
    EXPECT_EQ(a->FindVar(list)->pArray->length, 4);

    // A property object on the prototype takes the write through its setter.
    static double written = 0;
    written = 0;
    auto setter = [](BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue** args) -> RValue& {
        written = args[0]->val;
        return result;
    };
    const int32_t prop = Id("prop");
    BRObjectBase* proto = NewStruct();
    proto->AddObject(prop, PropertyObject_Create(nullptr, nullptr, setter), 0);
    BRObjectBase* s = NewStruct();
    s->m_prototype = proto;
    ASSERT_TRUE(s->SetVariable(prop, NoArrayIndex, &seven));
    EXPECT_EQ(written, 7);
    EXPECT_EQ(s->FindVar(prop), nullptr);
}

TEST_F(VariableTest, MemberReadsByTarget) {
    AddObject(3, -1, OBJECT_FLAG_VISIBLE, "obj_three");
    CInstance* a = Spawn(3);
    const int32_t hp = Id("hp");
    RValue nine = Number(9);
    a->SetVariable(hp, NoArrayIndex, &nine);

    ScopedRValue out;
    RValue target = Number(a->id);
    ASSERT_TRUE(RValue_GetMember(&target, hp, ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(out.val, 9);
    RValue_AssignUndefined(&out);
    RValue object = Number(3.7); // truncated to object 3
    ASSERT_TRUE(RValue_GetMember(&object, hp, ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(out.val, 9);
    RValue ref;
    RValue_InitRefValue(&ref, REFTYPE_INSTANCE, a->id);
    ref.flags = 0;
    RValue_AssignUndefined(&out);
    ASSERT_TRUE(RValue_GetMember(&ref, hp, ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(out.val, 9);

    RValue noone = Number(-4);
    RValue_AssignReal(&out, 1);
    ASSERT_TRUE(RValue_GetMember(&noone, hp, ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(out.kind, static_cast<uint32_t>(VALUE_UNDEFINED));

    GlobalObject_Create(0);
    RValue global = Number(-5);
    Variable_Global_Set(hp, NoArrayIndex, &nine);
    ASSERT_TRUE(RValue_GetMember(&global, hp, ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(out.val, 9);

    // All: nothing without a room, and no report for it.
    RValue all = Number(-3);
    EXPECT_FALSE(RValue_GetMember(&all, hp, ARRAY_INDEX_WHOLE, &out, false));
    CurrentRoom = &room_;
    Room_AddInstance(a);
    ASSERT_TRUE(RValue_GetMember(&all, hp, ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(out.val, 9);
}

TEST_F(VariableTest, AMemberReadOfAMissingOrDyingInstanceSaysSoAndKeepsTheValue) {
    CInstance* dying = Spawn();
    dying->m_Instflags |= INSTFLAG_MARKED;
    for (int32_t id : {dying->id, 123456}) {
        ScopedRValue out;
        RValue_AssignReal(&out, 42);
        RValue target = Number(id);
        EXPECT_TRUE(RValue_GetMember(&target, Id("hp"), ARRAY_INDEX_WHOLE, &out, false)) << id;
        EXPECT_EQ(out.val, 42) << id;
        EXPECT_EQ(Variable_LastAccessStatus(), VARIABLE_ACCESS_NO_INSTANCE) << id;
        EXPECT_TRUE(g_VariableInstanceNotFound) << id;
    }
}

TEST_F(VariableTest, FailedMemberReadsNameWhatFailed) {
    AddObject(7, -1, OBJECT_FLAG_VISIBLE, "obj_seven");
    AddObject(8, -1, OBJECT_FLAG_VISIBLE, "obj_eight");
    CInstance* a = Spawn(8);
    const int32_t hp = Id("hp");
    const int32_t list = Id("list");
    RValue element = Number(1);
    a->SetVariable(list, 1, &element); // two elements
    BRObjectBase* s = NewStruct();
    s->SetVariable(list, 1, &element);
    g_RunningSelf = a;

    char structText[128];
    snprintf(structText, sizeof structText, "Unable to get variable hp from object %p\n",
             static_cast<void*>(s));
    const struct {
        RValue target;
        int32_t id;
        int32_t index;
        std::string message;
    } cases[] = {
        {Object(s), hp, ARRAY_INDEX_WHOLE, structText},
        {Object(s), list, 5,
         "Variable Index [5] out of range [2] - -1." + std::to_string(list) + "(" + std::to_string(list) +
             ",5)"},
        {Number(a->id), hp, ARRAY_INDEX_WHOLE,
         "Variable Get " + std::to_string(a->id) + " (" + std::to_string(hp) + ", -2147483648)"},
        {Number(a->id), list, 5,
         "Variable Index [5] out of range [2] - " + std::to_string(a->id) + "." + std::to_string(list) + "(" +
             std::to_string(list) + ",5)"},
        {Number(7), hp, ARRAY_INDEX_WHOLE,
         "Unable to find any instance for object index '7' name 'obj_seven'"},
        {Number(-1), hp, 0, "Variable Get " + std::to_string(a->id) + " (" + std::to_string(hp) + ", 0)"},
        {Number(-7), hp, 0, "Variable Get -7 (" + std::to_string(hp) + ", 0)"},
    };
    for (const auto& c : cases) {
        ScopedRValue out;
        EXPECT_EQ(ErrorOf([&] { RValue_GetMember(&c.target, c.id, c.index, &out, false); }), c.message);
    }
}

// --- writes by target -------------------------------------------------------------------------------------

TEST_F(VariableTest, TargetWritesReachEveryLiveInstanceOfTheTarget) {
    CObjectType* parent = AddObject(1, -1, OBJECT_FLAG_VISIBLE, "obj_parent");
    CObjectType* child = AddObject(2, -1, OBJECT_FLAG_VISIBLE, "obj_child");
    child->m_pParent = parent;
    child->m_parentIndex = 1;
    AddObject(3, -1, OBJECT_FLAG_VISIBLE, "obj_other");
    CurrentRoom = &room_;
    CInstance* p = Spawn(1, true);
    CInstance* c = Spawn(2, true);
    CInstance* o = Spawn(3, true);
    CInstance* dead = Spawn(2, true);
    dead->m_Instflags |= INSTFLAG_MARKED;
    const int32_t hp = Id("hp");

    RValue one = Number(1);
    ASSERT_TRUE(Variable_SetByTarget(1, hp, NoArrayIndex, &one));
    EXPECT_EQ(p->FindVar(hp)->val, 1);
    EXPECT_EQ(c->FindVar(hp)->val, 1) << "descendants are the parent's instances";
    EXPECT_EQ(o->FindVar(hp), nullptr);
    EXPECT_EQ(dead->FindVar(hp), nullptr);

    RValue two = Number(2);
    ASSERT_TRUE(Variable_SetByTarget(-3, hp, NoArrayIndex, &two));
    for (CInstance* i : {p, c, o}) EXPECT_EQ(i->FindVar(hp)->val, 2);

    RValue three = Number(3);
    ASSERT_TRUE(Variable_SetByTarget(o->id, Builtin("x"), NoArrayIndex, &three));
    EXPECT_EQ(o->i_x, 3) << "through the instance's setter";

    // The member path writes without reports; its built-in ids still reach the setters.
    RValue four = Number(4);
    RValue target = Number(2);
    ASSERT_TRUE(RValue_SetMember(&target, Builtin("x"), NoArrayIndex, &four));
    EXPECT_EQ(c->i_x, 4);
    EXPECT_EQ(c->FindVar(Builtin("x")), nullptr);
    RValue gone = Number(dead->id);
    EXPECT_FALSE(RValue_SetMember(&gone, hp, NoArrayIndex, &four));
    EXPECT_EQ(Variable_LastAccessStatus(), VARIABLE_ACCESS_NO_INSTANCE);
    RValue none = Number(9);
    EXPECT_FALSE(RValue_SetMember(&none, hp, NoArrayIndex, &four));

    // A changed instance of the ancestry is written once, also when it is on the list.
    CInstance* changed = Spawn(3);
    changed->ChangeObject(2); // joins the changed-instances list; its lists follow later
    Runner_AddChangedInstance(c);
    static int calls = 0;
    calls = 0;
    auto counting = [](BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) -> RValue& {
        ++calls;
        return result;
    };
    const int32_t prop = Id("prop");
    BRObjectBase* proto = NewStruct();
    proto->AddObject(prop, PropertyObject_Create(nullptr, nullptr, counting), 0);
    for (CInstance* i : {p, c, changed}) i->m_prototype = proto;
    ASSERT_TRUE(Variable_SetByTarget(1, prop, NoArrayIndex, &one));
    EXPECT_EQ(calls, 3) << "parent, child and the changed instance, each once";
}

TEST_F(VariableTest, TargetWritesWithoutInstancesReport) {
    AddObject(5, -1, OBJECT_FLAG_VISIBLE, "obj_five");
    const int32_t hp = Id("hp");
    RValue one = Number(1);
    EXPECT_EQ(ErrorOf([&] { Variable_SetByTarget(5, hp, NoArrayIndex, &one); }),
              "Unable to find any instance for object index '5' name 'obj_five'");
    EXPECT_EQ(ErrorOf([&] { Variable_SetByTarget(6, hp, NoArrayIndex, &one); }),
              "Unable to find any instance for object index '6' name '(null)'");
    EXPECT_EQ(ErrorOf([&] { Variable_SetByTarget(100999, hp, NoArrayIndex, &one); }),
              "Unable to find any instance for object index '100999'");
    CurrentRoom = &room_;
    EXPECT_EQ(ErrorOf([&] { Variable_SetByTarget(-3, hp, NoArrayIndex, &one); }),
              "Unable to find any instance for object index '-3'");
    EXPECT_FALSE(Variable_SetByTarget(-4, hp, NoArrayIndex, &one));

    // Struct member writes never report.
    BRObjectBase* s = NewStruct();
    RValue value = Object(s);
    EXPECT_EQ(ErrorOf([&] { RValue_SetMemberIfTarget(&value, hp, NoArrayIndex, &one); }), "<no error>");
    EXPECT_EQ(s->FindVar(hp)->val, 1);
    RValue text;
    RValue_InitUndefined(&text);
    text.flags = 0;
    EXPECT_FALSE(RValue_SetMemberIfTarget(&text, hp, NoArrayIndex, &one));
}

TEST_F(VariableTest, FindByIdOrObjectPrefersChangedThenPendingInstances) {
    AddObject(4, -1, OBJECT_FLAG_VISIBLE, "obj_four");
    CInstance* first = Spawn(4);
    CInstance* pending = Spawn(4);
    Runner_AddPendingInstance(pending);
    EXPECT_EQ(Instance_FindByIdOrObject(4), pending);
    CInstance* changed = Spawn(4);
    Runner_AddChangedInstance(changed);
    EXPECT_EQ(Instance_FindByIdOrObject(4), changed);
    EXPECT_EQ(Instance_FindByIdOrObject(first->id), first);
    EXPECT_EQ(ErrorOf([] { Instance_FindByIdOrObject(9); }),
              "Unable to find any instance for object index '9' name '(null)'");
}

TEST_F(VariableTest, AsObjectGivesWhatAValueDesignates) {
    AddObject(1, -1, OBJECT_FLAG_VISIBLE, "obj_one");
    AddObject(4, -1, OBJECT_FLAG_VISIBLE, "obj_four");
    CInstance* one = Spawn(1);
    CInstance* four = Spawn(4);
    BRObjectBase* s = NewStruct();
    RValue value;
    RValue_InitObject(&value, s);
    EXPECT_EQ(RValue_AsObject(&value), s);
    RValue_InitRefValue(&value, REFTYPE_OBJECT, 4);
    EXPECT_EQ(RValue_AsObject(&value), four);
    RValue_InitRefValue(&value, REFTYPE_INSTANCE, one->id);
    EXPECT_EQ(RValue_AsObject(&value), one);
    value = Number(four->id);
    EXPECT_EQ(RValue_AsObject(&value), four);
    RValue_InitInt32(&value, 4);
    EXPECT_EQ(RValue_AsObject(&value), four);
    RValue_InitInt64(&value, one->id);
    EXPECT_EQ(RValue_AsObject(&value), one);
    RValue_InitBool(&value, 1);
    EXPECT_EQ(RValue_AsObject(&value), one);
    // Refs of other types and other kinds designate nothing.
    RValue_InitRefValue(&value, REFTYPE_SPRITE, 4);
    EXPECT_EQ(RValue_AsObject(&value), nullptr);
    RValue_InitUndefined(&value);
    EXPECT_EQ(RValue_AsObject(&value), nullptr);
    ScopedRValue text;
    RValue_SetString(&text, "4");
    EXPECT_EQ(RValue_AsObject(&text), nullptr);
    EXPECT_EQ(ErrorOf([] {
                  RValue missing = Number(9);
                  RValue_AsObject(&missing);
              }),
              "Unable to find any instance for object index '9' name '(null)'");
}

TEST_F(VariableTest, OwnerNamesForMessages) {
    AddObject(1, -1, OBJECT_FLAG_VISIBLE, "obj_one");
    CInstance* a = Spawn(1);
    BRObjectBase* s = NewStruct();
    BRObjectBase* scripted = NewStruct();
    scripted->m_className = "txl_Script_Enemy";
    GlobalObject_Create(0);
    Variable_SetGlobalVarFlag(Id("gv"), true);

    EXPECT_STREQ(Variable_OwnerName(a, s, -1, 0), "obj_one");
    EXPECT_STREQ(Variable_OwnerName(a, s, -2, 0), "Object");
    EXPECT_STREQ(Variable_OwnerName(a, scripted, -2, 0), "Enemy");
    EXPECT_STREQ(Variable_OwnerName(s, Struct_SharedPrototype(), -2, 0), "struct");
    EXPECT_STREQ(Variable_OwnerName(a, s, 1, 0), "obj_one");
    EXPECT_STREQ(Variable_OwnerName(a, s, a->id, 0), "obj_one");
    EXPECT_STREQ(Variable_OwnerName(a, s, -5, 0), "struct");
    EXPECT_STREQ(Variable_OwnerName(a, s, -6, Id("gv")), "struct") << "-6 on a global variable";
    EXPECT_STREQ(Variable_OwnerName(a, s, -6, Builtin("score")), "struct") << "-6 on a global built-in";
    EXPECT_STREQ(Variable_OwnerName(a, s, -8, Id("hp")), "obj_one") << "-8 on anything else is self";
    EXPECT_FALSE(g_VariableInstanceNotFound);
    EXPECT_STREQ(Variable_OwnerName(a, s, -4, 0), "<unknown_object>");
    EXPECT_TRUE(g_VariableInstanceNotFound);
}

// --- built-in instance variables ------------------------------------------------------------------------

TEST_F(VariableTest, BuiltinAccessorsConvertAndTest) {
    CInstance* a = Spawn();
    auto set = [&](const char* name, double v, int32_t index = NoArrayIndex) {
        RValue value = Number(v);
        EXPECT_TRUE(BuiltinVariable_Set(a, Builtin(name), index, &value)) << name;
    };
    auto get = [&](const char* name, int32_t index = NoArrayIndex) {
        ScopedRValue out;
        EXPECT_TRUE(BuiltinVariable_Get(a, Builtin(name), index, &out)) << name;
        return out.kind == VALUE_REF ? static_cast<double>(RValue_RefIndex(out)) : out.val;
    };
    set("alarm", 2.9, 3);
    EXPECT_EQ(a->timer[3], 2);
    set("alarm", -2.9, 3);
    EXPECT_EQ(a->timer[3], -2);
    set("alarm", 5, 12); // outside 0..11: alarm 0
    EXPECT_EQ(a->timer[0], 5);
    EXPECT_EQ(get("alarm", -1), 5);
    EXPECT_EQ(get("alarm"), 5);

    const struct {
        double value;
        bool visible;
        bool loop;
    } truth[] = {
        {0.5, false, false}, {0.6, true, true}, {-1, true, false}, {1.5, true, true}, {0.4, false, false}};
    for (const auto& t : truth) {
        set("visible", t.value);
        set("timeline_loop", t.value);
        EXPECT_EQ(get("visible"), t.visible ? 1 : 0) << t.value;
        EXPECT_EQ(get("timeline_loop"), t.loop ? 1 : 0) << t.value;
    }

    EXPECT_EQ(get("path_scale"), 1);
    EXPECT_EQ(get("timeline_speed"), -1);
    set("path_speed", 2);
    EXPECT_EQ(get("path_scale"), 0) << "the record made by the write";
    EXPECT_EQ(get("timeline_speed"), 1);

    // Writing the image index drops the frames a wrap left for DrawSelf.
    a->i_imagewrapoffset = 4;
    set("image_index", 1);
    EXPECT_EQ(a->i_imagewrapoffset, 0);
    a->i_imagewrapoffset = 4;
    set("image_single", 3);
    EXPECT_EQ(a->i_imagewrapoffset, 0);
    EXPECT_EQ(a->i_imagespeed, 0);
    EXPECT_EQ(get("image_single"), 3);
    set("image_single", -1);
    EXPECT_EQ(a->i_imagespeed, 1);
    EXPECT_EQ(a->i_imageindex, 3);

    a->i_depth = 10;
    set("depth", 10);
    EXPECT_FALSE(Runner_IsLayerMove(a)) << "an unchanged depth moves nothing";
    set("depth", 20);
    EXPECT_TRUE(Runner_IsLayerMove(a));

    EXPECT_EQ(get("id"), a->id);
    ScopedRValue out;
    BRObjectBase* s = NewStruct();
    ASSERT_TRUE(BuiltinVariable_Get(s, Builtin("id"), NoArrayIndex, &out));
    EXPECT_EQ(out.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(out.val, -1) << "a plain struct has id -1";
}

} // namespace
