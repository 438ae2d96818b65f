// The EMBI chunk written by the data-file writer and loaded with the game: lookups by name and by
// substring, the fallback texture, entries whose pages TXTR remapped, and damaged chunks.
#include <gmock/gmock.h>

#include "gfx/embedded_images.h"
#include "runner/loader_fixture.h"

using ::testing::HasSubstr;

namespace {

RValue& NoScript(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    return result;
}
const CompiledFunctionEntry g_Rows[] = {{"txl_Script_scr_a", CompiledRow_Script(NoScript), nullptr}};

CompiledCodeDescriptor Descriptor() {
    CompiledCodeDescriptor d;
    d.functionCount = 1;
    d.functions = g_Rows;
    return d;
}
const CompiledCodeDescriptor g_Descriptor = Descriptor();

datafile::DataFileWriter Game() {
    datafile::DataFileWriter w;
    w.SetCompiledFunctions(datafile::CompiledNamesOfRows(g_Rows, 1));
    w.AddScript("scr_a");
    w.AddTexture({0, 0, 64, 64, 0, {}});
    w.AddTexture({0, 0, 128, 128, 0, {}});
    const int32_t shape = w.AddPageEntry({0, 0, 64, 64, 0, 0, 64, 64, 64, 64, 1});
    const int32_t fallback = w.AddPageEntry({64, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0});
    w.AddEmbeddedImage("pt_shape_disk", shape);
    w.AddEmbeddedImage("__fallbacktexture_64", fallback);
    w.AddEmbeddedImage("pt_shape_disk_large", shape);
    return w;
}

class EmbeddedImages : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLoaderState();
        Runner_SetCompiledCode(&g_Descriptor);
    }
    void TearDown() override {
        ResetLoaderState();
        EmbeddedImage_Clear();
    }
    TempFolder folder;
};

TEST_F(EmbeddedImages, FoundByNameOrSubstringWithTheirFallback) {
    ASSERT_TRUE(LoadFile(folder.Write("data.win", Game().Build()))) << DataFile_LastError();
    ASSERT_EQ(EmbeddedImage_Count(), 3);
    const EmbeddedImage* disk = EmbeddedImage_Find("pt_shape_disk", false);
    ASSERT_NE(disk, nullptr);
    EXPECT_STREQ(disk->name, "pt_shape_disk");
    EXPECT_EQ(disk->entry->sourceWidth, 64);
    EXPECT_EQ(disk->entry->page, g_DataFile.textureIds[1]); // TXTR's index replaced by the table's
    EXPECT_EQ(EmbeddedImage_Find("disk_large", false), nullptr);
    const EmbeddedImage* large = EmbeddedImage_Find("disk_large", true);
    ASSERT_NE(large, nullptr);
    EXPECT_STREQ(large->name, "pt_shape_disk_large");
    EXPECT_EQ(large->entry, disk->entry);
    EXPECT_EQ(EmbeddedImage_Find("pt_shape_disk", true), disk); // the first that contains it
    EXPECT_EQ(EmbeddedImage_Find("PT_SHAPE_DISK", false), nullptr);

    const EmbeddedImage* fallback = EmbeddedImage_Fallback();
    ASSERT_NE(fallback, nullptr);
    EXPECT_STREQ(fallback->name, "__fallbacktexture_64");
    EXPECT_EQ(fallback->entry->sourceX, 64);
    // The chunk stays for the particle system.
    EXPECT_NE(DataFile_DeferredChunk(ChunkTag("EMBI")), nullptr);

    // A game without embedded images has no fallback.
    datafile::DataFileWriter plain;
    plain.SetCompiledFunctions(datafile::CompiledNamesOfRows(g_Rows, 1));
    plain.AddScript("scr_a");
    ASSERT_TRUE(LoadFile(folder.Write("plain.win", plain.Build()))) << DataFile_LastError();
    EXPECT_EQ(EmbeddedImage_Count(), 0);
    EXPECT_EQ(EmbeddedImage_Fallback(), nullptr);
}

TEST_F(EmbeddedImages, DamagedChunksFailTheLoad) {
    const std::vector<uint8_t> good = Game().Build();
    uint32_t size = 0;
    const uint32_t embi = ChunkData(good, "EMBI", &size);
    ASSERT_NE(embi, 0u);
    auto with = [&](uint32_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        SetWord(b, at, v);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"version 2", with(embi, 2), "version 2"},
        {"count past the chunk", with(embi + 4, 4), "lists 4 images"},
        {"name outside the file", with(embi + 8, 0xFFFFFF00), "name lies outside"},
        {"entry outside the file", with(embi + 12, static_cast<uint32_t>(good.size() - 10)), "entry at"},
        {"entry off its alignment", with(embi + 12, Word(good, embi + 12) + 1), "alignment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFile_ClearError();
        EXPECT_FALSE(LoadFile(folder.Write("bad.win", c.bytes)));
        EXPECT_THAT(DataFile_LastError(), HasSubstr(c.error));
    }
}

} // namespace
