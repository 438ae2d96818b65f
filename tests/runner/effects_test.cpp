// Layer effects in a written game on the null device: effect types from FEDS, info texts, global
// info variables and names; FEDS damage; effect instances and their parameters; the manager's step
// and its temporary surfaces.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "draw/effects/effect_instance.h"
#include "draw/effects/effect_type.h"
#include "draw/effects/effects_manager.h"
#include "draw/effects/filter_host.h"
#include "draw/surface_table.h"
#include "game_fixture.h"
#include "runtime/array.h"
#include "runtime/calls.h"
#include "runtime/js_object.h"
#include "runtime/script_ref.h"
#include "runtime/static_struct.h"
#include "runtime/string_record.h"
#include "world/layers/layer_records.h"
#include "world/layers/layers.h"

namespace {

// A pass-through shader: filters need one of their host name to exist.
constexpr char kVertex[] = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
layout(std140) uniform VertexData { mat4 tx_Matrices[5]; };
void main() { gl_Position = tx_Matrices[4] * vec4(in_Position, 1.0); }
)";
constexpr char kPixel[] = R"(#version 330 core
out vec4 o;
void main() { o = vec4(1.0); }
)";

constexpr char kTintInfo[] = R"({"name": "inner_name", "displayname": "Tint", "type": "filter",
  "parameters": [
    {"name": "g_Amount", "type": "float", "elements": 1, "default": 0.25},
    {"name": "g_Colour", "type": "float", "elements": 4, "defaults": [1, 0.5, 0.25, 1]},
    {"name": "g_Steps", "type": "int", "elements": 1, "arraysize": 3, "defaults": [7, 8, 9, 10]},
    {"name": "g_On", "type": "bool", "elements": 1, "default": true},
    {"name": "g_Noise", "type": "sampler", "elements": 1, "default": "spr_noise", "options": "filter|repeat"},
    {"name": "g_Odd", "type": "matrix", "elements": 1, "default": 3}
  ]})";

// A constructor script of a script effect: records the instance it was made on, gives its struct a
// "cleanup" that counts.
BRObjectBase* g_ConstructedOn = nullptr;
int& CleanupCalls() {
    static int calls = 0;
    return calls;
}
void CountCleanup(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    ++CleanupCalls();
}
TXL_SCRIPT(scr_glow) {
    TXL_ENTER(scr_glow);
    Constructor_Prologue(self, Script_GetStaticStruct(Script_Find("scr_glow")));
    g_ConstructedOn = other;
    self->AddObjectByName("cleanup", JS_CreateFunctionObject(CountCleanup, 0, false), 6);
    return result;
}
#define EFFECTS_TEST_FUNCTIONS(X) X(txl_Script_scr_glow)
const CompiledFunctionEntry kRows[] = {EFFECTS_TEST_FUNCTIONS(TXL_ROW)};

int& StepCalls() {
    static int calls = 0;
    return calls;
}
void CountStep(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    ++StepCalls();
}

class EffectsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(nullptr, 0);
        StepCalls() = 0;
    }
    void TearDown() override {
        for (RValue& v : kept) RValue_Release(&v);
        kept.clear();
        g_EffectsManager.SetClock(nullptr);
        GameTest::TearDown();
    }

    static datafile::DataFileWriter Game() {
        datafile::DataFileWriter w = NewGame(nullptr, 0);
        w.AddRoom("rm");
        return w;
    }

    // Holds the effect in a value until the test ends, so the collector keeps it.
    EffectInstance* Keep(EffectInstance* effect) {
        if (!effect) return nullptr;
        RValue v;
        v.flags = 0;
        v.kind = VALUE_OBJECT;
        v.pObj = effect;
        kept.push_back(v);
        return effect;
    }

    static const RValue* HostVar(EffectInstance* e, const char* name) {
        bool found = false;
        const RValue* v = Struct_GetVariableIfPresent(e->Host(), name, &found);
        return found ? v : nullptr;
    }

    std::vector<RValue> kept;
};

