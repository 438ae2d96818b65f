#include <cmath>
#include <memory>
#include <vector>

#include "calls_fixture.h"
#include "runtime/array.h"
#include "runtime/asset_names.h"
#include "runtime/call_operations.h"
#include "runtime/code_entry.h"
#include "runtime/conversions.h"
#include "runtime/internal_functions.h"
#include "runtime/method.h"
#include "runtime/object_table.h"
#include "runtime/static_struct.h"
#include "runtime/text_form.h"
#include "runtime/variable_access.h"
#include "runtime/with_iterator.h"

namespace {

// --- compiled test functions ------------------------------------------------------------------------------

BRObjectBase* g_SeenSelf = nullptr;
BRObjectBase* g_SeenOther = nullptr;
int32_t g_SeenArgc = -1;

// Records its self, other and argument count; answers the sum of its number arguments.
RValue& Record(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t argc, RValue** args) {
    TestFrame frame("txl_Script_record");
    g_SeenSelf = self;
    g_SeenOther = other;
    g_SeenArgc = argc;
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i) sum += RValue_ToReal(args[i]);
    RValue_AssignReal(&result, sum);
    return result;
}

// Constructors that keep the compiled protocol: own static struct fetched once, a parent called
// through Constructor_EnterNew, the chain and class names set the first time, the prologue.
struct ConstructorState {
    int32_t index = -1;
    BRObjectBase* own = nullptr;
    bool ran = false;
};
ConstructorState g_Parent, g_Child;
int g_ChainSetups = 0;

RValue& Parent(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t argc, RValue** args) {
    TestFrame frame("txl_Script_Parent");
    if (!g_Parent.own) g_Parent.own = Script_GetStaticStruct(g_Parent.index);
    Constructor_Prologue(self, g_Parent.own);
    if (!g_Parent.ran) {
        g_Parent.own->AddRealByName("instances", 0, 0); // a static variable
        g_Parent.ran = true;
    }
    RValue* count = BRObjectBase_FindVarByName(g_Parent.own, "instances");
    RValue_AssignReal(count, count->val + 1);
    self->AddRealByName("a", argc > 0 ? RValue_ToReal(args[0]) : -1, 0);
    return result;
}

RValue& Child(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t argc, RValue** args) {
    TestFrame frame("txl_Script_Child");
    if (!g_Child.own) g_Child.own = Script_GetStaticStruct(g_Child.index);
    Constructor_EnterNew();
    {
        RValue parentArgument;
        RValue_InitReal(&parentArgument, argc > 0 ? RValue_ToReal(args[0]) * 10 : -1);
        RValue* pointer = &parentArgument;
        ScopedRValue ignored;
        Parent(self, other, ignored, 1, &pointer);
    }
    if (!g_Child.ran) {
        BRObjectBase::SetPrototypeChain(self, g_Child.own, Script_GetStaticStruct(g_Parent.index));
        BRObjectBase_SetClassName(g_Child.own, "txl_Script_Child");
        BRObjectBase_SetClassName(self, "txl_Script_Child");
        ++g_ChainSetups;
    }
    Constructor_Prologue(self, g_Child.own);
    g_Child.ran = true;
    self->AddRealByName("b", argc > 0 ? RValue_ToReal(args[0]) : -1, 0);
    return result;
}

const BuiltinFunctionRecord* g_SeenBuiltin = nullptr;
int32_t g_BuiltinArgc = -1;
void TestBuiltin(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    g_SeenBuiltin = CurrentBuiltin;
    g_BuiltinArgc = argc;
    RValue_AssignReal(&result, argc > 0 ? RValue_ToReal(&args[0]) * 2 : 0);
    if (argc > 1) ReportRuntimeError("builtin failed");
}

class CallLayerTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        g_Parent = ConstructorState{};
        g_Child = ConstructorState{};
        g_ChainSetups = 0;
        g_Parent.index = Scripts().Add("Parent", Parent, true);
        g_Child.index = Scripts().Add("Child", Child, true);
        recordIndex_ = Scripts().Add("record", Record);
        g_MethodCallerSelfIsOther = true;
        Console().clear();
    }
    void TearDown() override {
        g_MethodCallerSelfIsOther = true;
        CallsTest::TearDown();
    }
    // new(constructor, arguments...) -> the result struct.
    static BRObjectBase* New(const RValue& constructor, std::vector<RValue> arguments = {}) {
        arguments.insert(arguments.begin(), constructor);
        ScopedRValue result;
        F_NewTXLObject(result, nullptr, nullptr, static_cast<int32_t>(arguments.size()), arguments.data());
        return (result.kind & KIND_MASK) == VALUE_OBJECT ? result.pObj : nullptr;
    }
    // The class a struct was made by: its prototype's class name (its own without one), without
    // the compiled prefix, "___struct___" as "struct".
    static std::string ClassOf(BRObjectBase* object) {
        const char* name = object->m_prototype ? object->m_prototype->m_className : object->m_className;
        std::string text = name ? name : "<unknown>";
        if (text.rfind("txl_Script_", 0) == 0) text = text.substr(11);
        return text.rfind("___struct___", 0) == 0 ? "struct" : text;
    }
    int32_t recordIndex_ = -1;
};

// --- new -------------------------------------------------------------------------------------------------

