// The particle-system element built-ins through the built-in table: placement written and read
// back (defaults for a missing element, values stored as given), the running system and the asset
// it came from, the element of a name on a layer, and the count texts.
#include "layer_builtin_fixture.h"
#include "motion/particle_tables.h"

namespace {

using txl::Value;

class ParticleElementTest : public LayerBuiltinTest {
protected:
    void SetUp() override {
        LayerBuiltinTest::SetUp();
        layer_ = Layer_CreateLayer(room_, 0, "fx_layer", LAYER_KIND_ROOM);
    }
    // A particle-system element on the layer, with a name when given.
    LayerParticleElement* Particle(const char* name = nullptr) {
        auto* e = Add<LayerParticleElement>(layer_);
        e->name = name;
        return e;
    }

    RoomLayer* layer_ = nullptr;
};

TEST_F(ParticleElementTest, PlacementIsStoredAsGivenAndMissingElementsReadTheirDefaults) {
    struct Case {
        const char* setter;
        const char* getter;
        double value;   // written, and read back
        double missing; // read for an id that names no element
    } cases[] = {
        {"layer_particle_x", "layer_particle_get_x", 12.5, 0},
        {"layer_particle_y", "layer_particle_get_y", -3, 0},
        {"layer_particle_xscale", "layer_particle_get_xscale", 2, 1},
        {"layer_particle_yscale", "layer_particle_get_yscale", 0.5, 1},
        {"layer_particle_angle", "layer_particle_get_angle", 725, 0},
        {"layer_particle_alpha", "layer_particle_get_alpha", 2, 0}, // not clamped
        {"layer_particle_blend", "layer_particle_get_blend", 0x12345678, 0},
    };
    LayerParticleElement* e = Particle();
    for (const Case& c : cases) {
        const Outcome set = Call(c.setter, {e->id, c.value});
        EXPECT_EQ(set.result.Real(), -1) << c.setter;
        EXPECT_EQ(Call(c.getter, {e->id}).result.Real(), c.value) << c.getter;
        EXPECT_EQ(Call(c.getter, {4242}).result.Real(), c.missing) << c.getter;
        EXPECT_EQ(set.output, "") << "silent";
    }
    EXPECT_EQ(e->x, 12.5f);
    EXPECT_EQ(e->blend, 0x12345678u);

    // Other element types and pending removals are not particle systems: nothing changes.
    auto* sprite = Add<LayerSpriteElement>(layer_);
    EXPECT_EQ(Call("layer_particle_get_xscale", {sprite->id}).result.Real(), 1);
    Call("layer_particle_x", {sprite->id, 99});
    EXPECT_EQ(sprite->x, 0);
    Layer_MarkForRemoval(room_, e);
    Call("layer_particle_x", {e->id, 99});
    EXPECT_EQ(e->x, 12.5f);
    EXPECT_EQ(Call("layer_particle_get_x", {e->id}).result.Real(), 0);
    Layer_ClearPendingRemovals();

    // A stored room through the target room.
    CurrentRoom = nullptr;
    EXPECT_EQ(Call("layer_particle_get_alpha", {e->id}).result.Real(), 0) << "no room: the default";
    CurrentRoom = room_;
}

TEST_F(ParticleElementTest, TheRunningSystemAndTheAssetItCameFrom) {
    LayerParticleElement* bare = Particle();
    EXPECT_TRUE(
        IsRef(Call("layer_particle_get_instance", {bare->id}).result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, -1));
    EXPECT_TRUE(
        IsRef(Call("layer_particle_get_system", {bare->id}).result, REFTYPE_PARTICLE_SYSTEM_RESOURCE, -1));
    EXPECT_TRUE(
        IsRef(Call("layer_particle_get_instance", {4242}).result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, -1));
    EXPECT_TRUE(
        IsRef(Call("layer_particle_get_system", {4242}).result, REFTYPE_PARTICLE_SYSTEM_RESOURCE, -1));

    // Two assets in the table (as the PSYS loader appends them); the element shows the second.
    for (int k = 0; k < 2; ++k) {
        auto* added = new ParticleSystemAsset();
        added->m_assetIndex = static_cast<int32_t>(g_ParticleSystemAssets.size());
        g_ParticleSystemAssets.push_back(added);
    }
    const int32_t asset = 1;
    LayerParticleElement* shown = Particle();
    shown->ps = asset;
    shown->system = 0x800007; // element handles lie above the slot list's range
    Layer_InitElementRuntime(room_, layer_, shown);
    ASSERT_NE(ParticleSystemTable::Get(0x800007), nullptr);
    EXPECT_TRUE(IsRef(Call("layer_particle_get_instance", {shown->id}).result,
                      REFTYPE_PARTICLE_SYSTEM_INSTANCE, 0x800007));
    EXPECT_TRUE(IsRef(Call("layer_particle_get_system", {shown->id}).result, REFTYPE_PARTICLE_SYSTEM_RESOURCE,
                      asset));

    // A handle whose system has gone: the handle still, but no asset.
    shown->system = 0x800008;
    EXPECT_TRUE(IsRef(Call("layer_particle_get_instance", {shown->id}).result,
                      REFTYPE_PARTICLE_SYSTEM_INSTANCE, 0x800008));
    EXPECT_TRUE(
        IsRef(Call("layer_particle_get_system", {shown->id}).result, REFTYPE_PARTICLE_SYSTEM_RESOURCE, -1));
}

TEST_F(ParticleElementTest, TheFirstElementOfTheNameEndsTheWalk) {
    Add<LayerSpriteElement>(layer_)->name = "Sparks";
    LayerParticleElement* later = Particle("sparks");
    LayerParticleElement* smoke = Particle("Smoke");
    // Elements are kept newest first: the walk meets smoke, then sparks (particles), then the sprite.
    EXPECT_EQ(Call("layer_particle_get_id", {"fx_layer", "SMOKE"}).result.Real(), smoke->id);
    EXPECT_EQ(Call("layer_particle_get_id", {LayerRef(layer_), "sparks"}).result.Real(), later->id);

    RoomLayer* other = Layer_CreateLayer(room_, 5, "other", LAYER_KIND_ROOM);
    Add<LayerParticleElement>(other)->name = "rain";
    Add<LayerSpriteElement>(other)->name = "Rain"; // newer: first in the list
    EXPECT_EQ(Call("layer_particle_get_id", {"other", "rain"}).result.Real(), -1)
        << "the first of that name is a sprite element";
    EXPECT_EQ(Call("layer_particle_get_id", {"nowhere", "rain"}).result.Real(), -1);
    EXPECT_EQ(Call("layer_particle_get_id", {"other", "snow"}).result.Real(), -1);
}

TEST_F(ParticleElementTest, EveryBuiltInNamesItselfInTheCountText) {
    const char* one[] = {
        "layer_particle_get_x",      "layer_particle_get_y",        "layer_particle_get_xscale",
        "layer_particle_get_yscale", "layer_particle_get_angle",    "layer_particle_get_blend",
        "layer_particle_get_alpha",  "layer_particle_get_instance", "layer_particle_get_system"};
    const char* two[] = {"layer_particle_x",      "layer_particle_y",     "layer_particle_xscale",
                         "layer_particle_yscale", "layer_particle_angle", "layer_particle_blend",
                         "layer_particle_alpha",  "layer_particle_get_id"};
    for (const char* name : one)
        EXPECT_EQ(Call(name, {1, 2}).error, std::string(name) + "() - wrong number of arguments");
    for (const char* name : two)
        EXPECT_EQ(Call(name, {1}).error, std::string(name) + "() - wrong number of arguments");
    EXPECT_EQ(Call("layer_particle_get_x", {}).result.Real(), -1) << "a number getter presets -1";
}

} // namespace