TEST_F(EffectsTest, TypesComeFromFedsUnderTheEntryNameWithTheirParameters) {
    datafile::DataFileWriter w = Game();
    w.AddEffect("fx_tint", kTintInfo);
    w.AddEffect("fx_plain", "");
    w.AddShader("inner_name_shader", kVertex, kPixel);
    Start(w);
    EffectTypeTable& types = g_EffectsManager.Types();
    EXPECT_EQ(types.Lookup("inner_name"), nullptr) << "entered under the entry's name only";
    const EffectType* tint = types.Lookup("fx_tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->kind, EFFECT_KIND_FILTER);
    EXPECT_EQ(tint->name, "inner_name");
    EXPECT_EQ(tint->displayName, "Tint");
    EXPECT_EQ(tint->hostName, "inner_name_shader");
    ASSERT_EQ(tint->parameters.size(), 6u);
    const EffectParameter& steps = tint->parameters[2];
    EXPECT_EQ(steps.valueKind, EFFECT_VALUE_INT);
    EXPECT_EQ(steps.ValueCount(), 3);
    EXPECT_EQ(steps.defaults.ints, (std::vector<int32_t>{7, 8, 9})) << "defaults fill at most the values";
    const EffectParameter& noise = tint->parameters[4];
    EXPECT_TRUE(noise.repeat && noise.filter);
    EXPECT_EQ(noise.defaults.names, std::vector<std::string>{"spr_noise"});
    EXPECT_EQ(tint->parameters[5].valueKind, EFFECT_VALUE_NONE);
    EXPECT_FALSE(tint->parameters[5].defaults.present) << "no storage for an unknown type";
    const EffectType* plain = types.Lookup("fx_plain");
    ASSERT_NE(plain, nullptr) << "an entry without info gets the default type";
    EXPECT_EQ(plain->hostName, "fx_plain_shader");

    // The effect: defaults as single values (int-like ones 32-bit) and arrays.
    EffectInstance* e = Keep(g_EffectsManager.CreateEffect("fx_tint"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Host()->m_objectKind, OBJECT_KIND_FILTER_HOST);
    EXPECT_STREQ(e->Host()->m_className, "FilterHost");
    EXPECT_STREQ(e->Host()->m_prototype->m_className, "FilterHostPrototype");
    const RValue* amount = HostVar(e, "g_Amount");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->kind & KIND_MASK, VALUE_REAL);
    EXPECT_DOUBLE_EQ(amount->val, 0.25);
    const RValue* colour = HostVar(e, "g_Colour");
    ASSERT_NE(colour, nullptr);
    ASSERT_EQ(colour->kind & KIND_MASK, VALUE_ARRAY) << "4 elements without array size are an array";
    ASSERT_EQ(colour->pArray->length, 4);
    EXPECT_DOUBLE_EQ(colour->pArray->items[1].val, 0.5);
    const RValue* on = HostVar(e, "g_On");
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->kind & KIND_MASK, VALUE_INT32);
    EXPECT_EQ(on->v32, 1);
    const RValue* noiseValue = HostVar(e, "g_Noise");
    ASSERT_NE(noiseValue, nullptr);
    EXPECT_EQ(noiseValue->v32, -1) << "no sprite has the name";
    const RValue* single = HostVar(e, "txAffectsSingleLayerOnly");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->v32, 0);
}

