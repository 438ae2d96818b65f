// The background element built-ins from compiled scripts in a running game: the getters' defaults
// and count texts, setters read back (frames wrapped into the sprite's frames, the sprite stored
// unchecked, the colour whole), the fresh record of layer_background_create, the layer-wide id rule,
// membership, and removal that waits for the stage end.
#include <gmock/gmock.h>

#include <cmath>

#include "element_family_fixture.h"

namespace {

using txl::Value;

TXL_FUNC(layer_background_create);
TXL_FUNC(layer_background_destroy);
TXL_FUNC(layer_background_exists);
TXL_FUNC(layer_background_get_id);
TXL_FUNC(layer_background_visible);
TXL_FUNC(layer_background_htiled);
TXL_FUNC(layer_background_vtiled);
TXL_FUNC(layer_background_stretch);
TXL_FUNC(layer_background_xscale);
TXL_FUNC(layer_background_yscale);
TXL_FUNC(layer_background_blend);
TXL_FUNC(layer_background_alpha);
TXL_FUNC(layer_background_index);
TXL_FUNC(layer_background_speed);
TXL_FUNC(layer_background_sprite);
TXL_FUNC(layer_background_change);
TXL_FUNC(layer_create);
TXL_FUNC(layer_sprite_create);

// Each getter that gives a number: its slot, its name, its default (no element, or not a
// background), and what a background made by layer_background_create("Back", 7) gives.
#define BACKGROUND_GETTERS(X)                                                                                \
    X(layer_background_get_visible, 1, 1)                                                                    \
    X(layer_background_get_htiled, 0, 0)                                                                     \
    X(layer_background_get_vtiled, 0, 0)                                                                     \
    X(layer_background_get_stretch, 0, 0)                                                                    \
    X(layer_background_get_xscale, 1, 1)                                                                     \
    X(layer_background_get_yscale, 1, 1)                                                                     \
    X(layer_background_get_blend, 0, -1)                                                                     \
    X(layer_background_get_alpha, 0, 1)                                                                      \
    X(layer_background_get_index, -1, 0)                                                                     \
    X(layer_background_get_speed, 0, 1)
#define DECLARE_SLOT(name, missing, fresh) TXL_FUNC(name);
BACKGROUND_GETTERS(DECLARE_SLOT)
TXL_FUNC(layer_background_get_sprite);
#undef DECLARE_SLOT

struct Getter {
    const NameSlot& slot;
    const char* name;
    double missing;
    double fresh;
};
#define GETTER_ROW(name, missing, fresh) {f_##name, #name, missing, fresh},
const Getter kGetters[] = {BACKGROUND_GETTERS(GETTER_ROW)};
#undef GETTER_ROW

class BackgroundElementTest : public ElementFamilyTest {
protected:
    int32_t Create(txl::Script& c) { return c.Call(f_layer_background_create, "Back", 7).Int(); }
};

TEST_F(BackgroundElementTest, GettersGiveDefaultsForOtherElementsAndTheFreshRecordOfANewBackground) {
    txl::Script c("backgrounds", nullptr, nullptr);
    const int32_t id = Create(c);
    const int32_t sprite = c.Call(f_layer_sprite_create, "Assets", 0, 0, 0).Int();
    for (const Getter& g : kGetters) {
        EXPECT_EQ(c.Call(g.slot, 4242).Real(), g.missing) << g.name << " of no element";
        EXPECT_EQ(c.Call(g.slot, sprite).Real(), g.missing) << g.name << " of a sprite element";
        EXPECT_EQ(c.Call(g.slot, id).Real(), g.fresh) << g.name << " of a new background";
        EXPECT_EQ(ErrorOf([&] { c.Call(g.slot); }), std::string(g.name) + "() - wrong number of arguments");
        bool reported = false;
        EXPECT_EQ(Suppressed([&] { return c.Call(g.slot, id, 0); }, &reported).Real(), -1) << g.name;
        EXPECT_TRUE(reported);
    }
    EXPECT_TRUE(IsRef(c.Call(f_layer_background_get_sprite, id), REFTYPE_SPRITE, 7));
    EXPECT_TRUE(IsRef(c.Call(f_layer_background_get_sprite, sprite), REFTYPE_SPRITE, -1));
    bool reported = false;
    const Value wrong = Suppressed([&] { return c.Call(f_layer_background_get_sprite); }, &reported);
    EXPECT_TRUE(reported);
    EXPECT_EQ(wrong.kind, VALUE_REAL);
    EXPECT_EQ(wrong.Real(), -1);

    const auto* e = Element<LayerBackgroundElement>(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->background->blendColour, 0xFFFFFFFFu);
    EXPECT_FALSE(e->background->foreground);
    EXPECT_EQ(e->background->speed_type, 0);
    EXPECT_EQ(ErrorOf([&] { c.Call(f_layer_background_create, "Nowhere", 0); }),
              "layer_background_create() - could not find specified layer in current room");
}

TEST_F(BackgroundElementTest, SettersStoreWhatTheGettersReadBack) {
    txl::Script c("backgrounds", nullptr, nullptr);
    const int32_t id = First("Back", LAYER_ELEMENT_BACKGROUND)->id; // from the data file
    struct Case {
        const NameSlot& setter;
        Value value;
        const NameSlot& getter;
        double expected;
    };
    const Case cases[] = {
        {f_layer_background_visible, 0, f_layer_background_get_visible, 0},
        {f_layer_background_visible, 0.75, f_layer_background_get_visible, 1},
        {f_layer_background_htiled, true, f_layer_background_get_htiled, 1},
        {f_layer_background_vtiled, 1, f_layer_background_get_vtiled, 1},
        {f_layer_background_stretch, 1, f_layer_background_get_stretch, 1},
        {f_layer_background_xscale, 2.5, f_layer_background_get_xscale, 2.5},
        {f_layer_background_yscale, -1, f_layer_background_get_yscale, -1},
        {f_layer_background_blend, 0x12345678, f_layer_background_get_blend, 0x12345678}, // whole
        {f_layer_background_blend, -1, f_layer_background_get_blend, -1},
        {f_layer_background_alpha, 1.5, f_layer_background_get_alpha, 1.5}, // not clamped
        {f_layer_background_speed, 0.25, f_layer_background_get_speed, 0.25},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.Call(k.setter, id, k.value).Real(), -1) << k.setter.name;
        EXPECT_EQ(c.Call(k.getter, id).Real(), k.expected) << k.setter.name;
    }
    EXPECT_EQ(ErrorOf([&] { c.Call(f_layer_background_alpha, id); }),
              "layer_background_alpha() - wrong number of arguments");