TEST_F(CallLayerTest, NewWithoutArgumentsGivesAnEmptyStruct) {
    ScopedRValue result;
    F_NewTXLObject(result, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(result.kind, VALUE_OBJECT);
    EXPECT_STREQ(result.pObj->m_className, "struct");
    EXPECT_EQ(result.pObj->m_prototype, StructPrototype());
    // No variables: a record taken from the reuse list keeps its emptied map.
    EXPECT_TRUE(result.pObj->m_variables == nullptr || result.pObj->m_variables->m_count == 0);
    EXPECT_EQ(ClassOf(result.pObj), "struct");
}

TEST_F(CallLayerTest, NewRefusesWhatIsNoConstructor) {
    RValue plain = ObjectValue(Method_ForFunctionIndex(recordIndex_));
    RValue notAFunction = ObjectValue(JS_NewObject());
    RValue unset;
    RValue_InitUnset(&unset);
    struct Case {
        RValue constructor;
        const char* message;
    } cases[] = {
        {plain, "target function for 'new' must be a constructor"},
        {notAFunction, "Trying to construct something that isn't a function"},
        {Number(7), "Trying to construct something that isn't a function"},
        {Number(100000 + 99), "Trying to construct something that isn't a function"},
        // The missing constructor is the error the caller sees, not a later refusal.
        {unset, "Trying to find a constructor which does not exist"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { New(c.constructor); }), c.message);
    EXPECT_EQ(PendingNewCount, 0);
    EXPECT_EQ(GCContainer_Depth(), 0);
}

TEST_F(CallLayerTest, NewByScriptNumberRunsTheConstructorOnANewStruct) {
    BRObjectBase* made = New(Number(g_Parent.index), {Number(4)});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(NumberVar(made, "a"), 4);
    EXPECT_EQ(made->m_prototype, Script_GetStaticStruct(g_Parent.index));
    EXPECT_EQ(ClassOf(made), "Parent");
    // The constructor is now a global of its name, and the next `new` takes it from there.
    RValue* global = BRObjectBase_FindVarByName(g_pGlobal, "Parent");
    ASSERT_NE(global, nullptr);
    EXPECT_NE(RValue_AsMethod(global), nullptr);
    BRObjectBase* second = New(*global, {Number(5)});
    EXPECT_EQ(NumberVar(second, "a"), 5);
    EXPECT_EQ(NumberVar(g_Parent.own, "instances"), 2) << "static variables live in the static struct";
    EXPECT_EQ(PendingNewCount, 0);
    EXPECT_EQ(Console(), "") << "nothing is reported for constructors called through new";
}

TEST_F(CallLayerTest, DerivedConstructorSetsItsChainOnce) {
    BRObjectBase* first = New(Number(g_Child.index), {Number(2)});
    BRObjectBase* second = New(Number(g_Child.index), {Number(3)});
    BRObjectBase* childStatic = Script_GetStaticStruct(g_Child.index);
    BRObjectBase* parentStatic = Script_GetStaticStruct(g_Parent.index);
    EXPECT_EQ(g_ChainSetups, 1);
    for (BRObjectBase* made : {first, second}) {
        EXPECT_EQ(made->m_prototype, childStatic);
        EXPECT_EQ(ClassOf(made), "Child");
    }
    EXPECT_EQ(childStatic->m_prototype, parentStatic);
    EXPECT_STREQ(childStatic->m_className, "txl_Script_Child");
    EXPECT_STREQ(parentStatic->m_className, "txl_Script_Parent");
    EXPECT_EQ(NumberVar(second, "a"), 30);
    EXPECT_EQ(NumberVar(second, "b"), 3);
    EXPECT_EQ(PendingNewCount, 0);
    EXPECT_EQ(Console(), "");
}

TEST_F(CallLayerTest, EveryDirectConstructorCallIsReportedAndRuns) {
    RValue constructor = ObjectValue(Method_ForFunctionIndex(g_Parent.index));
    for (int call = 1; call <= 3; ++call) {
        BRObjectBase* self = JS_NewObject();
        RValue argument = Number(call);
        RValue* pointer = &argument;
        ScopedRValue result;
        Method_Call(self, nullptr, result, 1, constructor, &pointer);
        EXPECT_EQ(NumberVar(self, "a"), call) << "the call goes on";
        EXPECT_EQ(self->m_prototype, Script_GetStaticStruct(g_Parent.index));
        EXPECT_EQ(PendingNewCount, 0);
        EXPECT_EQ(
            Count(Console(), "calling a constructor directly - constructors should only be called using new"),
            call);
    }
    EXPECT_TRUE(g_ErrorOccurredVariable);
}

// --- calling ---------------------------------------------------------------------------------------------

TEST_F(CallLayerTest, MethodCallOfAnInvalidFunctionNumberReportsBothTexts) {
    for (int32_t n : {99999, 100000 + 77, -5}) {
        RValue callable = Number(n);
        ScopedRValue result;
        EXPECT_EQ(ErrorOf([&] { Method_Call(nullptr, nullptr, result, 0, callable, nullptr); }),
                  "attempting to call invalid function with script index " + std::to_string(n) +
                      "\nargument is not a method, unable to call");
    }
    RValue text;
    RValue_InitUndefined(&text);
    RValue_SetString(&text, "record");
    ScopedRValue result;
    EXPECT_EQ(ErrorOf([&] { Method_Call(nullptr, nullptr, result, 0, text, nullptr); }),
              "argument is not a method, unable to call");
    RValue_Release(&text);
    RValue notMethod = ObjectValue(JS_NewObject());
    EXPECT_EQ(ErrorOf([&] { Method_Call(nullptr, nullptr, result, 0, notMethod, nullptr); }),
              "argument is not a method, unable to call");
}

TEST_F(CallLayerTest, MethodCallBindsSelfAndOther) {
    BRObjectBase* caller = JS_NewObject();
    BRObjectBase* callerOther = JS_NewObject();
    BRObjectBase* bound = JS_NewObject();
    RValue args[3] = {Number(1), Number(2), Number(3)};
    RValue* pointers[3] = {&args[0], &args[1], &args[2]};

    // A function number runs unbound, with the caller's self and other.
    ScopedRValue result;
    Method_Call(caller, callerOther, result, 3, Number(recordIndex_), pointers);
    EXPECT_EQ(result.val, 6);
    EXPECT_EQ(g_SeenSelf, caller);
    EXPECT_EQ(g_SeenOther, callerOther);

    ScopedRValue boundMethod;
    Method_Create(&boundMethod, Record, bound);
    Method_Call(caller, callerOther, result, 0, boundMethod, nullptr);
    EXPECT_EQ(g_SeenSelf, bound);
    EXPECT_EQ(g_SeenOther, caller) << "the caller's self becomes other";
    g_MethodCallerSelfIsOther = false;
    Method_Call(caller, callerOther, result, 0, boundMethod, nullptr);
    EXPECT_EQ(g_SeenOther, callerOther);

    // Method_Invoke: the bound self, and the given self as other.
    ScopedRValue invoked;
    EXPECT_EQ(Method_Invoke(caller, &invoked, &boundMethod, 1, args), 0);
    EXPECT_EQ(g_SeenSelf, bound);
    EXPECT_EQ(g_SeenOther, caller);
    EXPECT_EQ(invoked.val, 1);
    EXPECT_EQ(Method_Invoke(caller, &invoked, &args[0], 0, nullptr), 1) << "no method object";

    // A method made on a script function takes its name, static struct and constructor flag.
    auto* method = static_cast<CScriptRef*>(boundMethod.pObj);
    EXPECT_STREQ(method->m_functionName, "txl_Script_record");
    EXPECT_EQ(method->m_staticStruct, Script_GetStaticStruct(recordIndex_));
    EXPECT_FALSE(method->m_flags & OBJFLAG_CONSTRUCTOR);
    ScopedRValue constructor;
    Method_Create(&constructor, Parent, nullptr);
    EXPECT_TRUE(constructor.pObj->m_flags & OBJFLAG_CONSTRUCTOR);

    // The initialiser makes the same method in storage that holds nothing.
    ScopedRValue initialised;
    RValue_InitMethod(&initialised, Record, bound);
    ASSERT_NE(RValue_AsMethod(&initialised), nullptr);
    EXPECT_STREQ(RValue_AsMethod(&initialised)->m_functionName, "txl_Script_record");
    Method_Call(caller, callerOther, result, 0, initialised, nullptr);
    EXPECT_EQ(g_SeenSelf, bound);
}

TEST_F(CallLayerTest, BuiltinCallByIndexSetsAndRestoresTheCurrentBuiltin) {
    Function_Add("test_double", TestBuiltin, -1, true);
    const int32_t id = Function_Find("test_double");
    RValue args[2] = {Number(21), Number(0)};
    RValue* pointers[2] = {&args[0], &args[1]};
    ScopedRValue result;
    RValue_SetString(&result, "old payload released");
    Builtin_CallByIndex(nullptr, nullptr, result, 1, id, pointers);
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.val, 42);
    EXPECT_EQ(g_SeenBuiltin, Function_Record(id));
    EXPECT_EQ(CurrentBuiltin, nullptr);
    EXPECT_EQ(ErrorOf([&] { Builtin_CallByIndex(nullptr, nullptr, result, 2, id, pointers); }),
              "builtin failed");
    EXPECT_EQ(CurrentBuiltin, nullptr) << "restored when the built-in raises";
    EXPECT_EQ(
        ErrorOf([&] { Builtin_CallByIndex(nullptr, nullptr, result, 0, Function_Count() + 5, nullptr); }),
        "attempting to call invalid function with script index " + std::to_string(Function_Count() + 5));
}

