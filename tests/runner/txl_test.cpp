// Scripts written in the authoring layer, loaded from a written data file and run through the
// table of compiled functions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "loader_fixture.h"
#include "runtime/calls.h"
#include "runtime/collector.h"
#include "runtime/global_object.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/property_object.h"
#include "runtime/txl/txl.h"
#include "runtime/variable_map.h"

namespace {

TXL_VAR(count);
TXL_VAR(name);
TXL_GLOBAL(total);
TXL_FUNC(typeof);
TXL_SCRIPT_SLOT(scr_sum);

std::vector<std::string> g_Trace; // stack-trace frames seen by scr_trace, innermost first

// function scr_counter() { return {count: 0, name: "c"}; }
TXL_SCRIPT(scr_counter) {
    TXL_ENTER(scr_counter);
    return c.Return(result, txl::Struct({{v_count, 0}, {v_name, "c"}}));
}

// function scr_bump(counter, by) { counter.count += by; global.total += by; return counter.count; }
TXL_SCRIPT(scr_bump) {
    TXL_ENTER(scr_bump);
    txl::Value counter = c.Arg(0);
    txl::Member(counter, v_count) += c.Arg(1);
    txl::Global(g_total) += c.Arg(1);
    return c.Return(result, txl::Member(counter, v_count));
}

// function scr_sum(items) { var s = 0; for (var i = 0; i < array_length(items); i++) s += items[i]; return s;
// }
TXL_SCRIPT(scr_sum) {
    TXL_ENTER(scr_sum);
    txl::Value items = c.Arg(0);
    txl::Value s = 0;
    for (int32_t i = 0; i < txl::Length(items); ++i) s += txl::Element(items, i);
    return c.Return(result, s);
}

// function scr_describe(x) { return typeof(x) + ":" + string(scr_sum([1, 2, x])) + ":" + string(scr_sum([x,
// x])); }
TXL_SCRIPT(scr_describe) {
    TXL_ENTER(scr_describe);
    txl::Value x = c.Arg(0);
    txl::Value sum = c.CallScript(txl_Script_scr_sum, 1, txl::Array({1, 2, x}));
    txl::Value bySlot = c.Call(s_scr_sum, txl::Array({x, x}));
    return c.Return(result, c.Call(f_typeof, x) + ":" + txl::String(sum) + ":" + txl::String(bySlot));
}

// function scr_trace() { record the frames; throw "boom"; }
TXL_SCRIPT(scr_trace) {
    TXL_ENTER(scr_trace);
    c.Line(3);
    for (StackTraceFrame* f = g_StackTraceTop; f; f = f->next) g_Trace.push_back(f->name);
    txl::Throw(txl::Value("boom"));
}

// function scr_catch() { try { scr_trace(); } catch (e) { return e + " caught"; } }
TXL_SCRIPT(scr_catch) {
    TXL_ENTER(scr_catch);
    TXL_TRY {
        c.CallScript(txl_Script_scr_trace, 0);
    }
    TXL_CATCH {
        TXL_CAUGHT(e);
        g_Trace.push_back(std::string("after catch: ") + g_StackTraceTop->name);
        return c.Return(result, e + " caught");
    }
    return result;
}

TXL_VAR(k);
TXL_VAR(m);

// What scr_method saw of its call.
struct SeenCall {
    BRObjectBase* self = nullptr;
    BRObjectBase* other = nullptr;
    int32_t argc = -1;
} g_Seen;

// m: function(a, b) { return argument_count > 1 ? a + b + self.k : string(a); }
TXL_SCRIPT(scr_method) {
    TXL_ENTER(scr_method);
    g_Seen = {self, other, c.ArgCount()};
    if (c.ArgCount() > 1) return c.Return(result, c.Arg(0) + c.Arg(1) + c.Self(v_k));
    return c.Return(result, txl::String(c.Arg(0)));
}

// function scr_call_member(o, a, b) { return o.m(a, b); }
TXL_SCRIPT(scr_call_member) {
    TXL_ENTER(scr_call_member);
    txl::Value o = c.Arg(0);
    return c.Return(result, c.CallMethod(txl::Member(o, v_m), c.Arg(1), c.Arg(2)));
}

// function scr_call_value(f, a) { return f(a); }
TXL_SCRIPT(scr_call_value) {
    TXL_ENTER(scr_call_value);
    txl::Value f = c.Arg(0);
    return c.Return(result, c.CallMethod(f, c.Arg(1)));
}

#define TEST_FUNCTIONS(X)                                                                                    \
    X(txl_Script_scr_counter)                                                                                \
    X(txl_Script_scr_bump)                                                                                   \
    X(txl_Script_scr_sum)                                                                                    \
    X(txl_Script_scr_describe)                                                                               \
    X(txl_Script_scr_trace)                                                                                  \
    X(txl_Script_scr_catch)                                                                                  \
    X(txl_Script_scr_method)                                                                                 \
    X(txl_Script_scr_call_member)                                                                            \
    X(txl_Script_scr_call_value)

const CompiledFunctionEntry kRows[] = {TEST_FUNCTIONS(TXL_ROW)};

class AuthoringLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLoaderState();
        Runner_SetCompiledCode(txl::MakeDescriptor(kRows, static_cast<int32_t>(std::size(kRows))));
        datafile::DataFileWriter w;
        w.SetCompiledFunctions(datafile::CompiledNamesOfRows(kRows, std::size(kRows)));
        for (const char* s : {"scr_counter", "scr_bump", "scr_sum", "scr_describe", "scr_trace", "scr_catch",
                              "scr_method", "scr_call_member", "scr_call_value"})
            w.AddScript(s);
        ASSERT_TRUE(LoadFile(folder.Write("data.win", w.Build()))) << DataFile_LastError();
        ASSERT_TRUE(PrepareGame());
        g_Trace.clear();
    }
    void TearDown() override { ResetLoaderState(); }

    // Runs script n (its index in the script table) with the arguments.
    txl::Value Run(int32_t n, std::vector<txl::Value> args = {}) { return RunAs(n, nullptr, nullptr, args); }
    txl::Value RunAs(int32_t n, BRObjectBase* self, BRObjectBase* other, std::vector<txl::Value> args) {
        txl::Value result;
        EXPECT_TRUE(
            Script_Perform(100000 + n, self, other, static_cast<int32_t>(args.size()), result, args.data()));
        return result;
    }
    TempFolder folder;
};

