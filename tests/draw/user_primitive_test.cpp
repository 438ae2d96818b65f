// The user primitive: whole primitives per kind, the 1001-vertex store, vertex colours and
// coordinates, and the texture values a script may give: -1, a page id or a texture-page entry
// of the loaded game; anything else is refused without being read. Then the clears.
#include <string>
#include <vector>

#include "draw/draw_clear.h"
#include "draw/draw_entries.h"
#include "draw/user_primitive.h"
#include "draw_fixture.h"
#include "gfx/tpage_entry.h"
#include "runner/loader_fixture.h"
#include "runner/one_script_code.h"
#include "runtime/script_exception.h"

namespace draw_test {
namespace {

using gpu::Topology;

class UserPrimitiveTest : public DrawTest {
protected:
    void SetUp() override { StartDisplay("null"); }

    // Begins a primitive -> the message it reports ("" for none).
    static std::string Begin(int32_t kind, intptr_t texture) {
        try {
            GR_Draw_PrimitiveBegin(kind, texture);
        } catch (const BRTXLException& e) {
            return e.message();
        }
        return "";
    }
    static void Vertices(int n) {
        for (int i = 0; i < n; ++i) GR_Draw_Vertex(float(i), float(i % 3));
    }
};

TEST_F(UserPrimitiveTest, EndSubmitsEveryStoredVertexOnceAPrimitiveIsWhole) {
    const struct {
        int32_t kind;
        int count;
        Topology topology; // Undefined: nothing drawn
        size_t drawn;      // vertices the device reads (a fan is drawn as a list)
    } cases[] = {
        {4, 2, Topology::Undefined, 0},     {4, 7, Topology::TriangleList, 7},
        {1, 1, Topology::PointList, 1},     {2, 1, Topology::Undefined, 0},
        {2, 3, Topology::LineList, 3},      {3, 1, Topology::Undefined, 0},
        {3, 2, Topology::LineStrip, 2},     {5, 2, Topology::Undefined, 0},
        {5, 3, Topology::TriangleStrip, 3}, {6, 4, Topology::TriangleList, 6},
        {0, 9, Topology::Undefined, 0},     {7, 9, Topology::Undefined, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.count << " vertices");
        auto drawn = Capture([&] {
            ASSERT_EQ(Begin(c.kind, -1), "");
            Vertices(c.count);
            GR_Draw_PrimitiveEnd();
        });
        if (c.topology == Topology::Undefined) {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].topology, c.topology);
        EXPECT_EQ(drawn[0].stride, 24u);
        EXPECT_EQ(drawn[0].vertices.size(), c.drawn);
    }
}

TEST_F(UserPrimitiveTest, TheStoreKeepsItsFirst1001VerticesUntilTheNextBegin) {
    Begin(1, -1);
    Vertices(1005);
    auto drawn = Capture(GR_Draw_PrimitiveEnd);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].vertices.size(), 1001u);
    EXPECT_EQ(drawn[0].vertices.back().x, 1000);
    // End again: the same vertices; a begin starts over.
    EXPECT_EQ(Capture(GR_Draw_PrimitiveEnd)[0].vertices.size(), 1001u);
    Begin(1, -1);
    EXPECT_TRUE(Capture(GR_Draw_PrimitiveEnd).empty());
}