TEST_F(CallLayerTest, StaticStructsAreMadeOnceAndCached) {
    EXPECT_EQ(Script_GetStaticStruct(99999), nullptr);
    BRObjectBase* s = Script_GetStaticStruct(recordIndex_);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Script_GetStaticStruct(recordIndex_), s);
    EXPECT_STREQ(s->m_className, "txl_Script_record");
    EXPECT_NE(s->m_prototype, nullptr);
    EXPECT_TRUE(GlobalObjectContainer()->Contains(s));
    BRObjectBase_SetClassName(s, "renamed");
    EXPECT_STREQ(s->m_className, "txl_Script_record") << "a class name is set once";
    BRObjectBase_SetClassName(nullptr, "no-op");
    EXPECT_EQ(Script_GetStaticStruct(100000 + 500), nullptr);
}

TEST_F(CallLayerTest, BuiltinCallStringFormatsPlaceholders) {
    RValue format;
    RValue_InitUndefined(&format);
    RValue_SetString(&format, "{0} of {1}, {2} and {{0}}");
    RValue three = Number(3);
    RValue x;
    RValue_InitUndefined(&x);
    RValue_SetString(&x, "x");
    RValue* pointers[3] = {&format, &three, &x};
    ScopedRValue result;
    Builtin_CallString(nullptr, nullptr, result, 3, pointers);
    EXPECT_EQ(Text(result), "3 of x, {2} and {{0}}");
    RValue_Release(&format);
    RValue_Release(&x);
}