TEST_F(AuthoringLayerTest, CounterOnAStructAndAGlobal) {
    txl::Value counter = Run(0);
    ASSERT_EQ(counter.kind, VALUE_OBJECT);
    txl::Global(g_total) = 10;
    EXPECT_EQ(Run(1, {counter, 2}).Real(), 2);
    EXPECT_EQ(Run(1, {counter, 3}).Real(), 5);
    EXPECT_EQ(txl::Global(g_total).Get().Real(), 15);
    EXPECT_STREQ(txl::Member(counter, v_name).Get().Text(), "c");
}

TEST_F(AuthoringLayerTest, LoopsCallsOfBuiltinsAndScripts) {
    EXPECT_EQ(Run(2, {txl::Array({1.5, 2.5, 4})}).Real(), 8);
    EXPECT_STREQ(Run(3, {10}).Text(), "number:13:20");
    try {
        Run(3, {"x"});
        FAIL() << "number + string is refused";
    } catch (const BRTXLException& e) {
        EXPECT_EQ(e.message(), "unable to convert string \"x\" to number");
    }
}

TEST_F(AuthoringLayerTest, ExceptionsUnwindStackTraceFramesInOrder) {
    StackTraceFrame* before = g_StackTraceTop;
    EXPECT_STREQ(Run(5).Text(), "boom caught");
    ASSERT_EQ(g_Trace.size(), 3u);
    EXPECT_EQ(g_Trace[0], "txl_Script_scr_trace");
    EXPECT_EQ(g_Trace[1], "txl_Script_scr_catch");
    EXPECT_EQ(g_Trace[2], "after catch: txl_Script_scr_catch");
    EXPECT_EQ(g_StackTraceTop, before) << "every frame popped";
}

TXL_VAR(prop);

