// Rooms drawn by their layers in a running game on offscreen OpenGL: a written room with a
// sprite-less background layer, instance layers at two depths and a tilemap layer between them,
// drawn in one frame and compared pixel for pixel with the image computed here; the layer walks'
// depth, forced depth and event passes.
#include <cmath>
#include <cstring>

#include "draw/app_surface_state.h"
#include "draw/layer_draw.h"
#include "draw/shader_table.h"
#include "game_fixture.h"
#include "gfx/matrix.h"
#include "gfx/render_state.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"
#include "world/layers/layer_draw_depth.h"
#include "world/layers/layer_records.h"
#include "world/layers/layers.h"

namespace {

// Colours as read back (bytes R, G, B, A).
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u, kBlack = 0xFF000000u;
constexpr uint32_t kBackground = 0xFF000080u; // the background layer's colour: red 0x80

// A 64 x 16 "RAW " page: a red 16 x 16 sprite frame at (0, 0); the tileset image, three 8 x 8 tile
// images in a row (image 0 black, 1 green, 2 blue), at (16, 0).
std::vector<uint8_t> Page() {
    constexpr int kW = 64, kH = 16;
    std::vector<uint8_t> bytes(16 + 4ull * kW * kH, 0);
    memcpy(bytes.data(), "RAW ", 4);
    const uint32_t header[3] = {kW, kH, 0};
    memcpy(bytes.data() + 4, header, sizeof header);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t texel = 0;
            if (x < 16)
                texel = kRed;
            else if (x < 40 && y < 8)
                texel = (x - 16) < 8 ? kBlack : (x - 16) < 16 ? kGreen : kBlue;
            memcpy(&bytes[16 + 4 * (size_t(y) * kW + x)], &texel, 4);
        }
    return bytes;
}

// Every instance of obj_logged logs its Draw Begin (72).
std::vector<int32_t>& Logged() {
    static std::vector<int32_t> log;
    return log;
}
TXL_EVENT(logged, Draw_72) {
    TXL_ENTER_EVENT(logged, Draw_72);
    Logged().push_back(static_cast<CInstance*>(self)->id);
}
#define LAYER_GAME_FUNCTIONS(X) X(txl_Object_logged_Draw_72)
const CompiledFunctionEntry kRows[] = {LAYER_GAME_FUNCTIONS(TXL_ROW)};

// The tilemap: 4 x 2 cells of 8 x 8 at the layer's offset (8, 0); index 7 and the largest index lie
// beyond the tileset's 3 tiles and draw nothing, as does 0.
constexpr int kCols = 4, kRowsCells = 2, kTile = 8, kMapX = 8;
constexpr uint32_t kCells[kCols * kRowsCells] = {1, 2, 0, 1, 2, 7, 0x7FFFF, 1 | 0x10000000};

// A shader that swaps the red and green of the vertex colour and multiplies by the base texture: a
// quad drawn without texture coordinates and texture comes out black.
constexpr char kSwapVertex[] = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec4 in_Colour;
layout(location = 2) in vec2 in_TextureCoord;
layout(std140) uniform VertexData { mat4 tx_Matrices[5]; };
out vec4 v_colour;
out vec2 v_uv;
void main() { gl_Position = tx_Matrices[4] * vec4(in_Position, 1.0); v_colour = in_Colour; v_uv = in_TextureCoord; }
)";
constexpr char kSwapPixel[] = R"(#version 330 core
uniform sampler2D tx_BaseTexture;
in vec4 v_colour;
in vec2 v_uv;
out vec4 o;
void main() { o = v_colour.grba * texture(tx_BaseTexture, v_uv); }
)";