    // layer_background_change is layer_background_sprite: any number is stored, a sprite reference
    // gives its index.
    for (const NameSlot* slot : {&f_layer_background_sprite, &f_layer_background_change}) {
        c.Call(*slot, id, 12345);
        EXPECT_TRUE(IsRef(c.Call(f_layer_background_get_sprite, id), REFTYPE_SPRITE, 12345)) << slot->name;
        Value ref;
        RValue_InitRefValue(&ref, REFTYPE_SPRITE, sprite4_);
        c.Call(*slot, id, ref);
        EXPECT_TRUE(IsRef(c.Call(f_layer_background_get_sprite, id), REFTYPE_SPRITE, sprite4_)) << slot->name;
    }
    EXPECT_EQ(Function_Record(Function_Find("layer_background_change"))->function,
              Function_Record(Function_Find("layer_background_sprite"))->function);
}

TEST_F(BackgroundElementTest, AFrameIsWrappedIntoTheSpritesFramesWhenItHasAny) {
    txl::Script c("backgrounds", nullptr, nullptr);
    const int32_t four = c.Call(f_layer_background_create, "Back", sprite4_).Int();
    const int32_t none = c.Call(f_layer_background_create, "Back", 999).Int();
    struct Case {
        int32_t id;
        double frame;
        double stored;
    };
    const Case cases[] = {{four, 7.5, 3.5}, {four, -1, 3},    {four, 2, 2},  {four, 4, 0},
                          {four, -8, 0},    {none, 7.5, 7.5}, {none, -1, -1}};
    for (const Case& k : cases) {
        c.Call(f_layer_background_index, k.id, k.frame);
        EXPECT_EQ(c.Call(f_layer_background_get_index, k.id).Real(), k.stored) << k.frame;
    }
    c.Call(f_layer_background_index, four, std::nan(""));
    EXPECT_TRUE(std::isnan(c.Call(f_layer_background_get_index, four).Real())) << "NaN is no frame to wrap";
}