int g_Gets = 0;
double g_SetTo = 0;
RValue& PropGet(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    ++g_Gets;
    RValue_AssignReal(&result, 42);
    return result;
}
RValue& PropSet(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue** args) {
    g_SetTo = args[0]->val;
    return result;
}
// A setter that also writes a plain variable of the struct it is called on.
RValue* g_CountCell = nullptr;
RValue& PropSetCount(BRObjectBase* self, BRObjectBase*, RValue& result, int32_t, RValue** args) {
    g_SetTo = args[0]->val;
    txl::VarRef(self, v_count) = 99;
    g_CountCell = self->FindVar(v_count.id);
    return result;
}

// function scr_sum_fields() { return count + name; } on a struct as self.
TXL_SCRIPT(scr_self_sum) {
    TXL_ENTER(scr_self_sum);
    return c.Return(result, c.Self(v_count) + 1);
}

// The operators read and write plain variables where they stand; what the runtime treats specially
// keeps its full path: a property object's accessors, texts, an unset variable's error. Structs
// made alike and differently share the name slots' hints without mixing their variables.
TEST_F(AuthoringLayerTest, InPlaceAccessKeepsTheRuntimeRules) {
    txl::Value withProperty = txl::Struct({});
    ScopedRValue property;
    RValue_InitObject(&property, PropertyObject_Create(nullptr, PropGet, PropSet));
    withProperty.pObj->SetVariable(v_prop.id, ARRAY_INDEX_WHOLE, &property); // stored as the property
    g_Gets = 0;
    txl::Member(withProperty, v_prop) += 1;
    EXPECT_EQ(g_Gets, 1);
    EXPECT_EQ(g_SetTo, 43);
    EXPECT_EQ((txl::Member(withProperty, v_prop) + 0).Real(), 42);

    txl::Value text = txl::Struct({{v_name, "a"}});
    txl::Member(text, v_name) += "b";
    txl::Member(text, v_name) += txl::Member(text, v_name);
    EXPECT_STREQ(txl::Member(text, v_name).Get().Text(), "abab");

    txl::Value first = txl::Struct({{v_count, 1}, {v_name, "x"}});
    txl::Value second = txl::Struct({{v_name, "y"}, {v_prop, 7}, {v_count, 2}});
    double sum = 0;
    for (int i = 0; i < 10; ++i) sum += (txl::Member(first, v_count) + txl::Member(second, v_count)).Real();
    EXPECT_EQ(sum, 30);
    txl::Member(second, v_count) *= 5;
    EXPECT_EQ(txl::Member(second, v_count).Get().Real(), 10);
    EXPECT_EQ(txl::Member(first, v_count).Get().Real(), 1);

    txl::Value unset = txl::Struct({});
    ScopedRValue unsetValue;
    RValue_InitUnset(&unsetValue);
    RValue_CopyInit(BRObjectBase_FindOrAddVar(unset.pObj, v_count.id), &unsetValue);
    txl::Value out;
    try {
        txl_Script_scr_self_sum(unset.pObj, unset.pObj, out, 0, nullptr);
        FAIL() << "no error";
    } catch (const BRTXLException& e) {
        EXPECT_EQ(e.message().find("not set before reading it."), e.message().size() - 26) << e.message();
    }

    // A name the game does not know (id -1) hashes to an empty entry's hash: the in-place access
    // leaves it to the full way, whatever entry the hint meets.
    static NameSlot unknown{"unknown_name", -1};
    const auto outcome = [](const std::function<void()>& access) {
        try {
            access();
            return std::string("done");
        } catch (const BRTXLException& e) {
            return e.message();
        }
    };
    for (int32_t hint : {-1, 0, 3}) {
        unknown.lastIndex = hint;
        txl::Value s = txl::Struct({{v_count, 1}});
        const std::string inPlace = outcome([&] { (void)(txl::VarRef(s.pObj, unknown) + 1); });
        const std::string full = outcome([&] { (void)txl::ReadVariable(s.pObj, -1, ARRAY_INDEX_WHOLE); });
        EXPECT_EQ(inPlace, full) << hint;
        EXPECT_EQ(outcome([&] { txl::VarRef(s.pObj, unknown) += 1; }),
                  outcome([&] { txl::ReadVariable(s.pObj, -1, ARRAY_INDEX_WHOLE); }))
            << hint;
    }
}