TEST_F(UserPrimitiveTest, VerticesTakeTheirColourCoordinatesAndTheDrawDepth) {
    DrawSetColour(0x123456);
    DrawSetAlpha(0.5f);
    SetCurrentDrawDepth(-3);
    Begin(1, -1);
    GR_Draw_Vertex(1, 2);
    GR_Draw_VertexColour(3, 4, 0x0000FF, 1.5f);
    GR_Draw_VertexTexture(5, 6, 0.25f, 0.75f);
    GR_Draw_VertexTextureColour(7, 8, 2, 3, static_cast<int32_t>(0xFF00FF00u), 0.2f);
    auto drawn = Capture(GR_Draw_PrimitiveEnd);
    ASSERT_EQ(drawn.size(), 1u);
    const auto& v = drawn[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    const DrawnVertex expected[4] = {{1, 2, -3, 0x7F123456u, 0, 0},
                                     {3, 4, -3, 0xFF0000FFu, 0, 0},
                                     {5, 6, -3, 0x7F123456u, 0.25f, 0.75f},
                                     {7, 8, -3, 0x3300FF00u, 2, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, expected[i].x) << i;
        EXPECT_EQ(v[i].y, expected[i].y) << i;
        EXPECT_EQ(v[i].z, expected[i].z) << i;
        EXPECT_EQ(v[i].colour, expected[i].colour) << i;
        EXPECT_EQ(v[i].u, expected[i].u) << i;
        EXPECT_EQ(v[i].v, expected[i].v) << i;
    }
}

// A game with two texture pages (64 and 128 texels square) and an entry on the second.
class TexturedPrimitiveTest : public UserPrimitiveTest {
protected:
    void SetUp() override {
        UserPrimitiveTest::SetUp();
        if (IsSkipped()) return;
        ResetLoaderState();
        Runner_SetCompiledCode(&OneScriptCode());
        datafile::DataFileWriter w;
        w.SetCompiledFunctions(datafile::CompiledNamesOfRows(OneScriptCode().functions, 1));
        w.AddScript("scr_a");
        w.AddTexture({0, 0, 64, 64, 0, RawImage(64, 64)});
        w.AddTexture({0, 0, 128, 128, 0, RawImage(128, 128)});
        w.AddPageEntry({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0});
        w.AddPageEntry({16, 8, 32, 32, 0, 0, 32, 32, 32, 32, 1});
        ASSERT_TRUE(LoadFile(folder.Write("data.win", w.Build()))) << DataFile_LastError();
        ResetDrawState();
    }
    void TearDown() override {
        ResetLoaderState();
        UserPrimitiveTest::TearDown();
    }
    // The address of the TPAG chunk's entry i in the loaded file.
    static intptr_t Entry(uint32_t i) {
        const FileView& v = g_DataFile.view;
        return reinterpret_cast<intptr_t>(v.Base() + v.U32(g_DataFile.tpag + 4 + 4ull * i));
    }
    TempFolder folder;
};

TEST_F(TexturedPrimitiveTest, TextureValuesArePagesEntriesOrRefused) {
    TPageEntry stray{16, 8, 32, 32, 0, 0, 32, 32, 32, 32, 1}; // an entry the texture table never made
    const int32_t page1 = g_DataFile.textureIds[1];
    const struct {
        const char* what;
        intptr_t value;
        const char* error;
        int32_t texture;
        bool entry;
    } cases[] = {
        {"none", -1, "", -1, false},
        {"page 0", g_DataFile.textureIds[0], "", g_DataFile.textureIds[0], false},
        {"page 1", page1, "", page1, false},
        {"no page", 100, "Illegal texture supplied.", -1, false},
        {"a negative number", -5, "Illegal texture supplied.", -1, false},
        {"a number above 16384", 20000, "Illegal texture supplied.", -1, false},
        {"an entry of the file", Entry(1), "", page1, true},
        {"inside an entry", Entry(1) + 2, "Illegal texture supplied.", -1, false},
        {"an entry elsewhere", reinterpret_cast<intptr_t>(&stray), "Illegal texture supplied.", -1, false},
        // A pointer whose low 32 bits name a page is not that page.
        {"a pointer with a page's low bits", (intptr_t{1} << 40) | page1, "Illegal texture supplied.", -1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Begin(4, c.value), c.error);
        EXPECT_EQ(g_UserPrimitive.texture, c.texture);
        EXPECT_EQ(g_UserPrimitive.entry != nullptr, c.entry);
    }
}

TEST_F(TexturedPrimitiveTest, AnEntryMapsZeroToOneOntoItsRectangleOfThePage) {
    ASSERT_EQ(Begin(4, Entry(1)), "");
    EXPECT_EQ(g_UserPrimitive.pageWidth, 128);
    GR_Draw_VertexTexture(0, 0, 0, 0);
    GR_Draw_VertexTexture(10, 0, 1, 0);
    GR_Draw_VertexTextureColour(10, 10, 1, 1, 0xFFFFFF, 1);
    auto drawn = Capture(GR_Draw_PrimitiveEnd);
    ASSERT_EQ(drawn.size(), 1u);
    const auto& v = drawn[0].vertices;
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0].u, 16.0f / 128); // the source rectangle's corner
    EXPECT_FLOAT_EQ(v[0].v, 8.0f / 128);
    EXPECT_FLOAT_EQ(v[1].u, 48.0f / 128);
    EXPECT_FLOAT_EQ(v[2].v, 40.0f / 128);
}

TEST_F(UserPrimitiveTest, ClearsFlushFirstAndClearWhatTheyName) {
    const int at = kSize * 5 + 5;
    GR_Draw_ClearAlpha(0x0000FF, 0.5f);
    EXPECT_EQ(ReadScreen()[at], 0x7F0000FFu);
    GR_Draw_Clear(0xFF00FF00u);
    EXPECT_EQ(ReadScreen()[at], 0xFF00FF00u);

    // Each clear draws what is pending before it clears.
    const struct {
        const char* what;
        void (*clear)();
        uint32_t colour; // the screen after it
    } cases[] = {
        {"depth", [] { GR_Draw_ClearDepth(0.5f); }, 0xFF00FF00u},
        {"stencil", [] { GR_Draw_ClearStencil(3); }, 0xFF00FF00u},
        {"nothing given", [] { GR_Draw_ClearExt(false, 0xFF0000FFu, false, 1, false, 0); }, 0xFF00FF00u},
        {"colour given", [] { GR_Draw_ClearExt(true, 0x80FF0000u, true, 1, false, 0); }, 0x80FF0000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto drawn = Capture([&] {
            DrawRectangle(0, 0, 4, 4, 0);
            c.clear();
            EXPECT_EQ(VertexBuilder_Pending(), 0);
        });
        EXPECT_EQ(drawn.size(), 1u);
        EXPECT_EQ(ReadScreen()[at], c.colour);
    }
}

} // namespace
} // namespace draw_test