class LayerDrawGame : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows));
        RenderStateManager::ResetForTest();
        setenv("SKARROW_GPU", "gl", 1);
        Logged().clear();
    }
    void TearDown() override {
        g_LayerForceDrawDepth = false;
        g_LayerForcedDepth = 0;
        Shader_FreeAll();
        GameTest::TearDown();
        setenv("SKARROW_GPU", "null", 1);
    }

    static datafile::DataFileWriter Game() {
        datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
        w.AddTexture({0, 0, 64, 16, 0, Page()});
        const int32_t frame = w.AddPageEntry({0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
        const int32_t tiles = w.AddPageEntry({16, 0, 24, 8, 0, 0, 24, 8, 24, 8, 0});
        datafile::SpriteDef& s = w.AddSprite("spr_red");
        s.width = s.height = 16;
        s.bboxRight = s.bboxBottom = 15;
        s.frames = {frame};
        datafile::BackgroundDef ts;
        ts.name = "ts_tiles";
        ts.pageEntry = tiles;
        ts.tileWidth = ts.tileHeight = kTile;
        ts.tileColumns = 3;
        ts.framesPerTile = 1;
        ts.tileCount = 3;
        ts.frames = {0, 1, 2};
        w.AddBackground(ts);
        w.AddObject("obj_red").sprite = 0;
        w.AddObject("obj_logged").On(datafile::kEventDraw, 72, "txl_Object_logged_Draw_72");

        datafile::RoomDef& r = w.AddRoom("rm_layers");
        datafile::RoomLayerDef& back = r.Layer("Back", datafile::kLayerBackground, 300);
        back.background.colour = kBackground; // alpha in the top byte, the colour below
        r.Layer("Deep", datafile::kLayerInstances, 250);
        datafile::RoomLayerDef& map = r.Layer("Tiles", datafile::kLayerTiles, 200);
        map.xoffset = kMapX;
        map.tiles.tileset = 0;
        map.tiles.width = kCols;
        map.tiles.height = kRowsCells;
        map.tiles.cells.assign(std::begin(kCells), std::end(kCells));
        r.Layer("Top", datafile::kLayerInstances, 100);
        r.Instance(4, 10, "obj_red").layer = "Deep"; // under the tiles
        r.Instance(20, 4, "obj_red").layer = "Top";  // over them, at its defaults
        datafile::RoomInstanceDef& wide = r.Instance(40, 20, "obj_red");
        wide.layer = "Top";
        wide.xscale = 2; // the full instance draw
        return w;
    }

    static std::vector<uint32_t> Screen(int width, int height) {
        VertexBuilder_Flush();
        int32_t format = 0;
        uint8_t* block = GR_Screen_GrabRect(0, 0, width, height, &format);
        std::vector<uint32_t> pixels;
        if (!block) return pixels;
        pixels.resize(size_t(width) * height);
        memcpy(pixels.data(), block, pixels.size() * 4);
        MemMgr_Free(block);
        return pixels;
    }
};

TEST_F(LayerDrawGame, BackgroundTilesAndInstancesDrawInDepthOrder) {
    Start(Game());
    if (strcmp(GR_D3D_Device->BackendName(), "gl") != 0) GTEST_SKIP() << "no OpenGL device here";
    AppSurface_Enable(false);
    Frames(1);

    constexpr int kWidth = 96, kHeight = 48;
    std::vector<uint32_t> expected(size_t(kWidth) * kHeight, kBackground);
    auto fill = [&](int x0, int y0, int w, int h, uint32_t c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) expected[size_t(y) * kWidth + x] = c;
    };
    fill(4, 10, 16, 16, kRed); // the deep instance
    for (int row = 0; row < kRowsCells; ++row)
        for (int col = 0; col < kCols; ++col) {
            const uint32_t index = kCells[row * kCols + col] & 0x7FFFF;
            if (index == 1 || index == 2)
                fill(kMapX + col * kTile, row * kTile, kTile, kTile, index == 1 ? kGreen : kBlue);
        }
    fill(20, 4, 16, 16, kRed);
    fill(40, 20, 32, 16, kRed);

    const std::vector<uint32_t> got = Screen(kWidth, kHeight);
    ASSERT_EQ(got.size(), expected.size());
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t g = got[size_t(y) * kWidth + x], e = expected[size_t(y) * kWidth + x];
            if (g != e && ++wrong <= 8)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << g << " expected " << e;
        }
    EXPECT_EQ(wrong, 0);

    // Forced to one depth the layers draw in list order all the same; a hidden layer draws nothing.
    g_LayerForceDrawDepth = true;
    RoomLayer* tiles = Layer_FindLayerByName(CurrentRoom, "Tiles");
    ASSERT_NE(tiles, nullptr);
    tiles->visible = false;
    Frames(1);
    const std::vector<uint32_t> hidden = Screen(kWidth, kHeight);
    EXPECT_EQ(hidden[size_t(2) * kWidth + 10], kBackground) << "no tile where the map was";
    EXPECT_EQ(hidden[size_t(12) * kWidth + 10], kRed) << "the deep instance shows through";
    EXPECT_EQ(hidden[size_t(6) * kWidth + 24], kRed);
}