// A temporary combined with a reference gives what the runtime's operator gives on the two values
// read first: numbers, texts (a temporary text grows by the other), a property read through its
// getter, and the errors of an unset variable and of a struct.
TEST_F(AuthoringLayerTest, TemporariesWithReferencesGiveTheRuntimeResults) {
    txl::Value holder = txl::Struct({{v_count, 2}, {v_name, "ab"}});
    ScopedRValue property;
    RValue_InitObject(&property, PropertyObject_Create(nullptr, PropGet, PropSet));
    holder.pObj->SetVariable(v_prop.id, ARRAY_INDEX_WHOLE, &property);
    txl::Value unset = txl::Struct({});
    ScopedRValue unsetValue;
    RValue_InitUnset(&unsetValue);
    RValue_CopyInit(BRObjectBase_FindOrAddVar(unset.pObj, v_count.id), &unsetValue);
    const txl::Value structValue = txl::Struct({});
    const auto outcome = [](const std::function<txl::Value()>& f) {
        try {
            const txl::Value v = f();
            return std::string(v.kind == VALUE_STRING ? "text " : "number ") + txl::String(v).Text();
        } catch (const BRTXLException& e) {
            return "error " + e.message();
        }
    };
    struct Case {
        const char* name;
        std::function<txl::Value()> withReference;
        std::function<txl::Value()> withValues;
    };
    const Case cases[] = {
        {"number + number", [&] { return txl::Value(1.5) + txl::Member(holder, v_count); },
         [&] { return txl::Value(1.5) + txl::Member(holder, v_count).Get(); }},
        {"number from a sum + number",
         [&] { return txl::Member(holder, v_count) * 3 - txl::Member(holder, v_count); },
         [&] { return txl::Value(6) - txl::Value(2); }},
        {"text temporary + text", [&] { return txl::Value("x") + txl::Member(holder, v_name); },
         [&] { return txl::Value("x") + txl::Value("ab"); }},
        {"text + text, the text held", [&] { return structValue + txl::Member(holder, v_name); },
         [&] { return structValue + txl::Value("ab"); }},
        {"number + property", [&] { return txl::Value(1) + txl::Member(holder, v_prop); },
         [&] { return txl::Value(1) + txl::Value(42); }},
        {"number + unset", [&] { return txl::Value(1) + txl::Member(unset, v_count); },
         [&] { return txl::Value(1) + txl::Member(unset, v_count).Get(); }},
        {"text + number", [&] { return txl::Value("x") + txl::Member(holder, v_count); },
         [&] { return txl::Value("x") + txl::Value(2); }},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(c.withReference), outcome(c.withValues)) << c.name;
    EXPECT_EQ(outcome(cases[2].withReference), "text xab");
    EXPECT_EQ(outcome(cases[4].withReference), "number 43");
}

