// The PSYS chunk: particle-system assets loaded from a written data file, their destruction, and
// damaged entries.
#include <gmock/gmock.h>

#include <functional>

#include "builtins/asset_lookup.h"
#include "loader_fixture.h"
#include "motion/particle_assets.h"
#include "motion/particle_tables.h"
#include "runtime/asset_names.h"

using ::testing::HasSubstr;

namespace {

// Three slots: "ps_fire" (origin 4, 5; new to old; global; emitters 0 and 1), a gap, an unnamed
// asset without emitters.
datafile::DataFileWriter ParticleGame() {
    datafile::DataFileWriter w;
    datafile::ParticleSystemDef& fire = w.AddParticleSystem("ps_fire");
    fire.originX = 4;
    fire.originY = 5;
    fire.drawOrder = 1;
    fire.globalSpace = 7;
    fire.emitters = {0, 1};
    w.AddParticleSystemGap();
    w.AddParticleSystem("");
    return w;
}

class ParticleAssetsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetLoaderState(); }
    void TearDown() override {
        ParticleSystemAssets_Reset();
        ResetLoaderState();
    }
    TempFolder folder;
};

TEST_F(ParticleAssetsTest, EntriesBecomeAssetsInTheirSlots) {
    ASSERT_TRUE(LoadFile(folder.Write("data.win", ParticleGame().Build()))) << DataFile_LastError();
    ASSERT_EQ(ParticleSystemAsset_Count(), 3);
    const ParticleSystemAsset* fire = ParticleSystemAsset_Get(0);
    ASSERT_NE(fire, nullptr);
    EXPECT_STREQ(fire->m_pName, "ps_fire");
    EXPECT_EQ(fire->m_assetIndex, 0);
    EXPECT_EQ(fire->m_originX, 4);
    EXPECT_EQ(fire->m_originY, 5);
    EXPECT_EQ(fire->m_drawOrder, 1);
    EXPECT_TRUE(fire->m_globalSpace);
    EXPECT_EQ(fire->m_emitters, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(fire->m_ownedEmitterDefinitions.empty());
    EXPECT_EQ(ParticleSystemAsset_Get(1), nullptr);
    const ParticleSystemAsset* unnamed = ParticleSystemAsset_Get(2);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->m_pName, nullptr);
    EXPECT_EQ(unnamed->m_assetIndex, 2);
    EXPECT_TRUE(unnamed->m_emitters.empty());
    // Found by name and named by index.
    int32_t kind = -1;
    EXPECT_EQ(Asset_FindByName("ps_fire", &kind), 0);
    EXPECT_EQ(kind, 11);
    EXPECT_STREQ(Asset_GetName(0, 11), "ps_fire");

    // Destroying an asset of the file empties its slot only; the definitions it lists stay.
    EmitterDefinition_Add();
    EmitterDefinition_Add();
    delete ParticleSystemAsset_Get(0);
    EXPECT_EQ(ParticleSystemAsset_Get(0), nullptr);
    EXPECT_EQ(ParticleSystemAsset_Count(), 3);
    EXPECT_NE(g_EmitterDefinitions[0], nullptr);
    EXPECT_NE(g_EmitterDefinitions[1], nullptr);
}

TEST_F(ParticleAssetsTest, DamagedEntriesAreRefused) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* error;
    };
    const Case cases[] = {
        {"count past the chunk", [](auto& b) { SetWord(b, ChunkData(b, "PSYS") + 4, 1000); }, "lists 1000"},
        {"negative count", [](auto& b) { SetWord(b, ChunkData(b, "PSYS") + 4, 0xFFFFFFFF); }, "lists -1"},
        {"entry outside", [](auto& b) { SetWord(b, ChunkData(b, "PSYS") + 8, 0xFFFFFFF0); }, "lies outside"},
        {"emitters past the file",
         [](auto& b) { SetWord(b, Word(b, ChunkData(b, "PSYS") + 8) + 20, 0x20000000); },
         "run past the file"},
        {"name outside", [](auto& b) { SetWord(b, Word(b, ChunkData(b, "PSYS") + 8), 0xFFFFFFF0); },
         "is not a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLoaderState();
        std::vector<uint8_t> bytes = ParticleGame().Build();
        c.damage(bytes);
        ConsoleCapture console;
        EXPECT_FALSE(LoadFile(folder.Write("bad.win", bytes)));
        EXPECT_THAT(DataFile_LastError(), HasSubstr(c.error));
    }
}

} // namespace