TEST_F(EffectsTest, MalformedParametersAreSkippedAndTheTypeStillLoads) {
    struct Case {
        const char* parameter;
        bool malformed;
    };
    const Case cases[] = {
        {R"({"name": "a", "type": "float", "elements": -3})", true},
        {R"({"name": "a", "type": "float", "elements": 1, "arraysize": -1})", true},
        {R"({"name": "a", "type": "float", "elements": 4, "arraysize": 16385})", true},
        {R"({"name": "a", "type": "float", "elements": 2147483647, "arraysize": 2147483647})", true},
        {R"(17)", true},
        {R"({"name": "a", "type": "float", "elements": 4, "arraysize": 16384})", false},
    };
    Start(Game());
    for (const Case& c : cases) {
        Console().clear();
        const std::string info = std::string(R"({"type": "filter", "parameters": [)") + c.parameter +
                                 R"(, {"name": "b", "type": "int", "elements": 1}]})";
        EffectType* type = EffectType_ParseInfo("fx_bad", info.c_str());
        EXPECT_EQ(type->parameters.size(), c.malformed ? 1u : 2u) << c.parameter;
        EXPECT_EQ(Console().find("Malformed parameter in filter/effect fx_bad\n") != std::string::npos,
                  c.malformed)
            << c.parameter;
        delete type;
    }
    // Unparsable text: the error, and a type without fields.
    Console().clear();
    EffectType* broken = EffectType_ParseInfo("fx_broken", "{\"type\": ");
    EXPECT_NE(Console().find("JSON parse error"), std::string::npos);
    EXPECT_EQ(broken->kind, EFFECT_KIND_NONE);
    EXPECT_TRUE(broken->parameters.empty());
    delete broken;
}

TEST_F(EffectsTest, DamagedFedsFailsTheLoad) {
    datafile::DataFileWriter w = Game();
    w.AddEffect("fx_a", R"({"type": "filter"})");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(w.TryBuild(bytes, error)) << error;
    uint32_t size = 0;
    const uint32_t feds = ChunkData(bytes, "FEDS", &size);
    ASSERT_NE(feds, 0u);
    const uint32_t entry = Word(bytes, feds + 8);
    struct Case {
        const char* what;
        uint32_t at, value;
    };
    const Case cases[] = {
        {"a count past the chunk", feds + 4, 0x10000000u},
        {"an entry outside the file", feds + 8, 0xFFFFFFF0u},
        {"a name outside the file", entry, 0xFFFFFFF0u},
        {"an info outside the file", entry + 4, static_cast<uint32_t>(bytes.size())},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = bytes;
        memcpy(&damaged[c.at], &c.value, 4);
        ResetLoaderState();
        UseRows(nullptr, 0);
        EXPECT_FALSE(LoadFile(folder_.Write("damaged.win", damaged))) << c.what;
        EXPECT_NE(DataFile_LastError().find("FEDS"), std::string::npos)
            << c.what << ": " << DataFile_LastError();
        Game_FreeFileImage();
    }
    // A negative count loads nothing, and is no damage.
    std::vector<uint8_t> negative = bytes;
    const int32_t minus = -1;
    memcpy(&negative[feds + 4], &minus, 4);
    ResetLoaderState();
    UseRows(nullptr, 0);
    EXPECT_TRUE(LoadFile(folder_.Write("negative.win", negative))) << DataFile_LastError();
    EXPECT_EQ(g_EffectsManager.Types().Lookup("fx_a"), nullptr);
}

TEST_F(EffectsTest, TypesWithoutInfoFollowTheGlobalInfoOrTheNamingConvention) {
    Start(Game());
    const int32_t id = Variable_FindOrAddName("fx_glow_info");
    RValue info;
    RValue_InitUndefined(&info);
    RValue_SetString(&info, R"({"type": "effect", "scriptname": "scr_glow"})");
    g_pGlobal->AddValue(id, &info, 7);
    RValue_Release(&info);
    Console().clear();

    struct Case {
        const char* name;
        int32_t kind;
        const char* host;
    };
    for (const Case& c : {Case{"fx_glow", EFFECT_KIND_SCRIPT, "scr_glow"},
                          Case{"_filter_blur", EFFECT_KIND_FILTER, "_filter_blur_shader"},
                          Case{"effect_wave", EFFECT_KIND_SCRIPT, "effect_wave"},
                          Case{"_effect_wave", EFFECT_KIND_SCRIPT, "_effect_wave"},
                          Case{"anything", EFFECT_KIND_FILTER, "anything_shader"}}) {
        const EffectType* type = g_EffectsManager.Types().Find(c.name);
        EXPECT_EQ(type->kind, c.kind) << c.name;
        EXPECT_EQ(type->hostName, c.host) << c.name;
        EXPECT_EQ(g_EffectsManager.Types().Find(c.name), type) << "entered once";
    }
    EXPECT_NE(Console().find("Info string found for filter/effect \"fx_glow\":\n{\"type\""),
              std::string::npos);
    EXPECT_EQ(g_EffectsManager.CreateEffect("fx_glow"), nullptr) << "no script scr_glow";
    EXPECT_EQ(g_EffectsManager.CreateEffect("_filter_blur"), nullptr) << "no shader _filter_blur_shader";
}