// A variable of an object (self, other) takes the ways a member does: a number is changed and
// overwritten in place wherever the slot's hint points; a text, a property object and an unset
// variable take the full path, with the accessors, the concatenation and the error text.
TEST_F(AuthoringLayerTest, VariablesOfAnObjectKeepTheRuntimeRulesInPlace) {
    const auto withProperty = [](txl::Value& s) {
        ScopedRValue property;
        RValue_InitObject(&property, PropertyObject_Create(nullptr, PropGet, PropSet));
        s.pObj->SetVariable(v_count.id, ARRAY_INDEX_WHOLE, &property);
    };
    const auto unset = [](txl::Value& s) {
        ScopedRValue unsetValue;
        RValue_InitUnset(&unsetValue);
        RValue_CopyInit(BRObjectBase_FindOrAddVar(s.pObj, v_count.id), &unsetValue);
    };
    const auto number = [](txl::Value& s) { s = txl::Struct({{v_name, "n"}, {v_count, 1}}); };
    const auto text = [](txl::Value& s) { s = txl::Struct({{v_count, "a"}}); };
    struct Case {
        const char* what;
        std::function<void(txl::Value&)> make;
        std::function<void(txl::VarRef)> act;
        const char* expected; // the variable's text afterwards, or the end of the error text
        double setTo;         // what the property's setter was given (0: not called)
    };
    const Case cases[] = {
        {"number += number", number, [](txl::VarRef v) { v += 2; }, "3", 0},
        {"number += variable", number, [](txl::VarRef v) { v += v; }, "2", 0},
        {"number = number", number, [](txl::VarRef v) { v = 5; }, "5", 0},
        {"text += text", text, [](txl::VarRef v) { v += "b"; }, "ab", 0},
        {"text = number", text, [](txl::VarRef v) { v = 5; }, "5", 0},
        {"number = text", number, [](txl::VarRef v) { v = "t"; }, "t", 0},
        {"property += number", [&](txl::Value& s) { number(s), withProperty(s); },
         [](txl::VarRef v) { v += 1; }, "42", 43},
        {"property = number", [&](txl::Value& s) { number(s), withProperty(s); },
         [](txl::VarRef v) { v = 7; }, "42", 7},
        {"unset += number", [&](txl::Value& s) { s = txl::Struct({}), unset(s); },
         [](txl::VarRef v) { v += 1; }, "not set before reading it.", 0},
    };
    // Each case with the hint where the variable is and elsewhere, and with the map grown (its
    // entries moved) after the hint was taken: the variable changes, no other.
    for (const Case& k : cases) {
        for (int32_t shift : {0, 1}) {
            for (int32_t added : {0, 12}) {
                txl::Value s;
                k.make(s);
                const VariableMap* map = s.pObj->m_variables;
                for (int32_t i = 0; i < map->m_capacity; ++i)
                    if (map->m_entries[i].hash > 0 && map->m_entries[i].id == v_count.id)
                        v_count.lastIndex = i + shift;
                const int32_t firstAdded = v_count.id + 100;
                for (int32_t i = 0; i < added; ++i)
                    RValue_InitReal(BRObjectBase_FindOrAddVar(s.pObj, firstAdded + i), i);
                g_SetTo = 0;
                std::string outcome;
                try {
                    k.act(txl::VarRef(s.pObj, v_count));
                    outcome = txl::String(txl::VarRef(s.pObj, v_count).Get()).Text();
                } catch (const BRTXLException& e) {
                    outcome = e.message();
                }
                const std::string expected = k.expected;
                const std::string where = std::string(k.what) + " shift " + std::to_string(shift) +
                                          " added " + std::to_string(added);
                EXPECT_EQ(outcome.substr(outcome.size() - std::min(outcome.size(), expected.size())),
                          expected)
                    << where << ": " << outcome;
                EXPECT_EQ(g_SetTo, k.setTo) << where;
                for (int32_t i = 0; i < added; ++i)
                    EXPECT_EQ(BRObjectBase_FindOrAddVar(s.pObj, firstAdded + i)->val, i) << where;
            }
        }
    }
}

// Operators on two variables of an object give what they give on the values read in full, whether
// the slots' hints point at the variables or elsewhere and whatever the variables hold: numbers
// (equal within the epsilon too), texts and a mix, whose operators raise errors.
TEST_F(AuthoringLayerTest, OperatorsOnVariablesGiveWhatTheValuesReadInFullGive) {
    const auto outcome = [](const std::function<txl::Value()>& op) {
        try {
            return std::string(txl::String(op()).Text());
        } catch (const BRTXLException& e) {
            return e.message();
        }
    };
    const txl::Value pairs[][2] = {{1.5, 2}, {0.1 + 0.2, 0.3}, {-1, 1280}, {"a", "b"}, {2, "x"}};
    for (const auto& pair : pairs) {
        for (int32_t shift : {0, 1}) {
            txl::Value s = txl::Struct({{v_count, pair[0]}, {v_name, pair[1]}});
            const VariableMap* map = s.pObj->m_variables;
            for (int32_t i = 0; i < map->m_capacity; ++i) {
                if (map->m_entries[i].hash <= 0) continue;
                if (map->m_entries[i].id == v_count.id) v_count.lastIndex = i + shift;
                if (map->m_entries[i].id == v_name.id) v_name.lastIndex = i + shift;
            }
            const txl::VarRef a(s.pObj, v_count), b(s.pObj, v_name);
            const txl::Value va = a.Get(), vb = b.Get();
            const std::string where = outcome([&] { return va; }) + ", " + outcome([&] { return vb; }) +
                                      " shift " + std::to_string(shift);
            // The same operators on the references (read in place) and on the values read in full.
            const auto forms = [](const auto& x, const auto& y) {
                return std::vector<std::function<txl::Value()>>{
                    [&] { return x + y; },
                    [&] { return x - y; },
                    [&] { return x * 2; },
                    [&] { return 0 - x; },
                    [&] { return txl::Value(x < y); },
                    [&] { return txl::Value(x == y); },
                    [&] { return txl::Value(x >= 0); },
                    [&] { return txl::Value(x < 0 || x > 1280); },
                };
            };
            const auto inPlace = forms(a, b);
            const auto full = forms(va, vb);
            for (size_t i = 0; i < full.size(); ++i)
                EXPECT_EQ(outcome(inPlace[i]), outcome(full[i])) << where << " operator " << i;
            txl::Value sum = va;
            const std::string expected = outcome([&] { return sum += vb; });
            const std::string done = outcome([&] {
                txl::VarRef(s.pObj, v_count) += txl::VarRef(s.pObj, v_name);
                return txl::VarRef(s.pObj, v_count).Get();
            });
            EXPECT_EQ(done, expected) << where;
        }
    }
}