TEST_F(LayerDrawGame, EventWalksReachOnlyLiveInstancesOnVisitedLayers) {
    datafile::DataFileWriter w = Game();
    datafile::RoomDef& r = *w.Data().rooms[0];
    r.Layer("Events", datafile::kLayerInstances, 150);
    r.Instance(0, 0, "obj_logged").layer = "Events";
    r.Instance(0, 0, "obj_logged").layer = "Events";
    Start(w);
    Frames(1);
    ASSERT_EQ(Logged().size(), 2u) << "Draw Begin reaches both, through the walk";
    // One instance left: the single-instance shortcut visits its layer only.
    const int32_t first = Logged()[1];
    Logged().clear();
    RoomLayer* events = Layer_FindLayerByName(CurrentRoom, "Events");
    ASSERT_NE(events, nullptr);
    CInstance* other = nullptr;
    for (LayerElement* e = events->first; e; e = e->next)
        if (auto* i = LayerElement_As<LayerInstanceElement>(e); i && i->instance && i->instance->id != first)
            other = i->instance;
    ASSERT_NE(other, nullptr);
    other->Destroy();
    Frames(1);
    EXPECT_EQ(Logged(), std::vector<int32_t>{first});
    // Hidden, the layer is not visited.
    Logged().clear();
    events->visible = false;
    Frames(1);
    EXPECT_TRUE(Logged().empty());
}

TEST_F(LayerDrawGame, ASpriteBackgroundTilesTheViewFromTheLayerOffset) {
    datafile::DataFileWriter w = Game();
    datafile::RoomDef& r = *w.Data().rooms[0];
    r.instances.clear();
    r.layers[2].tiles.cells.assign(kCols * kRowsCells, 0); // an empty map
    datafile::RoomLayerDef& back = r.layers[0];
    back.background.sprite = 0;
    back.background.htiled = true;        // one row of red across the view, from the layer's offset
    back.background.colour = 0xFFFFFFFFu; // untinted
    back.xoffset = 4;
    back.yoffset = 8;
    Start(w);
    if (strcmp(GR_D3D_Device->BackendName(), "gl") != 0) GTEST_SKIP() << "no OpenGL device here";
    AppSurface_Enable(false);
    Frames(1);
    const std::vector<uint32_t> got = Screen(96, 48);
    ASSERT_FALSE(got.empty());
    for (int x : {0, 3, 4, 50, 95}) {
        EXPECT_EQ(got[size_t(8) * 96 + x], kRed) << x;
        EXPECT_EQ(got[size_t(23) * 96 + x], kRed) << x;
        EXPECT_EQ(got[size_t(7) * 96 + x], kBlack) << "above the row, " << x;
        EXPECT_EQ(got[size_t(24) * 96 + x], kBlack) << "below the row, " << x;
    }
}

TEST_F(LayerDrawGame, ALayerShaderDrawsItsLayerOnlyAndTheBackgroundQuadOnTheWhiteTexture) {
    datafile::DataFileWriter w = Game();
    w.AddShader("sh_swap", kSwapVertex, kSwapPixel);
    Start(w);
    if (strcmp(GR_D3D_Device->BackendName(), "gl") != 0) GTEST_SKIP() << "no OpenGL device here";
    ASSERT_NE(Shader_Get(0), nullptr);
    ASSERT_FALSE(Shader_Get(0)->errorText) << *Shader_Get(0)->errorText;
    AppSurface_Enable(false);
    RoomLayer* back = Layer_FindLayerByName(CurrentRoom, "Back");
    ASSERT_NE(back, nullptr);
    back->shaderID = 0;
    Frames(1);
    EXPECT_EQ(GR_Shader_Current(), nullptr) << "reset after the layer";
    const std::vector<uint32_t> got = Screen(96, 48);
    ASSERT_FALSE(got.empty());
    // The background's red 0x80 comes out green through the shader; the instances of the layers
    // after it keep their red.
    EXPECT_EQ(got[size_t(40) * 96 + 2], 0xFF008000u);
    EXPECT_EQ(got[size_t(12) * 96 + 6], kRed) << "the deep instance";
    EXPECT_EQ(got[size_t(6) * 96 + 24], kRed) << "the top instance";
}

} // namespace