TEST_F(EffectsTest, ScriptEffectsAreBuiltByTheirConstructorOnTheHostInstance) {
    UseRows(kRows, std::size(kRows));
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    w.Data().scripts[static_cast<size_t>(w.AddScript("scr_glow"))]->constructor = true;
    w.AddRoom("rm");
    w.AddEffect("fx_glow", R"({"type": "effect", "scriptname": "scr_glow", "parameters": [
        {"name": "g_Level", "type": "int", "elements": 1, "default": 3}]})");
    Start(w);
    g_ConstructedOn = nullptr;
    CleanupCalls() = 0;
    EffectInstance* e = Keep(g_EffectsManager.CreateEffect("fx_glow"));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(g_EffectsManager.ConstructorHost(), nullptr);
    EXPECT_EQ(g_ConstructedOn, g_EffectsManager.ConstructorHost());
    EXPECT_EQ(HostVar(e, "g_Level")->v32, 3);
    EXPECT_EQ(HostVar(e, "txAffectsSingleLayerOnly")->v32, 0);
    Struct_CallMethodByName(e->Host(), "@@Dispose@@", 0, nullptr);
    EXPECT_EQ(CleanupCalls(), 1) << "the dispose method calls cleanup";
    // Each effect gets its own id.
    EffectInstance* other = Keep(g_EffectsManager.CreateEffect("fx_glow"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Id(), e->Id() + 1);
}

TEST_F(EffectsTest, TheTableKeepsEveryNameThroughGrowthAndReplacesByName) {
    EffectTypeTable table;
    std::vector<EffectType*> types;
    for (int i = 0; i < 500; ++i) {
        types.push_back(EffectType_MakeDefault(("fx_" + std::to_string(i)).c_str()));
        table.Insert(types.back()->name.c_str(), types.back());
    }
    EXPECT_EQ(table.Count(), 500);
    EXPECT_GE(table.Capacity(), 500 / 0.6);
    EXPECT_LE(table.LongestProbe(), 16 + 1);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(table.Lookup(("fx_" + std::to_string(i)).c_str()), types[size_t(i)]);
    EXPECT_EQ(table.Lookup("fx_500"), nullptr);
    EXPECT_EQ(table.Lookup(""), nullptr);
    // The old type is freed (the leak checker sees it otherwise).
    EffectType* replacement = EffectType_MakeDefault("effect_x");
    table.Insert("fx_7", replacement);
    EXPECT_EQ(table.Count(), 500);
    EXPECT_EQ(table.Lookup("fx_7"), replacement);
}