TXL_VAR(x);

// A struct literal writes its fields as the variable writes would: a property object of the
// prototype takes the value through its setter, a name given twice keeps the last value, texts and
// structs are held. A built-in name (x) is a plain variable of a struct, read and written in place.
TEST_F(AuthoringLayerTest, StructLiteralsWriteTheirFieldsAsVariableWritesDo) {
    BRObjectBase* prototype = StructPrototype();
    ScopedRValue property;
    RValue_InitObject(&property, PropertyObject_Create(nullptr, PropGet, PropSet));
    prototype->SetVariable(v_prop.id, ARRAY_INDEX_WHOLE, &property);
    g_SetTo = 0;
    txl::Value viaSetter = txl::Struct({{v_count, 1}, {v_prop, 5}});
    ValueCell_Release(VariableMap_Remove(prototype->m_variables, v_prop.id));
    EXPECT_EQ(g_SetTo, 5);
    EXPECT_EQ(viaSetter.pObj->FindVar(v_prop.id), nullptr) << "no own cell beside the property";
    EXPECT_EQ(txl::Member(viaSetter, v_count).Get().Real(), 1);

    // Fields after one whose write ran a setter are written in full: the setter may have made them.
    RValue_InitObject(&property, PropertyObject_Create(nullptr, PropGet, PropSetCount));
    prototype->SetVariable(v_prop.id, ARRAY_INDEX_WHOLE, &property);
    txl::Value setterFirst = txl::Struct({{v_name, "n"}, {v_prop, 6}, {v_count, 1}});
    ValueCell_Release(VariableMap_Remove(prototype->m_variables, v_prop.id));
    EXPECT_EQ(g_SetTo, 6);
    EXPECT_EQ(txl::Member(setterFirst, v_count).Get().Real(), 1);
    EXPECT_EQ(setterFirst.pObj->FindVar(v_count.id), g_CountCell) << "the setter's cell is written again";
    EXPECT_STREQ(txl::Member(setterFirst, v_name).Get().Text(), "n");
    EXPECT_EQ(setterFirst.pObj->m_variables->m_count, 2);

    txl::Value inner = txl::Struct({{v_count, 3}});
    txl::Value outer = txl::Struct({{v_count, 1}, {v_name, "a"}, {v_count, 2}, {v_x, inner}, {v_x, inner}});
    EXPECT_EQ(txl::Member(outer, v_count).Get().Real(), 2);
    EXPECT_STREQ(txl::Member(outer, v_name).Get().Text(), "a");
    EXPECT_EQ(txl::Member(outer, v_x).Get().pObj, inner.pObj);
    EXPECT_EQ(outer.pObj->m_variables->m_count, 3);

    txl::Value point = txl::Struct({{v_x, 4}});
    txl::VarRef(point.pObj, v_x) += 1;
    EXPECT_EQ((txl::VarRef(point.pObj, v_x) * 2).Real(), 10);
}