TEST_F(CallLayerTest, ExtensionFunctionsDoNothingWhileNoneIsLoaded) {
    ScopedRValue result;
    RValue_AssignReal(&result, 5);
    Extension_CallByIndex(nullptr, nullptr, result, 0, 500001, nullptr);
    EXPECT_EQ(result.kind, VALUE_UNDEFINED);
    EXPECT_FALSE(Value_IsFunction(&static_cast<const RValue&>(Number(500001))));
}

TEST_F(CallLayerTest, MethodBuiltinBindsAndInterns) {
    auto method = [](RValue self, RValue function) {
        RValue args[2] = {self, function};
        ScopedRValue result;
        F_Method(result, nullptr, nullptr, 2, args);
        return result.kind == VALUE_OBJECT ? static_cast<CScriptRef*>(result.pObj) : nullptr;
    };
    CScriptRef* first = method(Undefined(), Number(recordIndex_));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(method(Undefined(), Number(recordIndex_)), first) << "unbound methods are interned";
    EXPECT_STREQ(first->m_className, "method");
    EXPECT_EQ(first->m_prototype, MethodObjectPrototype());
    EXPECT_EQ(Method_GetFunctionIndex(first), recordIndex_);
    BRObjectBase* s = JS_NewObject();
    CScriptRef* bound = method(ObjectValue(s), Number(recordIndex_));
    ASSERT_NE(bound, nullptr);
    EXPECT_NE(method(ObjectValue(s), Number(recordIndex_)), bound) << "bound methods are new each time";
    EXPECT_EQ(bound->m_boundSelf.pObj, s);
    CScriptRef* rebound = method(ObjectValue(JS_NewObject()), ObjectValue(bound));
    ASSERT_NE(rebound, nullptr);
    EXPECT_EQ(rebound->m_compiled, bound->m_compiled) << "the same function, bound anew";
    EXPECT_EQ(method(Number(-16), Number(recordIndex_)), first) << "-16 binds nothing";
    EXPECT_EQ(ErrorOf([&] { method(Number(12345), Number(recordIndex_)); }),
              "Unable to find instance for id 12345");
    EXPECT_EQ(method(Undefined(), Number(-1)), nullptr);
    EXPECT_EQ(method(Undefined(), Number(100000 + 400)), nullptr);
    CScriptRef* builtin = method(Undefined(), Number(Function_Find("method")));
    ASSERT_NE(builtin, nullptr);
    EXPECT_STREQ(builtin->m_className, "Function");
    EXPECT_EQ(method(ObjectValue(s), ObjectValue(builtin)), builtin)
        << "a built-in's function object is not rebound";
    EXPECT_EQ(Method_GetFunctionIndex(builtin), Function_Find("method"));
}

// --- accessors, Arguments and Locals -----------------------------------------------------------------------

double g_SetterSaw = 0;
void Getter(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t, RValue*) {
    RValue_AssignReal(&result, CallsTest::NumberVar(self, "hidden") * 2);
}
void Setter(RValue&, BRObjectBase* self, BRObjectBase*, int32_t argc, RValue* args) {
    g_SetterSaw = argc > 0 ? RValue_ToReal(&args[0]) : -1;
    self->AddRealByName("hidden", g_SetterSaw, 0);
}

