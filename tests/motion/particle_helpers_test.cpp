// The particle-system asset helpers: a particle's colour by mode at birth and on updates, the
// emitter defaults, the destruction of assets and the resource counts.
#include <gtest/gtest.h>

#include "base/random.h"
#include "draw/colour.h"
#include "motion/particle.h"
#include "motion/particle_assets.h"
#include "motion/particle_tables.h"

namespace {

constexpr uint32_t kSeed = 12345;

CParticle Particle(int32_t mode, int32_t age, int32_t life, std::initializer_list<int32_t> params) {
    CParticle p;
    p.colourMode = mode;
    p.age = age;
    p.life = life;
    int i = 0;
    for (int32_t v : params) p.colourParam[i++] = v;
    p.colour = 0x123456;
    return p;
}

int32_t Rgb(int32_t r, int32_t g, int32_t b) {
    return r + g * 256 + b * 65536;
}

// The uniform draw as the colour computation makes it, from the generator's state.
float Drawn(float lo, float hi) {
    return static_cast<float>(Random_Real(1) * static_cast<double>(hi - lo) + static_cast<double>(lo));
}

TEST(ParticleColourTest, UpdatesMixTheColoursByAge) {
    const int32_t a = Rgb(2, 0, 0), b = Rgb(3, 255, 1), c = Rgb(9, 9, 9);
    struct Case {
        const char* name;
        CParticle particle;
        int32_t colour;
    };
    const Case cases[] = {
        {"one colour", Particle(0, 4, 10, {a, b}), a},
        // Halfway: 2.5, 127.5 and 0.5 round to the even neighbour.
        {"two colours halfway", Particle(1, 5, 10, {a, b}), Rgb(2, 128, 0)},
        {"two colours at the end", Particle(1, 10, 10, {a, b}), b},
        {"two colours past the end", Particle(1, 15, 10, {a, b}), b},
        {"three colours at half life", Particle(2, 5, 10, {a, b, c}), b},
        {"three colours at the end", Particle(2, 10, 10, {a, b, c}), c},
        {"three colours a quarter in", Particle(2, 25, 100, {a, b, c}), Rgb(2, 128, 0)},
        {"random modes keep their birth colour", Particle(3, 4, 10, {0, 255, 0, 255, 0, 255}), 0x123456},
        {"an unknown mode keeps the colour", Particle(9, 4, 10, {a}), 0x123456},
        {"a mode below 0 at birth keeps the colour", Particle(-1, 0, 10, {a}), 0x123456},
        {"birth of a mixing mode", Particle(2, 0, 10, {a, b, c}), a},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.particle.ComputeColour();
        EXPECT_EQ(c.particle.colour, c.colour);
    }
}

TEST(ParticleColourTest, BirthsDrawInChannelOrderAndNotForEmptyRanges) {
    // RGB: red's range is empty (no draw, its low byte kept), green draws, blue's range is empty.
    Random_SetSeed(kSeed);
    const auto green = static_cast<int32_t>(Drawn(20, 30));
    const double next = Random_Real(1);
    Random_SetSeed(kSeed);
    CParticle rgb = Particle(3, 0, 10, {300, 300, 20, 30, 40, 12});
    rgb.ComputeColour();
    EXPECT_EQ(rgb.colour, Rgb(300 & 255, green, 40));
    EXPECT_EQ(Random_Real(1), next) << "one number drawn";

    // HSV clamps where RGB keeps low bytes: a value of 300 is white.
    CParticle hsv = Particle(4, 0, 10, {0, 0, 0, 0, 300, 300});
    hsv.ComputeColour();
    EXPECT_EQ(hsv.colour, 0xFFFFFF);

    // A life of 0 takes the birth rule on every call: the mix is drawn again each time.
    Random_SetSeed(kSeed);
    const double t1 = Random_Real(1), t2 = Random_Real(1);
    Random_SetSeed(kSeed);
    CParticle mix = Particle(5, 7, 0, {Rgb(0, 0, 0), Rgb(200, 100, 0)});
    mix.ComputeColour();
    EXPECT_EQ(static_cast<uint32_t>(mix.colour), MergeColour(0, Rgb(200, 100, 0), static_cast<float>(t1)));
    mix.ComputeColour();
    EXPECT_EQ(static_cast<uint32_t>(mix.colour), MergeColour(0, Rgb(200, 100, 0), static_cast<float>(t2)));
}

TEST(ParticleColourTest, HsvSectorsAndTheHueWrap) {
    EXPECT_EQ(HSVColour(0, 255, 255).ToColour(), Rgb(255, 0, 0));
    EXPECT_EQ(HSVColour(85, 255, 255).ToColour(), Rgb(0, 255, 0));
    EXPECT_EQ(HSVColour(170, 255, 255).ToColour(), Rgb(0, 0, 255));
    EXPECT_EQ(HSVColour(255, 255, 255).ToColour(), Rgb(255, 0, 0)); // 360 degrees counts as 0
    EXPECT_EQ(HSVColour(-20, 0, 128).ToColour(), Rgb(128, 128, 128));
}

class ParticleTablesTest : public ::testing::Test {
protected:
    void TearDown() override { ParticleSystemAssets_Reset(); }
};

TEST_F(ParticleTablesTest, EmitterDefinitionsStartFromTheirDefaults) {
    const int32_t index = EmitterDefinition_Add();
    const CParticleEmitter* e = g_EmitterDefinitions[static_cast<size_t>(index)];
    EXPECT_FALSE(e->destroyed);
    EXPECT_EQ(e->name, nullptr);
    EXPECT_TRUE(e->enabled);
    EXPECT_EQ(e->mode, -1);
    EXPECT_EQ(e->delayUnit, 1);
    EXPECT_EQ(e->intervalUnit, 1);
    EXPECT_EQ(e->particleType, 0);
    // The first empty slot is taken again.
    EmitterDefinition_Delete(index);
    EXPECT_EQ(EmitterDefinition_Add(), index);
}

TEST_F(ParticleTablesTest, DestroyingAnAssetFreesWhatItOwnsOnly) {
    const int32_t listed = EmitterDefinition_Add();
    const int32_t owned = EmitterDefinition_Add();
    g_ParticleTypes = {new CParticleType(), new CParticleType()};
    auto* asset = new ParticleSystemAsset();
    asset->m_assetIndex = 0;
    g_ParticleSystemAssets.push_back(asset);
    asset->m_emitters = {listed, owned};
    asset->m_ownedEmitterDefinitions = {owned};
    asset->m_ownedParticleTypes = {1, 7}; // 7 lies outside the type table: skipped
    delete asset;
    EXPECT_EQ(g_ParticleSystemAssets[0], nullptr);
    EXPECT_NE(g_EmitterDefinitions[static_cast<size_t>(listed)], nullptr);
    EXPECT_EQ(g_EmitterDefinitions[static_cast<size_t>(owned)], nullptr);
    EXPECT_NE(g_ParticleTypes[0], nullptr);
    EXPECT_EQ(g_ParticleTypes[1], nullptr);
    ParticleType_Destroy(1); // already empty: nothing
}

TEST_F(ParticleTablesTest, SystemsMadeFromAssetsAreFoundByTheirIds) {
    auto* asset = new ParticleSystemAsset();
    asset->m_assetIndex = 0;
    g_ParticleSystemAssets.push_back(asset);
    EXPECT_EQ(ParticleSystemAsset::Instantiate(1, -1, 0, nullptr, -1), -1) << "no such asset";

    // Without a requested id: the first empty slot is the id.
    EXPECT_EQ(ParticleSystemAsset::Instantiate(0, 4, 0, nullptr, -1), 0);
    EXPECT_EQ(ParticleSystemAsset::Instantiate(0, 4, 0, nullptr, -1), 1);
    delete g_ParticleSystemTable.byIndex[0];
    g_ParticleSystemTable.byIndex[0] = nullptr;
    EXPECT_EQ(ParticleSystemAsset::Instantiate(0, 5, 0, nullptr, -1), 0);
    ASSERT_NE(ParticleSystemTable::Get(0), nullptr);
    EXPECT_EQ(ParticleSystemTable::Get(0)->m_layerId, 5);
    EXPECT_EQ(ParticleSystemTable::Get(0)->m_asset, 0);
    EXPECT_EQ(ParticleSystemTable::Get(2), nullptr);
    EXPECT_EQ(ParticleSystemTable::Get(-1), nullptr);

    // Requested ids above the slot ids go into the sorted list.
    for (int32_t id : {0x900000, 0x800001, 0x850000})
        EXPECT_EQ(ParticleSystemAsset::Instantiate(0, -1, 0, nullptr, id), id);
    ASSERT_EQ(g_ParticleSystemTable.byId.size(), 3u);
    EXPECT_EQ(g_ParticleSystemTable.byId[0]->m_id, 0x800001);
    EXPECT_EQ(g_ParticleSystemTable.byId[2]->m_id, 0x900000);
    for (int32_t id : {0x900000, 0x800001, 0x850000}) {
        ASSERT_NE(ParticleSystemTable::Get(id), nullptr);
        EXPECT_EQ(ParticleSystemTable::Get(id)->m_id, id);
    }
    EXPECT_EQ(ParticleSystemTable::Get(0x800002), nullptr);
}

TEST_F(ParticleTablesTest, CountsLookAtEveryPosition) {
    int32_t highest = 0, allocated = 0;
    EXPECT_EQ(ParticleSystem_CountUsed(&highest, &allocated), 0);
    EXPECT_EQ(highest, -1);
    EXPECT_EQ(allocated, 0);
    EXPECT_EQ(ParticleType_CountUsed(&highest, &allocated), 0);
    EXPECT_EQ(highest, -1);
    EXPECT_EQ(allocated, 0);

    // The only live system is the last entry of the id array.
    auto* system = new CParticleSystem(); // freed with the tables
    g_ParticleSystemTable.byIndex = {nullptr, nullptr};
    g_ParticleSystemTable.byId = {nullptr, system};
    EXPECT_EQ(ParticleSystem_CountUsed(&highest, &allocated), 1);
    EXPECT_EQ(allocated, 4);
    EXPECT_EQ(highest, 3);
    g_ParticleTypes = {nullptr, new CParticleType(), nullptr};
    EXPECT_EQ(ParticleType_CountUsed(&highest, &allocated), 1);
    EXPECT_EQ(highest, 1);
    EXPECT_EQ(allocated, 3);
}

} // namespace