// A literal made before has its fields written where the first one's landed, but only while they
// meet no rule of a variable write: a struct among the values, names in another order and a
// property object put on the prototype since all take the way the first literal took.
TEST_F(AuthoringLayerTest, ALiteralMadeBeforeStillMeetsTheRulesOfItsFields) {
    const auto make = [](const txl::Value& second) { return txl::Struct({{v_count, 1}, {v_prop, second}}); };
    for (int i = 0; i < 3; ++i) {
        txl::Value s = make(txl::Value(2));
        EXPECT_EQ(txl::Member(s, v_prop).Get().Real(), 2);
        EXPECT_EQ(s.pObj->m_variables->m_count, 2);
        EXPECT_TRUE(s.pObj->m_flags & OBJFLAG_NO_HELD_REFS);
    }
    txl::Value inner = txl::Struct({{v_count, 3}});
    txl::Value holding = make(inner);
    EXPECT_EQ(txl::Member(holding, v_prop).Get().pObj, inner.pObj);
    EXPECT_FALSE(holding.pObj->m_flags & OBJFLAG_NO_HELD_REFS) << "what it holds is marked";
    txl::Value swapped = txl::Struct({{v_prop, 4}, {v_count, 5}});
    EXPECT_EQ(txl::Member(swapped, v_prop).Get().Real(), 4);
    EXPECT_EQ(txl::Member(swapped, v_count).Get().Real(), 5);

    BRObjectBase* prototype = StructPrototype();
    ScopedRValue property;
    RValue_InitObject(&property, PropertyObject_Create(nullptr, PropGet, PropSet));
    prototype->SetVariable(v_prop.id, ARRAY_INDEX_WHOLE, &property);
    g_SetTo = 0;
    txl::Value viaSetter = make(txl::Value(7));
    ValueCell_Release(VariableMap_Remove(prototype->m_variables, v_prop.id));
    EXPECT_EQ(g_SetTo, 7);
    EXPECT_EQ(viaSetter.pObj->FindVar(v_prop.id), nullptr) << "no own cell beside the property";
    EXPECT_EQ(txl::Member(viaSetter, v_count).Get().Real(), 1);
}

// A struct literal of numbers is passed over by marking until something marking follows is stored
// in it: stored in place by compiled code (a member write, a write of self's variable, the hinted
// cell or not), what it holds survives a full collection.
TEST_F(AuthoringLayerTest, WhatCompiledCodeStoresInAStructOfNumbersIsMarked) {
    const std::function<void(txl::Value&, const txl::Value&)> stores[] = {
        [](txl::Value& s, const txl::Value& v) { txl::Member(s, v_count) = v; },
        [](txl::Value& s, const txl::Value& v) { txl::VarRef(s.pObj, v_name) = v; },
        [](txl::Value& s, const txl::Value& v) {
            v_count.lastIndex = -1; // the hint misses
            txl::VarRef(s.pObj, v_count) = v;
        },
    };
    for (const auto& store : stores) {
        txl::Value s = txl::Struct({{v_count, 1}, {v_name, 2}});
        ASSERT_TRUE(s.pObj->m_flags & OBJFLAG_NO_HELD_REFS);
        GlobalObjectContainer_Add(s.pObj);
        txl::Value held = txl::Struct({{v_count, 3}});
        CWeakRef* probe = WeakRef_Create(held.pObj);
        GlobalObjectContainer_Add(probe);
        txl::VarRef(s.pObj, v_name) += 1; // a number update keeps the flag
        EXPECT_TRUE(s.pObj->m_flags & OBJFLAG_NO_HELD_REFS);
        store(s, held);
        held = txl::undefined;
        GC_Collect(4);
        ASSERT_NE(probe->m_target, nullptr);
        EXPECT_EQ(probe->m_target->FindVar(v_count.id)->val, 3);
        GlobalObjectContainer_Remove(probe);
        GlobalObjectContainer_Remove(s.pObj);
    }
}