TEST_F(CallLayerTest, AccessorPairsRunTheirGetterAndSetter) {
    RValue arguments[2] = {ObjectValue(JS_CreateFunctionObject(Setter, 1, false)),
                           ObjectValue(JS_CreateFunctionObject(Getter, 0, false))};
    RValue pair;
    RValue_InitUndefined(&pair);
    Builtin_CallByIndex(nullptr, nullptr, pair, 2, Function_Find("@@NewProperty@@"),
                        std::vector<RValue*>{&arguments[0], &arguments[1]}.data());
    ASSERT_EQ(pair.kind, VALUE_ACCESSOR);
    BRObjectBase* object = JS_NewObject();
    object->AddRealByName("hidden", 4, 0);
    ScopedRValue read;
    Accessor_CallGetter(object, &read, &pair);
    EXPECT_EQ(read.val, 8);
    RValue value = Number(11);
    Accessor_CallSetter(object, &value, &pair);
    EXPECT_EQ(g_SetterSaw, 11);
    EXPECT_EQ(NumberVar(object, "hidden"), 11);

    // Through the property operations: the pair as a property, read and written by name.
    pair.flags = PROPERTY_FLAGS_ALL;
    JS_DefineOwnProperty(object, "doubled", &pair, false);
    ScopedRValue viaName;
    JS_GetWithAccessor(object, &viaName, "doubled");
    EXPECT_EQ(viaName.val, 22);
    RValue seven = Number(7);
    JS_Put(object, &seven, "doubled", true);
    EXPECT_EQ(NumberVar(object, "hidden"), 7);

    RValue noGetter = pair;
    BRObjectBase* bare = BRObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_ACCESSOR);
    noGetter.pObj = bare;
    Accessor_CallGetter(object, &read, &noGetter);
    EXPECT_EQ(read.kind, VALUE_UNDEFINED);
    EXPECT_EQ(GCContainer_Depth(), 0);
}

TEST_F(CallLayerTest, ArgumentsObjectHoldsLengthElementsAndCallee) {
    CScriptRef* method = JS_CreateFunctionObject(TestBuiltin, 5, false);
    RValue args[3] = {Number(10), Number(20), Number(30)};
    ScopedRValue arguments;
    Arguments_Create(&arguments, method, 3, args, false);
    ASSERT_EQ(arguments.kind, VALUE_OBJECT);
    BRObjectBase* object = arguments.pObj;
    EXPECT_STREQ(object->m_className, "Arguments");
    RValue* length = BRObjectBase_FindVarByName(object, "length");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->val, 3);
    EXPECT_EQ(length->flags, PROPERTY_FLAGS_HIDDEN);
    ScopedRValue element;
    JS_GetOwnProperty(object, &element, "1");
    EXPECT_EQ(element.val, 20);
    EXPECT_EQ(element.flags, PROPERTY_FLAGS_ALL);
    ScopedRValue callee;
    JS_GetOwnProperty(object, &callee, "callee");
    EXPECT_EQ(callee.pObj, method);
    EXPECT_EQ(object->FindVar(1)->pObj->m_slotCount, 5u) << "the declared length sizes the element object";

    ScopedRValue deleted;
    JS_DeleteProperty(object, &deleted, "4", false);
    EXPECT_EQ(deleted.kind, VALUE_BOOL);
    EXPECT_EQ(deleted.val, 1) << "inside the five slots";
    JS_DeleteProperty(object, &deleted, "9", false);
    EXPECT_EQ(deleted.val, 0);

    ScopedRValue small;
    Arguments_Create(&small, nullptr, 3, args, true);
    JS_DeleteProperty(small.pObj, &deleted, "5", false);
    EXPECT_EQ(deleted.val, 0) << "element 5 of three";
    JS_GetOwnProperty(small.pObj, &element, "2");
    EXPECT_EQ(element.val, 30);

    EXPECT_EQ(Locals_Create(0), nullptr);
    BRObjectBase* locals = Locals_Create(4);
    ASSERT_NE(locals, nullptr);
    EXPECT_STREQ(locals->m_className, "Locals");
    EXPECT_EQ(locals->m_slotCount, 4u);
}

TEST_F(CallLayerTest, ByteCodeMethodsRunThroughTheMachinesHook) {
    // No byte-code machine: the hook is empty and nothing runs; with one, it gets the padded
    // arguments and the Locals object, which is freed after the call.
    static int32_t s_argc = -1;
    static BRObjectBase* s_locals = nullptr;
    static RValue s_third;
    g_VMHooks.execute = [](CCode*, BRObjectBase*, BRObjectBase*, RValue* result, BRObjectBase* locals,
                           int32_t argc, RValue* args, BRObjectBase*) {
        s_argc = argc;
        s_locals = locals;
        s_third = args[2];
        RValue_AssignReal(result, 9);
    };
    CScript script;
    script.Load("txl_Script_bytecode", 0);
    script.m_code = new CCode(0, 0);
    script.m_code->m_localsCount = 2;
    auto* method = new CScriptRef();
    method->m_script = &script;
    method->AddRealByName("length", 3, 0);
    RValue one = Number(1);
    ScopedRValue result;
    EXPECT_EQ(Method_CallObject(nullptr, nullptr, &result, method, 1, &one), 0);
    EXPECT_EQ(result.val, 9);
    EXPECT_EQ(s_argc, 3);
    EXPECT_EQ(s_third.kind, VALUE_UNDEFINED) << "a method of length 3 called with one argument";
    ASSERT_NE(s_locals, nullptr);
    EXPECT_EQ(s_locals->m_slot, -1) << "the Locals object is freed at once";
    method->m_script = nullptr;
}

