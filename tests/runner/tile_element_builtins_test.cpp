// The single-tile element built-ins from compiled scripts in a running game: presets and the quoted
// count texts, setters read back (visibility by a non-zero number, the region), creation with its
// warning, layer_tile_exists with one or two arguments, and removal.
#include <gmock/gmock.h>

#include <cmath>

#include "element_family_fixture.h"

namespace {

using txl::Value;

TXL_FUNC(layer_tile_create);
TXL_FUNC(layer_tile_destroy);
TXL_FUNC(layer_tile_exists);
TXL_FUNC(layer_tile_change);
TXL_FUNC(layer_tile_x);
TXL_FUNC(layer_tile_y);
TXL_FUNC(layer_tile_xscale);
TXL_FUNC(layer_tile_yscale);
TXL_FUNC(layer_tile_blend);
TXL_FUNC(layer_tile_alpha);
TXL_FUNC(layer_tile_visible);
TXL_FUNC(layer_tile_region);
TXL_FUNC(layer_tile_get_region);
TXL_FUNC(layer_sprite_create);

// Each getter that gives a number: its slot, its name, what it gives for an id that names no tile,
// and what a tile made by layer_tile_create("Assets", 5, 6, 9, 16, 32, 8, 4) gives.
#define TILE_GETTERS(X)                                                                                      \
    X(layer_tile_get_sprite, -1, 9)                                                                          \
    X(layer_tile_get_x, 0, 5)                                                                                \
    X(layer_tile_get_y, 0, 6)                                                                                \
    X(layer_tile_get_xscale, 1, 1)                                                                           \
    X(layer_tile_get_yscale, 1, 1)                                                                           \
    X(layer_tile_get_blend, 0, 4294967295.0)                                                                 \
    X(layer_tile_get_alpha, 0, 1)                                                                            \
    X(layer_tile_get_visible, 0, 1)
#define DECLARE_SLOT(name, missing, fresh) TXL_FUNC(name);
TILE_GETTERS(DECLARE_SLOT)
#undef DECLARE_SLOT

struct Getter {
    const NameSlot& slot;
    const char* name;
    double missing;
    double fresh;
};
#define GETTER_ROW(name, missing, fresh) {f_##name, #name, missing, fresh},
const Getter kGetters[] = {TILE_GETTERS(GETTER_ROW)};
#undef GETTER_ROW

class TileElementTest : public ElementFamilyTest {
protected:
    int32_t Create(txl::Script& c) {
        return c.Call(f_layer_tile_create, "Assets", 5, 6, 9, 16, 32, 8, 4).Int();
    }
    static std::vector<double> Reals(const RValue& v) {
        std::vector<double> out;
        if (v.kind != VALUE_ARRAY) return out;
        for (int32_t i = 0; i < v.pArray->length; ++i) out.push_back(v.pArray->items[i].val);
        return out;
    }
};

TEST_F(TileElementTest, GettersGivePresetsAndTheirNamesQuotedInTheCountTexts) {
    txl::Script c("tiles", nullptr, nullptr);
    const int32_t id = Create(c);
    for (const Getter& g : kGetters) {
        EXPECT_EQ(c.Call(g.slot, 4242).Real(), g.missing) << g.name << " of no element";
        EXPECT_EQ(c.Call(g.slot, id).Real(), g.fresh) << g.name << " of a new tile";
        EXPECT_EQ(ErrorOf([&] { c.Call(g.slot); }),
                  "\"" + std::string(g.name) + "\"() - wrong number of arguments");
        bool reported = false;
        EXPECT_EQ(Suppressed([&] { return c.Call(g.slot, id, 0); }, &reported).Real(), -1) << g.name;
    }
    EXPECT_THAT(Reals(c.Call(f_layer_tile_get_region, id)), ::testing::ElementsAre(16, 32, 8, 4));
    const Value missing = c.Call(f_layer_tile_get_region, 4242);
    EXPECT_EQ(missing.kind, VALUE_REAL) << "not an array";
    EXPECT_EQ(missing.Real(), -1);

    // The texts of the members that do not quote their names.
    struct Text {
        std::function<void()> call;
        const char* error;
    };
    const Text texts[] = {
        {[&] { c.Call(f_layer_tile_get_region); }, "layer_tile_get_region() - wrong number of arguments"},
        {[&] { c.Call(f_layer_tile_region, id, 1, 2, 3); },
         "layer_tile_region() - wrong number of arguments"},
        {[&] { c.Call(f_layer_tile_destroy); }, "layer_tile_destroy() - wrong number of arguments"},
        {[&] { c.Call(f_layer_tile_create, "Assets"); }, "layer_tile_create() - wrong number of arguments"},
        {[&] { c.Call(f_layer_tile_exists); }, "layer_tile_exists() - takes one or two parameters"},
        {[&] { c.Call(f_layer_tile_exists, "Assets", id, 1); },
         "layer_tile_exists() - takes one or two parameters"},
        {[&] { c.Call(f_layer_tile_x, id); }, "\"layer_tile_x\"() - wrong number of arguments"},
        {[&] { c.Call(f_layer_tile_visible, id); }, "\"layer_tile_visible\"() - wrong number of arguments"},
    };
    for (const Text& t : texts) EXPECT_EQ(ErrorOf(t.call), t.error);
}

TEST_F(TileElementTest, SettersStoreWhatTheGettersReadBack) {
    txl::Script c("tiles", nullptr, nullptr);
    const int32_t id = First("Assets", LAYER_ELEMENT_TILE)->id; // from the data file
    struct Case {
        const NameSlot& setter;
        Value value;
        const NameSlot& getter;
        double expected;
    };
    const Case cases[] = {
        {f_layer_tile_change, 4, f_layer_tile_get_sprite, 4},
        {f_layer_tile_x, 1.5, f_layer_tile_get_x, 1.5},
        {f_layer_tile_y, -7, f_layer_tile_get_y, -7},
        {f_layer_tile_xscale, 2, f_layer_tile_get_xscale, 2},
        {f_layer_tile_yscale, 3, f_layer_tile_get_yscale, 3},
        {f_layer_tile_blend, 0x808080, f_layer_tile_get_blend, 0x808080},
        {f_layer_tile_alpha, 0.5, f_layer_tile_get_alpha, 0.5},
        {f_layer_tile_visible, 0, f_layer_tile_get_visible, 0},
        {f_layer_tile_visible, 0.5, f_layer_tile_get_visible, 1}, // any number but 0
        {f_layer_tile_visible, -0.25, f_layer_tile_get_visible, 1},
        {f_layer_tile_visible, std::nan(""), f_layer_tile_get_visible, 1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.Call(k.setter, id, k.value).Real(), -1) << k.setter.name;
        EXPECT_EQ(c.Call(k.getter, id).Real(), k.expected) << k.setter.name << " " << k.value.Real();
    }
    EXPECT_EQ(c.Call(f_layer_tile_region, id, 1, 2, 30, 40).Real(), -1);
    EXPECT_THAT(Reals(c.Call(f_layer_tile_get_region, id)), ::testing::ElementsAre(1, 2, 30, 40));
}

TEST_F(TileElementTest, ANewTileIsVisibleAtOnceAndAMissingLayerIsAWarning) {
    txl::Script c("tiles", nullptr, nullptr);
    const int32_t id = Create(c);
    const auto* e = Element<LayerTileElement>(id);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->visible);
    EXPECT_EQ(e->layer, LayerNamed("Assets"));
    EXPECT_TRUE(e->runtimeReady);
    c.Call(f_layer_tile_visible, id, 0);
    EXPECT_EQ(c.Call(f_layer_tile_get_visible, id).Real(), 0);