TEST_F(EffectsTest, LayersNamedForFiltersGetTheirDefaultTypeAndAnEffectOnlyWithTheShader) {
    for (const bool withShader : {false, true}) {
        datafile::DataFileWriter w = Game();
        datafile::RoomDef& r = *w.Data().rooms[0];
        r.Layer("filter_blur", datafile::kLayerInstances, 100);
        datafile::RoomLayerDef& data = r.Layer("Data", datafile::kLayerInstances, 50);
        data.effectType = "fx_tint";
        data.effectParams = {{0, "g_Amount", "0.75"}, {1, "g_Colour", "#FF000080"}};
        w.AddEffect("fx_tint", kTintInfo);
        w.AddShader("inner_name_shader", kVertex, kPixel);
        if (withShader) w.AddShader("_filter_blur_shader", kVertex, kPixel);
        Start(w);
        const EffectType* type = g_EffectsManager.Types().Lookup("_filter_blur");
        ASSERT_NE(type, nullptr) << "made at game start";
        EXPECT_EQ(type->hostName, "_filter_blur_shader");
        RoomLayer* named = Layer_FindLayerByName(CurrentRoom, "filter_blur");
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(EffectInstance_FromValue(&named->effect) != nullptr, withShader);
        RoomLayer* layer = Layer_FindLayerByName(CurrentRoom, "Data");
        EffectInstance* e = EffectInstance_FromValue(&layer->effect);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(
            std::count(CurrentRoom->m_effectLayers.begin(), CurrentRoom->m_effectLayers.end(), layer->id), 1);
        const RValue* amount = HostVar(e, "g_Amount");
        ASSERT_NE(amount, nullptr);
        EXPECT_DOUBLE_EQ(amount->val, 0.75) << "the room's value over the default";
        const RValue* colour = HostVar(e, "g_Colour");
        ASSERT_TRUE(colour && (colour->kind & KIND_MASK) == VALUE_ARRAY && colour->pArray->length == 4);
        EXPECT_FLOAT_EQ(float(colour->pArray->items[0].val), 128.0f / 255.0f)
            << "colour bytes from the lowest up";
        EXPECT_EQ(HostVar(e, "txAffectsSingleLayerOnly")->v32, 1) << "an instance layer's effect";
        GameTest::TearDown();
        GameTest::SetUp();
        UseRows(nullptr, 0);
    }
}

TEST_F(EffectsTest, ParametersReadAndWriteThroughTheHost) {
    datafile::DataFileWriter w = Game();
    w.AddEffect("fx_tint", kTintInfo);
    w.AddShader("inner_name_shader", kVertex, kPixel);
    Start(w);
    EffectInstance* e = Keep(g_EffectsManager.CreateEffect("fx_tint"));
    ASSERT_NE(e, nullptr);
    ScopedRValue names;
    e->GetParameterNames(&names);
    ASSERT_EQ(names.kind & KIND_MASK, VALUE_ARRAY);
    EXPECT_EQ(names.pArray->length, 6);
    EXPECT_STREQ(names.pArray->items[0].pString->text, "g_Amount");

    RValue half;
    RValue_InitReal(&half, 0.5);
    EXPECT_TRUE(e->SetParameter("g_Amount", &half));
    EXPECT_FALSE(e->SetParameter("g_Missing", &half));
    ScopedRValue got;
    ASSERT_TRUE(e->GetParameter("g_Amount", &got));
    EXPECT_DOUBLE_EQ(got.val, 0.5);
    EXPECT_FALSE(e->GetParameter("txAffectsSingleLayerOnly", &got)) << "not a parameter";

    ScopedRValue all;
    e->GetParameters(&all);
    ASSERT_EQ(all.kind & KIND_MASK, VALUE_OBJECT);
    EXPECT_STREQ(all.pObj->m_className, "EffectParameterObject");
    EXPECT_STREQ(all.pObj->m_prototype->m_className, "[[EffectParameterObject]]");
    RValue* colour = BRObjectBase_FindVarByName(all.pObj, "g_Colour");
    ASSERT_TRUE(colour && (colour->kind & KIND_MASK) == VALUE_ARRAY);
    RValue_InitReal(&colour->pArray->items[0], 9);
    EXPECT_DOUBLE_EQ(HostVar(e, "g_Colour")->pArray->items[0].val, 1.0) << "a copy";

    // A struct sets what names parameters; the rest is left alone.
    BRObjectBase* values = JS_NewObject();
    RValue ten;
    RValue_InitReal(&ten, 10);
    values->AddValueByName("g_Amount", &ten, 7);
    values->AddValueByName("g_Other", &ten, 7);
    EXPECT_TRUE(e->SetParameters(values));
    EXPECT_DOUBLE_EQ(HostVar(e, "g_Amount")->val, 10.0);
    EXPECT_EQ(HostVar(e, "g_Other"), nullptr);
    e->SetSingleLayer(true);
    ScopedRValue single;
    ASSERT_TRUE(e->GetSingleLayer(&single));
    EXPECT_EQ(single.v32, 1);
}