TEST_F(BackgroundElementTest, TheLayersIdIsTheBackgroundNamedLikeTheLayerElseTheLastOne) {
    txl::Script c("backgrounds", nullptr, nullptr);
    const int32_t fromFile = First("Back", LAYER_ELEMENT_BACKGROUND)->id;
    c.Call(f_layer_background_create, "Back", 1); // newer: before the one named like the layer
    EXPECT_EQ(c.Call(f_layer_background_get_id, "back").Real(), fromFile);

    c.Call(f_layer_create, 5, "Mixed");
    const int32_t older = c.Call(f_layer_background_create, "Mixed", 1).Int();
    c.Call(f_layer_background_create, "Mixed", 2);
    const int32_t sprite = c.Call(f_layer_sprite_create, "Mixed", 0, 0, 0).Int();
    Layer_FindElement(CurrentRoom, sprite)->name = "MIXED";
    EXPECT_EQ(c.Call(f_layer_background_get_id, "Mixed").Real(), older) << "the one nearest the back";
    c.Call(f_layer_create, 6, "Bare");
    EXPECT_EQ(c.Call(f_layer_background_get_id, "Bare").Real(), -1);
    EXPECT_EQ(c.Call(f_layer_background_get_id, "Nowhere").Real(), -1);

    EXPECT_EQ(c.Call(f_layer_background_exists, "Mixed", older).Real(), 1);
    EXPECT_EQ(c.Call(f_layer_background_exists, "Back", older).Real(), 0) << "on another layer";
    EXPECT_EQ(c.Call(f_layer_background_exists, "Mixed", sprite).Real(), 0);
    EXPECT_EQ(c.Call(f_layer_background_exists, "Nowhere", older).Real(), 0);
    EXPECT_EQ(Console().find("Warning"), std::string::npos);
}

TEST_F(BackgroundElementTest, DestroyingMarksAnElementOfAnyTypeUntilTheStageEnds) {
    txl::Script c("backgrounds", nullptr, nullptr);
    const int32_t id = Create(c);
    c.Call(f_layer_background_visible, id, 0);
    EXPECT_EQ(c.Call(f_layer_background_destroy, id).Real(), -1);
    EXPECT_EQ(c.Call(f_layer_background_get_visible, id).Real(), 1) << "the default: no longer a background";
    EXPECT_EQ(c.Call(f_layer_background_exists, "Back", id).Real(), 0);
    LayerElement* instanceElement = LayerNamed("Instances")->first;
    const int32_t instanceId = instanceElement->id;
    c.Call(f_layer_background_destroy, instanceId);
    EXPECT_TRUE(Layer_IsPendingRemoval(instanceElement)) << "any type is queued";
    EXPECT_EQ(Layer_PendingRemovalCount(), 2);
    Frames(1);
    EXPECT_EQ(Layer_FindElement(CurrentRoom, id), nullptr);
    EXPECT_EQ(Layer_FindElement(CurrentRoom, instanceId), nullptr);
}

} // namespace