    Console().clear();
    const std::string error =
        ErrorOf([&] { EXPECT_EQ(c.Call(f_layer_tile_create, "Nowhere", 0, 0, 0, 0, 0, 1, 1).Real(), -1); });
    EXPECT_EQ(error, "<no error>");
    EXPECT_NE(Console().find("layer_tile_create() - could not find specified layer in current room\n"),
              std::string::npos)
        << Console();
}

TEST_F(TileElementTest, ExistsTakesAnIdAloneOfAnyTypeOrALayerAndATileId) {
    txl::Script c("tiles", nullptr, nullptr);
    const int32_t tile = Create(c);
    const int32_t sprite = c.Call(f_layer_sprite_create, "Assets", 0, 0, 0).Int();
    struct Case {
        std::vector<Value> args;
        double expected;
    };
    const Case cases[] = {
        {{sprite}, 1},           {{tile}, 1},           {{4242}, 0},
        {{"Assets", sprite}, 0}, {{"Assets", tile}, 1}, {{"Back", tile}, 0},
        {{"Nowhere", tile}, 0},
    };
    for (const Case& k : cases) {
        const Value result = k.args.size() == 1 ? c.Call(f_layer_tile_exists, k.args[0])
                                                : c.Call(f_layer_tile_exists, k.args[0], k.args[1]);
        EXPECT_EQ(result.Real(), k.expected) << k.args.size() << " arguments, " << k.args.back().Real();
    }
    bool reported = false;
    EXPECT_EQ(Suppressed([&] { return c.Call(f_layer_tile_exists, "Assets", tile, 0); }, &reported).Real(),
              0);
    EXPECT_TRUE(reported);

    c.Call(f_layer_tile_destroy, tile);
    EXPECT_EQ(c.Call(f_layer_tile_exists, "Assets", tile).Real(), 0) << "waiting: no longer a tile";
    EXPECT_EQ(c.Call(f_layer_tile_exists, tile).Real(), 1) << "but still an element of the room";
    EXPECT_EQ(c.Call(f_layer_tile_get_x, tile).Real(), 0);
    Frames(1);
    EXPECT_EQ(c.Call(f_layer_tile_exists, tile).Real(), 0);
}

} // namespace
