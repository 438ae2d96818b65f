// The sprite element built-ins from compiled scripts in a running game: the getters' presets and
// count texts, setters read back, creation and its errors, lookups by id and name, removal in the
// current and a stored room, frames of plain sprites and of sprites playing a sprite-frames track,
// and positions of elements a UI-layer node places.
#include <gmock/gmock.h>

#include "element_family_fixture.h"

namespace {

using txl::Value;

TXL_FUNC(layer_sprite_create);
TXL_FUNC(layer_sprite_destroy);
TXL_FUNC(layer_sprite_exists);
TXL_FUNC(layer_sprite_get_id);
TXL_FUNC(layer_sprite_change);
TXL_FUNC(layer_sprite_index);
TXL_FUNC(layer_sprite_speed);
TXL_FUNC(layer_sprite_xscale);
TXL_FUNC(layer_sprite_yscale);
TXL_FUNC(layer_sprite_angle);
TXL_FUNC(layer_sprite_blend);
TXL_FUNC(layer_sprite_alpha);
TXL_FUNC(layer_sprite_x);
TXL_FUNC(layer_sprite_y);
TXL_FUNC(layer_set_target_room);

// Each getter: its slot, its name, what it gives for an id that names no element, and what it gives
// for a sprite element just made by layer_sprite_create("Assets", 12, 34, 5).
#define SPRITE_GETTERS(X)                                                                                    \
    X(layer_sprite_get_sprite, -1, 5)                                                                        \
    X(layer_sprite_get_index, -1, 0)                                                                         \
    X(layer_sprite_get_speed, 0, 1)                                                                          \
    X(layer_sprite_get_xscale, 1, 1)                                                                         \
    X(layer_sprite_get_yscale, 1, 1)                                                                         \
    X(layer_sprite_get_angle, 0, 0)                                                                          \
    X(layer_sprite_get_blend, 0, 4294967295.0)                                                               \
    X(layer_sprite_get_alpha, 0, 1)                                                                          \
    X(layer_sprite_get_x, 0, 12)                                                                             \
    X(layer_sprite_get_y, 0, 34)
#define DECLARE_SLOT(name, missing, fresh) TXL_FUNC(name);
SPRITE_GETTERS(DECLARE_SLOT)
#undef DECLARE_SLOT

struct Getter {
    const NameSlot& slot;
    const char* name;
    double missing;
    double fresh;
};
#define GETTER_ROW(name, missing, fresh) {f_##name, #name, missing, fresh},
const Getter kGetters[] = {SPRITE_GETTERS(GETTER_ROW)};
#undef GETTER_ROW

class SpriteElementTest : public ElementFamilyTest {
protected:
    int32_t Create(txl::Script& c) { return c.Call(f_layer_sprite_create, "Assets", 12, 34, 5).Int(); }
};

TEST_F(SpriteElementTest, GettersGiveTheirPresetsForMissingIdsAndWrongCountsAndTheFreshValues) {
    txl::Script c("sprites", nullptr, nullptr);
    const int32_t id = Create(c);
    const int32_t instanceElement = LayerNamed("Instances")->first->id;
    for (const Getter& g : kGetters) {
        EXPECT_EQ(c.Call(g.slot, 4242).Real(), g.missing) << g.name << " of no element";
        EXPECT_EQ(c.Call(g.slot, instanceElement).Real(), g.missing) << g.name << " of an instance element";
        EXPECT_EQ(c.Call(g.slot, id).Real(), g.fresh) << g.name << " of a new element";
        EXPECT_EQ(ErrorOf([&] { c.Call(g.slot); }), std::string(g.name) + "() - wrong number of arguments");
        bool reported = false;
        EXPECT_EQ(Suppressed([&] { return c.Call(g.slot, id, 1); }, &reported).Real(), -1) << g.name;
        EXPECT_TRUE(reported) << g.name;
    }
}

TEST_F(SpriteElementTest, SettersStoreWhatTheGettersReadBack) {
    txl::Script c("sprites", nullptr, nullptr);
    const int32_t id = Create(c);
    struct Case {
        const NameSlot& setter;
        Value value;
        const NameSlot& getter;
        double expected;
        double result; // what the setter itself gives
    };
    const Case cases[] = {
        {f_layer_sprite_change, 9, f_layer_sprite_get_sprite, 9, -1},
        {f_layer_sprite_change, "0x10", f_layer_sprite_get_sprite, 16, -1},
        {f_layer_sprite_index, 2.5, f_layer_sprite_get_index, 2.5, 0},
        {f_layer_sprite_index, -0.5, f_layer_sprite_get_index, -0.5, 0}, // a plain sprite: not wrapped
        {f_layer_sprite_speed, 0.5, f_layer_sprite_get_speed, 0.5, -1},
        {f_layer_sprite_xscale, 2, f_layer_sprite_get_xscale, 2, -1},
        {f_layer_sprite_yscale, -3, f_layer_sprite_get_yscale, -3, -1},
        {f_layer_sprite_angle, 45, f_layer_sprite_get_angle, 45, -1},
        {f_layer_sprite_blend, 0x00FF00, f_layer_sprite_get_blend, 0x00FF00, -1},
        {f_layer_sprite_blend, -2, f_layer_sprite_get_blend, 4294967294.0, -1},
        {f_layer_sprite_alpha, 0.25, f_layer_sprite_get_alpha, 0.25, -1},
        {f_layer_sprite_alpha, 7, f_layer_sprite_get_alpha, 7, -1}, // not clamped
        {f_layer_sprite_x, 0.1, f_layer_sprite_get_x, static_cast<double>(0.1f), 0},
        {f_layer_sprite_y, -8, f_layer_sprite_get_y, -8, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.Call(k.setter, id, k.value).Real(), k.result) << k.setter.name;
        EXPECT_EQ(c.Call(k.getter, id).Real(), k.expected) << k.setter.name;
    }
    // A setter on an element of another type, or on no element, changes nothing and says nothing.
    const int32_t instanceElement = LayerNamed("Instances")->first->id;
    EXPECT_EQ(c.Call(f_layer_sprite_x, instanceElement, 99).Real(), 0);
    EXPECT_EQ(c.Call(f_layer_sprite_alpha, 4242, 0.5).Real(), -1);
    EXPECT_EQ(Console().find("Warning"), std::string::npos);
    EXPECT_EQ(ErrorOf([&] { c.Call(f_layer_sprite_speed, id); }),
              "layer_sprite_speed() - wrong number of arguments");
}

TEST_F(SpriteElementTest, CreationPlacesTheElementOnTheLayerWithTheNextIdAndReportsAMissingLayer) {
    txl::Script c("sprites", nullptr, nullptr);
    const int32_t next = Layer_NextElementId();
    const int32_t id = c.Call(f_layer_sprite_create, "assets", 1.5, 2.5, 777).Int();
    EXPECT_EQ(id, next);
    auto* e = Element<LayerSpriteElement>(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->layer, LayerNamed("Assets"));
    EXPECT_EQ(e->sprite_index, 777) << "the sprite is not checked";
    EXPECT_EQ(e->x, 1.5f);
    EXPECT_TRUE(e->runtimeReady) << "started in the current room";
    const RoomLayer* back = LayerNamed("Back");
    Value byRef;
    RValue_InitRefValue(&byRef, REFTYPE_LAYER, back->id);
    EXPECT_EQ(Element<LayerSpriteElement>(c.Call(f_layer_sprite_create, byRef, 0, 0, 0).Int())->layer, back);

    EXPECT_EQ(ErrorOf([&] { c.Call(f_layer_sprite_create, "Nowhere", 0, 0, 0); }),
              "layer_sprite_create() - could not find specified layer in current room\n");
    EXPECT_EQ(ErrorOf([&] { c.Call(f_layer_sprite_create, "Assets", 0, 0); }),
              "layer_sprite_create() - wrong number of arguments");
    bool reported = false;
    EXPECT_EQ(Suppressed([&] { return c.Call(f_layer_sprite_create, "Nowhere", 0, 0, 0); }, &reported).Real(),
              -1);
}

TEST_F(SpriteElementTest, LookupsStopAtTheFirstElementOfTheIdOrName) {
    txl::Script c("sprites", nullptr, nullptr);
    RoomLayer* instances = LayerNamed("Instances");
    LayerElement* instanceElement = instances->first;
    ASSERT_EQ(instanceElement->type, LAYER_ELEMENT_INSTANCE);
    instanceElement->name = "hero";
    const int32_t sprite = c.Call(f_layer_sprite_create, "Instances", 0, 0, 0).Int();
    Element<LayerSpriteElement>(sprite)->name = "Hero";
    ASSERT_EQ(instances->first, instanceElement) << "instance elements lead a room layer";

    const int32_t hero = First("Assets", LAYER_ELEMENT_SPRITE)->id;
    struct Case {
        const NameSlot& slot;
        Value layer;
        Value key;
        double expected;
    };
    const Case cases[] = {
        {f_layer_sprite_get_id, "Instances", "HERO", -1}, // the first hero is no sprite element
        {f_layer_sprite_get_id, "Assets", "HERO", static_cast<double>(hero)},
        {f_layer_sprite_get_id, "Assets", "Caption", -1},
        {f_layer_sprite_get_id, "Nowhere", "Hero", -1},
        {f_layer_sprite_exists, "Instances", sprite, 1},
        {f_layer_sprite_exists, "Assets", sprite, 0}, // on another layer
        {f_layer_sprite_exists, "Instances", instanceElement->id, 0},
        {f_layer_sprite_exists, "Nowhere", sprite, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.Call(k.slot, k.layer, k.key).Real(), k.expected) << k.slot.name << " " << k.key.Text();
    EXPECT_EQ(Console().find("Warning"), std::string::npos) << "a missing layer says nothing";
}

TEST_F(SpriteElementTest, DestroyingInTheCurrentRoomWaitsForTheStageEndButNothingTakesItForASprite) {
    txl::Script c("sprites", nullptr, nullptr);
    const int32_t id = Create(c);
    c.Call(f_layer_sprite_x, id, 50);
    EXPECT_EQ(c.Call(f_layer_sprite_destroy, id).Real(), -1);
    EXPECT_EQ(c.Call(f_layer_sprite_exists, "Assets", id).Real(), 0);
    EXPECT_EQ(c.Call(f_layer_sprite_get_x, id).Real(), 0);
    c.Call(f_layer_sprite_x, id, 60);
    LayerElement* waiting = Layer_FindElement(CurrentRoom, id);
    ASSERT_NE(waiting, nullptr) << "still on its layer";
    EXPECT_EQ(static_cast<LayerSpriteElement*>(waiting)->x, 50) << "no setter takes it any more";
    EXPECT_TRUE(Layer_IsPendingRemoval(waiting));
    c.Call(f_layer_sprite_destroy, 4242); // nothing
    Frames(1);
    EXPECT_EQ(Layer_FindElement(CurrentRoom, id), nullptr);
}

TEST_F(SpriteElementTest, InAStoredRoomCreationAndRemovalActAtOnceOnItsDefinition) {
    txl::Script c("sprites", nullptr, nullptr);
    c.Call(f_layer_set_target_room, 1);
    CRoom* other = Room_Data(1);
    const int32_t distant = c.Call(f_layer_sprite_get_id, "Far", "distant").Int();
    ASSERT_NE(Element<LayerSpriteElement>(distant, other), nullptr);
    const int32_t id = c.Call(f_layer_sprite_create, "Far", 3, 4, 0).Int();
    auto* made = Element<LayerSpriteElement>(id, other);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->runtimeReady) << "a definition's elements are not started";
    EXPECT_EQ(Layer_FindElement(CurrentRoom, id), nullptr);
    c.Call(f_layer_sprite_destroy, distant);
    EXPECT_EQ(Layer_FindElement(other, distant), nullptr) << "gone at once";
    EXPECT_EQ(Layer_PendingRemovalCount(), 0);
}

TEST_F(SpriteElementTest, AFramesTrackWrapsTheFrameAndPutsTheHeadIntoItsKeyframe) {
    txl::Script c("sprites", nullptr, nullptr);
    const int32_t id = Create(c); // sprite 5 plays a track of four keyframes, 10 frames apart
    g_LayerHooks.spriteFramesKeyCount = [](int32_t sprite) { return sprite == 5 ? 4 : 0; };
    g_LayerHooks.spriteFramesKey = [](int32_t, int32_t k, float* key, float* length) {
        *key = 10.0f * static_cast<float>(k);
        *length = k == 3 ? 6.0f : 10.0f;
    };
    struct Case {
        double frame;
        float index;
        float head;
    };
    const Case cases[] = {{-0.5, 3.5f, 33}, {1.25, 1.25f, 12.5f}, {4, 0, 0}, {9.5, 1.5f, 15}};
    for (const Case& k : cases) {
        c.Call(f_layer_sprite_index, id, k.frame);
        const auto* e = Element<LayerSpriteElement>(id);
        EXPECT_EQ(e->image_index, k.index) << k.frame;
        EXPECT_EQ(e->headPosition, k.head) << k.frame;
    }
    c.Call(f_layer_sprite_change, id, 6); // plays its own images
    c.Call(f_layer_sprite_index, id, -0.5);
    EXPECT_EQ(Element<LayerSpriteElement>(id)->image_index, -0.5f);
}

// The node hooks record what a UI layer would be asked.
struct NodeLog {
    int relayouts = 0;
    float offset[2] = {};
    float scale[2] = {1, 1};
};
NodeLog& Nodes() {
    static NodeLog log;
    return log;
}

TEST_F(SpriteElementTest, OnAUILayerANodePlacedElementMovesItsNodeByTheDifference) {
    txl::Script c("sprites", nullptr, nullptr);
    Nodes() = NodeLog();
    g_LayerHooks.uiLayerRelayout = [](const RoomLayer*) { ++Nodes().relayouts; };
    g_LayerHooks.uiNodeAddOffset = [](LayerElement*, int32_t axis, float delta) {
        Nodes().offset[axis] += delta;
    };
    g_LayerHooks.uiNodeSetScale = [](LayerElement*, int32_t axis, float scale) {
        Nodes().scale[axis] = scale;
    };
    RoomLayer* ui = Layer_CreateLayer(CurrentRoom, 0, "Panel", LAYER_KIND_UI);
    const int32_t placed = c.Call(f_layer_sprite_create, "Panel", 10, 20, 0).Int();
    const int32_t loose = c.Call(f_layer_sprite_create, "Panel", 10, 20, 0).Int();
    int node = 0;
    Element<LayerSpriteElement>(placed)->uiNode = &node;
    ASSERT_EQ(Element<LayerSpriteElement>(placed)->layer, ui);

    c.Call(f_layer_sprite_x, placed, 50);
    c.Call(f_layer_sprite_y, placed, 5);
    EXPECT_EQ(Nodes().relayouts, 2);
    EXPECT_EQ(Nodes().offset[0], 40);
    EXPECT_EQ(Nodes().offset[1], -15);
    EXPECT_EQ(Element<LayerSpriteElement>(placed)->x, 10) << "left for the layout";
    c.Call(f_layer_sprite_x, loose, 50);
    EXPECT_EQ(Element<LayerSpriteElement>(loose)->x, 50) << "no node: the element moves";
    EXPECT_EQ(Nodes().relayouts, 2);
}

TEST_F(SpriteElementTest, PositionSettersCalledShortDoNothing) {
    txl::Script c("sprites", nullptr, nullptr);
    const int32_t id = Create(c);
    for (const NameSlot* slot : {&f_layer_sprite_x, &f_layer_sprite_y}) {
        EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(c.Call(*slot, id).Real(), 0); }), "<no error>") << slot->name;
        EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(c.Call(*slot).Real(), 0); }), "<no error>") << slot->name;
    }
    EXPECT_EQ(Element<LayerSpriteElement>(id)->x, 12);
    EXPECT_EQ(Element<LayerSpriteElement>(id)->y, 34);
    EXPECT_EQ(c.Call(f_layer_sprite_x, id, 1, 2).Real(), 0) << "extra arguments are not read";
    EXPECT_EQ(Element<LayerSpriteElement>(id)->x, 1);
}

} // namespace