// A global that holds a value is written in its cell in place: the cell keeps the property flags
// its first write gave it, and a struct stored there is remembered by the barrier, so a collection
// of the young generations keeps it.
TEST_F(AuthoringLayerTest, AGlobalWrittenInPlaceKeepsItsFlagsAndWhatItHolds) {
    txl::Global(g_total) = 1; // the first write makes the cell
    RValue* cell = BRObjectBase_FindVarByName(g_pGlobal, "total");
    ASSERT_NE(cell, nullptr);
    const uint32_t flags = cell->flags;
    EXPECT_NE(flags, 0u);
    txl::Value held = txl::Struct({{v_count, 7}});
    CWeakRef* probe = WeakRef_Create(held.pObj);
    GlobalObjectContainer_Add(probe);
    txl::Global(g_total) = held;
    held = txl::undefined;
    EXPECT_EQ(cell->flags, flags);
    GC_Collect(0);
    GC_Collect(1);
    ASSERT_NE(probe->m_target, nullptr);
    EXPECT_EQ(txl::Member(txl::Global(g_total).Get(), v_count).Get().Real(), 7);
    txl::Global(g_total) = 2;
    EXPECT_EQ(cell->flags, flags);
    EXPECT_EQ(txl::Global(g_total).Get().Real(), 2);
    GlobalObjectContainer_Remove(probe);
}

// A method value called from a script: a bound method runs on its struct with the caller's self as
// other when the game option asks for it, an unbound one on the caller's self and other; the
// arguments passed are the ones it sees, and its result comes back whatever its kind.
TEST_F(AuthoringLayerTest, MethodCallsRunWithTheSelfAndOtherOfTheCallLayer) {
    txl::Value caller = txl::Struct({{v_k, 10}});
    txl::Value callerOther = txl::Struct({});
    txl::Value o = txl::Struct({{v_k, 0.5}});
    txl::Member(o, v_m) = txl::MethodOn(txl_Script_scr_method, o.pObj);
    txl::Value bound = txl::Member(o, v_m);
    txl::Value unbound = txl::MethodOn(txl_Script_scr_method, nullptr);
    const bool savedOption = g_MethodCallerSelfIsOther;
    for (const bool selfIsOther : {true, false}) {
        g_MethodCallerSelfIsOther = selfIsOther;
        BRObjectBase* boundOther = selfIsOther ? caller.pObj : callerOther.pObj;
        g_Seen = {};
        EXPECT_EQ(RunAs(7, caller.pObj, callerOther.pObj, {o, 1, 2}).Real(), 3.5);
        EXPECT_EQ(g_Seen.self, o.pObj);
        EXPECT_EQ(g_Seen.other, boundOther);
        EXPECT_EQ(g_Seen.argc, 2);

        g_Seen = {};
        EXPECT_STREQ(RunAs(8, caller.pObj, callerOther.pObj, {bound, 7}).Text(), "7");
        EXPECT_EQ(g_Seen.self, o.pObj);
        EXPECT_EQ(g_Seen.other, boundOther);
        EXPECT_EQ(g_Seen.argc, 1);

        g_Seen = {};
        txl::Member(o, v_m) = unbound;
        EXPECT_EQ(RunAs(7, caller.pObj, callerOther.pObj, {o, 1, 2}).Real(), 13);
        EXPECT_EQ(g_Seen.self, caller.pObj);
        EXPECT_EQ(g_Seen.other, callerOther.pObj);
        EXPECT_STREQ(RunAs(8, caller.pObj, callerOther.pObj, {unbound, 2.5}).Text(), "2.50");
        EXPECT_EQ(g_Seen.self, caller.pObj);
        EXPECT_EQ(g_Seen.other, callerOther.pObj);
        txl::Member(o, v_m) = bound;
    }
    g_MethodCallerSelfIsOther = savedOption;
    try {
        RunAs(8, caller.pObj, callerOther.pObj, {o, 1});
        FAIL() << "a struct is no method";
    } catch (const BRTXLException& e) {
        EXPECT_EQ(e.message(), "argument is not a method, unable to call");
    }
}

TEST_F(AuthoringLayerTest, ReadingAnUnsetVariableRaises) {
    txl::Value plain = txl::Struct({});
    try {
        (void)txl::Member(plain, v_count).Get();
        FAIL() << "no error";
    } catch (const BRTXLException& e) {
        EXPECT_EQ(e.message().rfind("Unable to get variable count from object", 0), 0u) << e.message();
    }
}

} // namespace