TEST_F(EffectsTest, SharedEffectsStepOncePerFrameAndIdleSurfacesGo) {
    Start(Game());
    // An effect around a struct whose "step" counts, on two layers.
    BRObjectBase* host = JS_NewObject();
    host->AddObjectByName("step", JS_CreateFunctionObject(CountStep, 0, false), 6);
    EffectType* type = EffectType_MakeDefault("effect_counting");
    g_EffectsManager.Types().Insert("effect_counting", type);
    EffectInstance* e = Keep(new EffectInstance(host, type));
    RValue value = kept.back();
    for (const char* name : {"A", "B"}) {
        RoomLayer* layer = Layer_CreateLayer(CurrentRoom, 10, name, LAYER_KIND_ROOM);
        ASSERT_NE(layer, nullptr);
        layer->SetEffect(&value);
        CurrentRoom->AddEffectLayer(layer->id);
    }
    Frames(2);
    EXPECT_EQ(StepCalls(), 2);
    EXPECT_EQ(e->m_lastStepFrame, g_EffectsManager.Frame() - 1);
    // A layer whose effect waits to be disabled steps no more once the flag is taken.
    for (RoomLayer* l = CurrentRoom->m_layersFirst; l; l = l->next) l->effectToBeEnabled = false;
    g_EffectsManager.Step();
    EXPECT_EQ(StepCalls(), 2);

    // Temporary surfaces: reused by size, kept one frame after release, then freed.
    const int32_t a = g_EffectsManager.AcquireTempSurface(8, 8);
    const int32_t b = g_EffectsManager.AcquireTempSurface(8, 8);
    ASSERT_GE(a, 0);
    EXPECT_NE(a, b) << "one in use is not lent again";
    g_EffectsManager.ReleaseTempSurface(a);
    EXPECT_EQ(g_EffectsManager.AcquireTempSurface(8, 8), a);
    g_EffectsManager.ReleaseTempSurface(a);
    Console().clear();
    g_EffectsManager.ReleaseTempSurface(a);
    EXPECT_NE(Console().find("not in use"), std::string::npos);
    g_EffectsManager.Step(); // released this frame
    g_EffectsManager.Step(); // one frame ago
    EXPECT_TRUE(GR_Surface_Exists(a));
    g_EffectsManager.Step(); // idle for more than a frame
    EXPECT_FALSE(GR_Surface_Exists(a));
    EXPECT_TRUE(GR_Surface_Exists(b)) << "in use";
    ASSERT_EQ(g_EffectsManager.TempSurfaces().size(), 1u);
    g_EffectsManager.ReleaseTempSurface(b);
}

TEST(FilterTime, ModulationIsASawtoothOfThePeriodOverTheValue) {
    struct Case {
        float value, period;
        double seconds;
        float expected;
    };
    for (const Case& c :
         {Case{2, 1, 0.25, 0.5f}, Case{2, 1, 0.5, 0.0f}, Case{2, 1, 0.875, 0.75f}, Case{-2, 1, 0.25, -0.5f},
          Case{2, 0, 0.25, 2.0f}, Case{0, 1, 0.25, 0.0f}, Case{0.5f, 2, 3.0, 0.75f}})
        EXPECT_NEAR(Filter_TimeModulate(c.value, c.period, c.seconds), c.expected, 1e-6)
            << c.value << " over " << c.period << " at " << c.seconds;
}

} // namespace