// --- small operations --------------------------------------------------------------------------------------

TEST_F(CallLayerTest, SmallOperations) {
    RValue s;
    RValue_InitString(&s, "ab");
    RValue tail;
    RValue_InitString(&tail, "cd");
    RefString_Append(&s, &tail);
    EXPECT_EQ(Text(s), "abcd");
    EXPECT_EQ(s.pString->count, 1);
    RValue_Release(&tail);
    RValue_AssignReal(&tail, 5);
    RefString_Append(&s, &tail);
    EXPECT_EQ(Text(s), "abcd5");
    RValue_Release(&s);
    RValue empty;
    RValue_InitString(&empty, nullptr);
    EXPECT_EQ(empty.pString->text, nullptr);
    RValue_Release(&empty);

    char* copy = String_Duplicate("text");
    EXPECT_STREQ(copy, "text");
    MemoryManager_Free(copy);
    EXPECT_EQ(String_Duplicate(nullptr), nullptr);

    RValue made;
    RValue_InitNewStruct(&made);
    EXPECT_STREQ(made.pObj->m_className, "struct");

    Asset_RegisterNameLookup(0, [](int32_t index) { return index == 3 ? "obj_three" : nullptr; });
    struct Case {
        std::function<void()> set;
        int32_t target;
        const char* message;
    } cases[] = {
        {[] { ArrayIndexFailure_Set(5, 2); }, 3, "Variable Index [5] out of range [2] - 3.100002(100002,7)"},
        {[] { g_VariableInstanceNotFound = true; }, 3,
         "Unable to find any instance for object index '3' name 'obj_three'"},
        {[] {}, -1, "Variable Get -1 (100002, 7)"},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(ErrorOf([&] { Variable_ReportGetError(c.target, 100002, 7); }), c.message);
    }
    Asset_RegisterNameLookup(0, nullptr);
}

TEST_F(CallLayerTest, StructTextFormCallsToStringThroughMethodInvoke) {
    BRObjectBase* s = JS_NewObject();
    s->AddRealByName("a", 1, 0);
    RValue text;
    RValue_InitUndefined(&text);
    RValue_SetString(&text, "x");
    s->AddValueByName("b", &text, 0);
    RValue_Release(&text);
    s->AddValueByName("@@hidden@@", &static_cast<const RValue&>(Number(2)), 0);
    BRObjectBase* inner = JS_NewObject();
    inner->AddObjectByName("back", s, 0);
    s->AddObjectByName("inner", inner, 0);
    RValue value = ObjectValue(s);
    char* form = RValue_TextForm(&value);
    EXPECT_STREQ(form, "{ a : 1, b : \"x\", inner : { back : \"Warning: recursive struct found\" } }");
    MemoryManager_Free(form);

    // A struct whose toString is a bound method: the text is its answer.
    ScopedRValue method;
    Method_Create(
        &method,
        [](BRObjectBase* self, BRObjectBase*, RValue& result, int32_t, RValue**) -> RValue& {
            RValue_SetString(&result, self && self->m_className ? self->m_className : "?");
            return result;
        },
        nullptr);
    BRObjectBase* custom = JS_NewObject();
    custom->m_className = "custom";
    custom->AddValueByName("toString", &method, 0);
    RValue customValue = ObjectValue(custom);
    form = RValue_TextForm(&customValue);
    EXPECT_STREQ(form, "custom");
    MemoryManager_Free(form);
}

} // namespace
