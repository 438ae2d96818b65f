// Vector sprites from records written by the data-file writer: the record versions, damaged
// records, frames, oversized meshes, anti-aliased edges, the render cache and tiling as the batch
// receives them (null device), and masks, edges and gradients as OpenGL draws them.
#include <algorithm>
#include <cmath>
#include <string>

#include "datafile/vector_record.h"
#include "game_fixture.h"
#include "gfx/render_state.h"
#include "gfx/sprite_draw_flags.h"
#include "gfx/vector_cache.h"
#include "gfx/vector_sprite.h"
#include "io/file_read.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

using datafile::RectangleMesh;
using datafile::SwfDef;
using datafile::SwfItemDef;
using datafile::SwfObjectDef;
using datafile::VectorFillDef;
using datafile::VectorMeshDef;
using datafile::VectorShapeDef;

constexpr float kTwips = 20.0f;
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u, kClear = 0u;

// A shape of one solid rectangle (pixels, written in twips).
VectorShapeDef Square(float left, float top, float right, float bottom, uint32_t colour) {
    VectorShapeDef s;
    s.minX = left * kTwips, s.maxX = right * kTwips, s.minY = top * kTwips, s.maxY = bottom * kTwips;
    VectorFillDef fill;
    fill.colour = colour;
    s.subShapes.push_back({{fill}, {}, {RectangleMesh(s.minX, s.minY, s.maxX, s.maxY)}});
    return s;
}

SwfItemDef ShapeItem(int32_t id, VectorShapeDef shape) {
    SwfItemDef item;
    item.id = id;
    item.shape = std::move(shape);
    return item;
}

SwfObjectDef Object(int32_t item, int32_t depth, int32_t clipDepth = 0, float dx = 0) {
    SwfObjectDef o;
    o.item = item;
    o.depth = depth;
    o.clipDepth = clipDepth;
    o.matrix[2] = dx * kTwips;
    return o;
}

// One frame showing the objects, with the frame list's box around (0, 0)-(64, 64).
SwfDef OneFrame(std::vector<SwfItemDef> items, std::vector<SwfObjectDef> objects) {
    SwfDef swf;
    swf.items = std::move(items);
    swf.bounds = {0, 64 * kTwips, 0, 64 * kTwips};
    swf.frames.push_back({{0, 64 * kTwips, 0, 64 * kTwips}, std::move(objects)});
    return swf;
}

class VectorSpriteTest : public DrawTest {
protected:
    void SetUp() override { Start("null"); }
    void Start(const char* backend) {
        StartDisplay(backend);
        VectorSpriteCache_Reset();
        g_SpriteDrawFlags = SpriteDrawFlags{};
        g_SpriteCullOff = true;
    }
    void TearDown() override {
        Sprite_FreeAll();
        VectorSpriteCache_Reset();
        g_SpriteDrawFlags = SpriteDrawFlags{};
        g_SpriteCullOff = false;
        DrawTest::TearDown();
    }
    static CSprite* Swf(const SwfDef& def, const char* name = "spr_swf") {
        const std::vector<uint8_t> bytes = datafile::WriteSwfRecord(def);
        CSprite* s = Sprite_Get(Sprite_AddNew(name));
        const char* error = nullptr;
        EXPECT_TRUE(s->LoadSWF(bytes.data(), bytes.size(), 0, 0, &error)) << (error ? error : "");
        s->type = SPRITE_TYPE_SWF;
        return s;
    }
    static const VectorShape& ShapeOf(const CSprite* s, int32_t item = 0) { return *s->swfItems[item].shape; }
    static size_t VertexCount(const std::vector<Drawn>& drawn) {
        size_t n = 0;
        for (const Drawn& d : drawn) n += d.vertices.size();
        return n;
    }
    static void NoCache() { VectorSpriteCache_SetLimit(0); }
};

TEST_F(VectorSpriteTest, RecordVersionsCarryTheirEdgeLineEdgeAndFrameData) {
    VectorMeshDef mesh = RectangleMesh(0, 0, 200, 200);
    mesh.line = 0;
    mesh.linePoints = {0, 0, 200, 0, 200, 10};
    mesh.lineTriangles = {0, 1, 2};
    mesh.lineEdgePairs = {0, 1};
    mesh.lineEdgeOffsets = {0, -1, 0, -1, 0, 1};
    VectorFillDef gradient;
    gradient.kind = 2;
    gradient.frame = 3;
    gradient.entries = {{0, kRed}, {255, kBlue}};
    VectorShapeDef shape;
    shape.subShapes.push_back({{gradient}, {kGreen}, {mesh}});
    SwfItemDef bitmap;
    bitmap.kind = 2;
    bitmap.id = 7;
    bitmap.format = 6;
    bitmap.width = bitmap.height = 1;
    bitmap.frame = 2;
    bitmap.data = {1, 2, 3, 4};
    const struct {
        int32_t version;
        int32_t edgePairs, lineEdgePairs, gradientFrame, bitmapFrame;
        bool bitmapPage;
    } cases[] = {
        {4, 0, 0, -1, -1, true}, {5, 4, 0, -1, -1, true}, {6, 4, 1, -1, -1, true}, {8, 4, 1, 3, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        SwfDef swf = OneFrame({ShapeItem(1, shape), bitmap}, {Object(0, 1)});
        swf.version = c.version;
        swf.versionWord = c.version != 4;
        const CSprite* s = Swf(swf);
        ASSERT_EQ(s->swfItemCount, 2);
        const VectorMesh& m = ShapeOf(s).subShapes[0].meshes[0];
        EXPECT_FALSE(m.skip);
        EXPECT_EQ(m.TriangleCount(), 2);
        EXPECT_EQ(m.EdgePairCount(), c.edgePairs);
        EXPECT_EQ(m.LineEdgePairCount(), c.lineEdgePairs);
        EXPECT_EQ(m.LineTriangleCount(), 1);
        EXPECT_EQ(ShapeOf(s).subShapes[0].fills[0].frame, c.gradientFrame);
        EXPECT_EQ(ShapeOf(s).subShapes[0].lineColours[0], kGreen);
        EXPECT_EQ(s->swfItems[1].frame, c.bitmapFrame);
        EXPECT_EQ(s->swfItems[1].page >= 0, c.bitmapPage);
        EXPECT_EQ(ShapeOf(s).vertexCount, 3 * 3);
        EXPECT_EQ(ShapeOf(s).vertexCountAA, 3 * 3 + 6 * (c.edgePairs + c.lineEdgePairs));
        EXPECT_TRUE(ShapeOf(s).textured); // a gradient without vertex colours
        EXPECT_EQ(s->frameCount, 1);
        EXPECT_EQ(s->width, 64);
        Sprite_FreeAll();
    }
}

TEST_F(VectorSpriteTest, FrameMinusOneOfTenFramesDrawsTheLastFrame) {
    NoCache();
    SwfDef swf = OneFrame({ShapeItem(1, Square(0, 0, 4, 4, kRed))}, {});
    swf.frames.clear();
    for (int f = 0; f < 10; ++f) swf.frames.push_back({{}, {Object(0, 1, 0, float(f * 5))}});
    const CSprite* s = Swf(swf);
    ASSERT_EQ(s->frameCount, 10);
    const auto left = [&](const std::function<void()>& draw) {
        const std::vector<Drawn> drawn = Capture(draw);
        return drawn.empty() ? -1.0f : drawn[0].MinX();
    };
    EXPECT_FLOAT_EQ(left([&] { s->DrawSWF(-1, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1); }), 10 + 45);
    EXPECT_FLOAT_EQ(left([&] { s->DrawStretched(-1, 10, 10, 64, 64, 0xFFFFFF, 1); }), 10 + 45);
    EXPECT_FLOAT_EQ(left([&] { s->Draw(-1, 10, 10, 1, 1, 0, 0xFFFFFF, 1); }), 10 + 45);
    EXPECT_FLOAT_EQ(left([&] { s->DrawSWF(13, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1); }), 10 + 15);
}

TEST_F(VectorSpriteTest, AnOversizedMeshPrintsItsTextAndTheRestDraws) {
    VectorShapeDef shape = Square(0, 0, 8, 8, kRed);
    VectorMeshDef big = RectangleMesh(0, 0, 40, 40);
    big.points.resize(2 * 65537, 0.0f);
    shape.subShapes[0].meshes.insert(shape.subShapes[0].meshes.begin(), big);
    const CSprite* s = Swf(OneFrame({ShapeItem(1, shape)}, {Object(0, 1)}));
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached);
        if (!cached)
            NoCache();
        else
            VectorSpriteCache_SetLimit(1 << 20);
        Console().clear();
        const std::vector<Drawn> drawn = Capture([&] { s->DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1); });
        EXPECT_NE(Console().find("SWF/Vector subshape has too many verts!!\n"), std::string::npos);
        if (!cached) {
            ASSERT_EQ(VertexCount(drawn), 6u);
            EXPECT_FLOAT_EQ(drawn[0].MaxX(), 8);
        } else {
            EXPECT_EQ(g_VectorSpriteCache.entryCount, 1);
            EXPECT_EQ(g_VectorSpriteCache.tail->vertexCount, 6);
        }
    }
}

TEST_F(VectorSpriteTest, AntialiasingAddsSixVerticesPerEdgePairAndTheCacheCountsWhatIsDrawn) {
    const CSprite* s = Swf(OneFrame({ShapeItem(1, Square(8, 8, 24, 24, kRed))}, {Object(0, 1)}));
    const VectorShape& shape = ShapeOf(s);
    EXPECT_EQ(shape.vertexCount, 6);
    EXPECT_EQ(shape.vertexCountAA, 6 + 4 * 6);
    for (bool antialias : {false, true}) {
        SCOPED_TRACE(antialias);
        g_SpriteDrawFlags.swfAntiAlias = antialias;
        NoCache();
        const std::vector<Drawn> drawn = Capture([&] { s->DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1); });
        ASSERT_EQ(VertexCount(drawn), antialias ? 30u : 6u);
        if (antialias) {
            // Edges first: inner i, inner j, outer i, outer i, inner j, outer j; outer ones transparent.
            const std::vector<DrawnVertex>& v = drawn[0].vertices;
            EXPECT_EQ(v[0].colour, kRed);
            EXPECT_EQ(v[2].colour, kRed & 0x00FFFFFFu);
            EXPECT_EQ(v[5].colour, kRed & 0x00FFFFFFu);
            // One pixel out at scale 1 (half a pixel... of the larger projected unit), up and left.
            EXPECT_LT(v[2].x, v[0].x);
            EXPECT_LT(v[2].y, v[0].y);
            EXPECT_NEAR(v[0].x - v[2].x, 1.0f, 0.01f);
        }
        VectorSpriteCache_Reset();
        Capture([&] { s->DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1); });
        EXPECT_EQ(g_VectorSpriteCache.used, (antialias ? 30 : 6) * 16 + 72);
    }
}

TEST_F(VectorSpriteTest, TheCacheReusesABufferWithinAQuarterOfItsScaleAndBuildsAnotherBeyond) {
    g_SpriteDrawFlags.swfAntiAlias = true;
    const CSprite* s = Swf(OneFrame({ShapeItem(1, Square(8, 8, 24, 24, kRed))}, {Object(0, 1)}));
    const auto draw = [&](float scale, int32_t colour) {
        Capture([&] { s->DrawSWF(0, 0, 0, 0, 0, scale, scale, 0, colour, 1); });
        return g_VectorSpriteCache.entryCount;
    };
    EXPECT_EQ(draw(1.0f, 0xFFFFFF), 1);
    EXPECT_EQ(draw(1.1f, 0xFFFFFF), 1);
    EXPECT_EQ(draw(1.3f, 0xFFFFFF), 2);
    EXPECT_EQ(draw(1.0f, 0x00FFFF), 3); // another colour is another key
    g_SpriteDrawFlags.swfAntiAlias = false;
    EXPECT_EQ(draw(1.0f, 0xFFFFFF), 4); // no edges: scale 0
    EXPECT_EQ(draw(3.0f, 0xFFFFFF), 4);
}

TEST_F(VectorSpriteTest, ABitmapFillMapsItsPointsThroughTheBitmapMatrixOntoTheItemsTexture) {
    NoCache();
    // A 2 x 2 bitmap of 32-bit pixels (before version 8 the item carries its data), filling a square
    // of 4 x 4 twips through a matrix that halves the coordinates.
    SwfItemDef bitmap;
    bitmap.kind = 2;
    bitmap.id = 9;
    bitmap.format = 6;
    bitmap.width = bitmap.height = 2;
    bitmap.data.assign(16, 0xFF);
    VectorShapeDef shape;
    VectorFillDef fill;
    fill.kind = 3;
    fill.bitmapId = 9;
    fill.flags = 2; // bit 1 alone: cleared, so the texture repeats
    fill.matrix = {0.5f, 0, 0, 0, 0.5f, 0};
    shape.subShapes.push_back({{fill}, {}, {RectangleMesh(0, 0, 4, 4)}});
    SwfDef swf = OneFrame({bitmap, ShapeItem(1, shape)}, {Object(1, 1)});
    swf.version = 6;
    const CSprite* s = Swf(swf);
    ASSERT_GE(s->swfItems[0].page, 0);
    EXPECT_EQ(s->swfItems[1].shape->subShapes[0].fills[0].item, 0);
    RenderStateManager::SetSamplerState(0, SS_ADDRESSU, 1);
    const std::vector<Drawn> drawn = Capture([&] { s->DrawSWF(0, 0, 0, 0, 0, 20, 20, 0, 0xFFFFFF, 0.5f); });
    ASSERT_EQ(VertexCount(drawn), 6u);
    EXPECT_EQ(drawn[0].stride, 24u);
    for (const DrawnVertex& v : drawn[0].vertices) {
        // Screen x = twips x 0.05 x 20, texture u = twips x 0.5 / 2.
        EXPECT_FLOAT_EQ(v.u, v.x / 4.0f);
        EXPECT_FLOAT_EQ(v.v, v.y / 4.0f);
        EXPECT_EQ(v.colour, 0x80FFFFFFu); // one colour: the multipliers with the draw alpha
    }
    EXPECT_EQ(RenderStateManager::GetSamplerState(0, SS_ADDRESSU), 1u); // restored after the draw
}

TEST_F(VectorSpriteTest, TilingOneAxisDrawsOneRowAndATileOfNoSizeDrawsNothing) {
    NoCache();
    CSprite* s = Swf(OneFrame({ShapeItem(1, Square(0, 0, 16, 16, kRed))}, {Object(0, 1)}));
    s->width = s->height = 16;
    const std::vector<Drawn> drawn =
        Capture([&] { s->DrawTiled(0, 5, 7, 1, 1, true, false, 0, 0, 64, 64, 0xFFFFFF, 1); });
    ASSERT_FALSE(drawn.empty());
    float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
    for (const Drawn& d : drawn) {
        minY = std::min(minY, d.MinY()), maxY = std::max(maxY, d.MaxY());
        minX = std::min(minX, d.MinX()), maxX = std::max(maxX, d.MaxX());
    }
    EXPECT_FLOAT_EQ(minY, 7);
    EXPECT_FLOAT_EQ(maxY, 7 + 16);
    EXPECT_FLOAT_EQ(minX, 5 - 16);                            // the copy left of the region's start
    EXPECT_EQ(VertexCount(drawn), size_t(6 * (64 / 16 + 1))); // ceil(64 / 16) + 1 copies
    s->width = 0;
    EXPECT_TRUE(
        Capture([&] { s->DrawTiled(0, 5, 7, 1, 1, true, false, 0, 0, 64, 64, 0xFFFFFF, 1); }).empty());
    EXPECT_TRUE(Capture([&] { s->DrawTiled(0, 5, 7, 0, 1, true, true, 0, 0, 64, 64, 0xFFFFFF, 1); }).empty());
}

TEST_F(VectorSpriteTest, DamagedRecordsFailCleanlyAndBadPiecesAreSkipped) {
    NoCache();
    VectorShapeDef shape = Square(0, 0, 8, 8, kRed);
    VectorFillDef gradient;
    gradient.kind = 2;
    gradient.entries = {{0, kRed}, {255, kBlue}};
    shape.subShapes[0].fills.push_back(gradient);
    const SwfDef good = OneFrame({ShapeItem(1, shape)}, {Object(0, 1)});
    const std::vector<uint8_t> bytes = datafile::WriteSwfRecord(good);
    // Every truncation of a good record fails its load, of both readers.
    for (size_t size = 0; size < bytes.size(); size += 4) {
        CSprite s;
        const char* error = nullptr;
        EXPECT_FALSE(s.LoadSWF(bytes.data(), size, 0, 0, &error)) << size;
        EXPECT_NE(error, nullptr) << size;
        EXPECT_EQ(s.swfItems, nullptr);
    }
    datafile::VectorShapesDef shapes;
    shapes.shapes = {shape, shape};
    shapes.frameShapes = {1, 0};
    for (uint32_t version : {1u, 4u}) {
        const std::vector<uint8_t> record = datafile::WriteVectorShapesRecord(shapes, version);
        for (size_t size = 0; size < record.size(); size += 4) {
            CSprite s;
            const char* error = nullptr;
            EXPECT_FALSE(s.LoadVectorShapes(record.data(), size, 0, 0, int32_t(version), &error)) << size;
            EXPECT_NE(error, nullptr) << size;
            EXPECT_EQ(s.shapes, nullptr);
        }
    }
    const struct {
        const char* what;
        std::function<void(SwfDef&)> damage;
        size_t word; // a word of the written record set to `value` (0: none)
        uint32_t value;
        const char* error;
    } cases[] = {
        {"point count", [](SwfDef& d) { d.items[0].shape.subShapes[0].meshes[0].pointCount = 0x40000000; }, 0,
         0, "a mesh array runs past the end of the record"},
        {"negative point count", [](SwfDef& d) { d.items[0].shape.subShapes[0].meshes[0].pointCount = -1; },
         0, 0, "a mesh count is negative"},
        {"frame count", [](SwfDef& d) { d.frameCount = 0x7FFFFFFF; }, 0, 0,
         "the frames run past the end of the record"},
        {"item count", [](SwfDef&) {}, 2, 0x10000000, "the items run past the end of the record"},
        {"JPEG table length", [](SwfDef&) {}, 0, 0x80001000u,
         "the JPEG table block runs past the end of the record"},
        {"sub-shape count", [](SwfDef&) {}, 3 + 2 + 4, 0x01000000,
         "a shape's sub-shapes run past the end of the record"},
        {"mesh count", [](SwfDef&) {}, 3 + 2 + 5 + 2, 0x01000000,
         "a sub-shape's styles and meshes run past the end of the record"},
        {"gradient entries", [](SwfDef&) {}, 3 + 2 + 5 + 3 + 2 + 1 + 1 + 1 + 9, 0x01000000,
         "a gradient's entries run past the end of the record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SwfDef d = good;
        c.damage(d);
        std::vector<uint8_t> damaged = datafile::WriteSwfRecord(d);
        if (c.value) memcpy(&damaged[4 * c.word], &c.value, 4);
        CSprite s;
        const char* error = nullptr;
        EXPECT_FALSE(s.LoadSWF(damaged.data(), damaged.size(), 0, 0, &error));
        EXPECT_STREQ(error, c.error);
    }

    // An index past its points skips that mesh only; an object naming no item is hidden.
    SwfDef skipping = good;
    VectorMeshDef bad = RectangleMesh(0, 0, 400, 400);
    bad.triangles[4] = 4;
    skipping.items[0].shape.subShapes[0].meshes.push_back(bad);
    skipping.frames[0].objects.push_back(Object(5, 2));
    skipping.frames[0].objects.push_back(Object(-1, 3));
    const CSprite* s = Swf(skipping);
    EXPECT_TRUE(ShapeOf(s).subShapes[0].meshes[1].skip);
    EXPECT_EQ(ShapeOf(s).vertexCount, 6);
    EXPECT_EQ(s->swfTimeline->frames[0].objects[1].shown, 0);
    EXPECT_EQ(s->swfTimeline->frames[0].objects[2].shown, 0);
    const std::vector<Drawn> drawn = Capture([&] { s->DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1); });
    EXPECT_EQ(VertexCount(drawn), 6u);
}

TEST_F(VectorSpriteTest, VectorShapeRecordsBeforeAndFromVersionFour) {
    datafile::VectorShapesDef def;
    def.shapes = {Square(0, 0, 10, 20, kRed), Square(-5, 0, 30, 4, kGreen)};
    for (VectorShapeDef& shape : def.shapes) {
        shape.minX /= kTwips, shape.maxX /= kTwips, shape.minY /= kTwips, shape.maxY /= kTwips;
        VectorMeshDef& m = shape.subShapes[0].meshes[0];
        for (float& p : m.points) p /= kTwips;
    }
    def.frameShapes = {1, 0, 1};
    NoCache();
    for (uint32_t version : {1u, 4u}) {
        SCOPED_TRACE(version);
        const std::vector<uint8_t> bytes = datafile::WriteVectorShapesRecord(def, version);
        CSprite* s = Sprite_Get(Sprite_AddNew("spr_svg"));
        const char* error = nullptr;
        ASSERT_TRUE(s->LoadVectorShapes(bytes.data(), bytes.size(), 2, 3, int32_t(version), &error)) << error;
        s->type = SPRITE_TYPE_SVG;
        EXPECT_EQ(s->frameCount, version >= 4 ? 3 : 1);
        EXPECT_EQ(s->shapeCount, version >= 4 ? 2 : 1);
        EXPECT_EQ(s->width, version >= 4 ? 35 : 10);
        EXPECT_EQ(s->height, 20);
        EXPECT_EQ(s->xOrigin, 2);
        // Frame 2 shows shape 1 (from version 4), placed by the origin.
        const std::vector<Drawn> drawn = Capture([&] { s->DrawSVG(2, 2, 3, 10, 10, 1, 1, 0, 0xFFFFFF, 1); });
        ASSERT_EQ(VertexCount(drawn), 6u);
        EXPECT_FLOAT_EQ(drawn[0].MinX(), version >= 4 ? 10 - 5 - 2 : 10 - 2);
        EXPECT_EQ(drawn[0].vertices[0].colour, version >= 4 ? kGreen : kRed);
        Sprite_FreeAll();
    }
}

TEST_F(VectorSpriteTest, ShapeBoundsBeyondTheIntegerRangeGiveTheLargestSize) {
    // A record's bounds are floats of any size: the sprite's size is held to the 32-bit range.
    datafile::VectorShapesDef def;
    def.shapes = {Square(0, 0, 10, 20, kRed)};
    def.shapes[0].maxX = 3e33f;
    NoCache();
    const std::vector<uint8_t> bytes = datafile::WriteVectorShapesRecord(def, 4);
    CSprite s;
    const char* error = nullptr;
    ASSERT_TRUE(s.LoadVectorShapes(bytes.data(), bytes.size(), 0, 0, 4, &error)) << error;
    EXPECT_EQ(s.width, INT32_MAX);
}

class VectorSpriteGameTest : public GameDrawTest {};

TEST_F(VectorSpriteGameTest, AnSWFFileLoadsFromTheSaveAreaAsATypeOneSprite) {
    SaveArea_SetRoot(folder.Path().c_str());
    folder.Write("art.swf", datafile::WriteSwfRecord(
                                OneFrame({ShapeItem(1, Square(0, 0, 8, 8, kRed))}, {Object(0, 1)})));
    folder.Write("broken.swf", {1, 2, 3});
    CSprite* s = Sprite_Get(Sprite_AddNew("spr_file"));
    EXPECT_FALSE(s->LoadSWFFile("missing.swf", 0, 0));
    EXPECT_FALSE(s->LoadSWFFile("broken.swf", 0, 0));
    EXPECT_EQ(s->type, SPRITE_TYPE_BITMAP);
    ASSERT_TRUE(s->LoadSWFFile("art.swf", 3, 4));
    EXPECT_EQ(s->type, SPRITE_TYPE_SWF);
    EXPECT_EQ(s->xOrigin, 3);
    EXPECT_EQ(s->yOrigin, 4);
    EXPECT_EQ(s->collisionKind, SPRITE_COLLISION_BOX);
    EXPECT_EQ(s->cullRadius, 85); // (64, 64) is 85.56 from (3, 4): truncated
    EXPECT_EQ(s->bboxRight, 64);
    // sprite_add takes a ".brs" file, in any letter case, as a vector sprite file.
    folder.Write("art.BRS", datafile::WriteSwfRecord(
                                OneFrame({ShapeItem(1, Square(0, 0, 8, 8, kRed))}, {Object(0, 1)})));
    const int32_t added = Sprite_AddFromFile("art.BRS", 1, 0, false, false, 1, 2);
    ASSERT_GE(added, 0);
    EXPECT_EQ(Sprite_Get(added)->type, SPRITE_TYPE_SWF);
    EXPECT_EQ(Sprite_Get(added)->xOrigin, 1);
    SaveArea_SetRoot("");
    Sprite_FreeAll();
}

TEST_F(VectorSpriteGameTest, DataFileSpritesOfBothVectorTypesLoadTheirRecordsAndPages) {
    datafile::DataFileWriter w = NewGame();
    w.AddPageEntry({0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0});
    datafile::SpriteDef& swf = w.AddSprite("spr_swf");
    swf.version = 1;
    swf.type = 1;
    swf.width = swf.height = 5;
    swf.collisionKind = 2;
    swf.frames = {0};
    swf.vectorRecord =
        datafile::WriteSwfRecord(OneFrame({ShapeItem(1, Square(0, 0, 8, 8, kRed))}, {Object(0, 1)}));
    datafile::SpriteDef& shapes = w.AddSprite("spr_shapes");
    shapes.version = 1;
    shapes.type = 3;
    shapes.vectorVersion = 4;
    datafile::VectorShapesDef def;
    def.frameShapes = {0};
    def.shapes = {Square(0, 0, 8, 8, kRed)};
    shapes.vectorRecord = datafile::WriteVectorShapesRecord(def, 4);
    datafile::SpriteDef& broken = w.AddSprite("spr_broken");
    broken.version = 1;
    broken.type = 3;
    broken.vectorVersion = 4;
    broken.vectorRecord = {};
    std::vector<uint8_t> bytes = w.Build();
    // The last sprite's record runs into the end of the file: it fails naming it.
    EXPECT_FALSE(Load(bytes));
    EXPECT_NE(DataFile_LastError().find("spr_broken"), std::string::npos) << DataFile_LastError();
    RestartLoader();

    datafile::DataFileWriter good = NewGame();
    good.AddPageEntry({0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0});
    good.AddSprite("spr_swf") = swf;
    good.AddSprite("spr_shapes") = shapes;
    ASSERT_TRUE(Load(good.Build())) << DataFile_LastError();
    const CSprite* a = Sprite_Get(0);
    EXPECT_EQ(a->type, SPRITE_TYPE_SWF);
    ASSERT_EQ(a->frames.size(), 1u);
    EXPECT_EQ(a->frames[0], FileEntry(0));
    EXPECT_EQ(a->collisionKind, 2); // the data file's stays
    EXPECT_EQ(a->frameCount, 1);
    ASSERT_NE(a->swfTimeline, nullptr);
    const CSprite* b = Sprite_Get(1);
    EXPECT_EQ(b->type, SPRITE_TYPE_SVG);
    EXPECT_EQ(b->shapeCount, 1);
    EXPECT_FALSE(Capture([&] { b->Draw(0, 20, 20, 1, 1, 0, 0xFFFFFF, 1); }).empty());
}

// ---- Pixels (OpenGL) ----

class VectorSpritePixelsTest : public VectorSpriteTest {
protected:
    void SetUp() override {
        Start("gl");
        if (IsSkipped()) return;
        RenderStateManager::ResetSamplerStates(false);
    }
    static uint32_t At(const std::vector<uint32_t>& screen, int x, int y) {
        return screen[size_t(y) * kSize + x];
    }
};

TEST_F(VectorSpritePixelsTest, ASquareWithoutEdgesCoversItsPixelsAndEdgesFadeOutsideIt) {
    const CSprite* s = Swf(OneFrame({ShapeItem(1, Square(10, 12, 30, 40, kRed))}, {Object(0, 1)}));
    s->DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    const std::vector<uint32_t> plain = ReadScreen();
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t expected = x >= 10 && x < 30 && y >= 12 && y < 40 ? kRed : kClear;
            if (At(plain, x, y) != expected && ++wrong < 5) ADD_FAILURE() << x << ", " << y;
        }
    EXPECT_EQ(wrong, 0);

    Graphics_Clear(0, 1.0f, 0, kClearColour | kClearDepthBuffer | kClearStencilBuffer);
    g_SpriteDrawFlags.swfAntiAlias = true;
    s->DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    const std::vector<uint32_t> smooth = ReadScreen();
    for (int y = 12; y < 40; ++y)
        for (int x = 10; x < 30; ++x) ASSERT_EQ(At(smooth, x, y), kRed) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{9, 20}, {30, 20}, {20, 11}, {20, 40}}) {
        const uint32_t alpha = At(smooth, x, y) >> 24;
        EXPECT_GT(alpha, 0u) << x << ", " << y;
        EXPECT_LT(alpha, 255u) << x << ", " << y;
    }
    EXPECT_EQ(At(smooth, 5, 5), kClear);
}

TEST_F(VectorSpritePixelsTest, AMaskLimitsObjectsUpToItsClipDepthOnly) {
    // Depth 1: blue on the left half (before the mask); depth 2: the mask (12..28 square), clip depth
    // 5; depth 3: red everywhere (masked); depth 6: green on the bottom rows (after the mask).
    const SwfDef swf =
        OneFrame({ShapeItem(1, Square(0, 0, 32, 64, kBlue)), ShapeItem(2, Square(12, 12, 28, 28, kGreen)),
                  ShapeItem(3, Square(0, 0, 64, 64, kRed)), ShapeItem(4, Square(0, 48, 64, 64, kGreen))},
                 {Object(0, 1), Object(1, 2, 5), Object(2, 3), Object(3, 6)});
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached);
        VectorSpriteCache_SetLimit(cached ? 1 << 20 : 0);
        Graphics_Clear(0, 1.0f, 0, kClearColour | kClearDepthBuffer | kClearStencilBuffer);
        const CSprite* s = Swf(swf);
        s->DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
        const std::vector<uint32_t> screen = ReadScreen();
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                uint32_t expected = x < 32 ? kBlue : kClear;
                if (x >= 12 && x < 28 && y >= 12 && y < 28) expected = kRed;
                if (y >= 48) expected = kGreen;
                if (At(screen, x, y) != expected && ++wrong < 5)
                    ADD_FAILURE() << x << ", " << y << ": " << std::hex << At(screen, x, y);
            }
        EXPECT_EQ(wrong, 0);
        // The stencil walk leaves every state as it found it.
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_STENCILENABLE), 0u);
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_COLORWRITEENABLE), 15u);
        Sprite_FreeAll();
    }
}

TEST_F(VectorSpritePixelsTest, ALinearGradientFollowsItsColourLookup) {
    VectorShapeDef shape = Square(0, 0, 64, 64, kRed);
    VectorFillDef& g = shape.subShapes[0].fills[0];
    g.kind = 2;
    // The gradient square's -16384..16384 across the shape's 0..1280 twips.
    g.matrix = {32768.0f / (64 * kTwips), 0, -16384.0f, 0, 1, 0};
    g.entries = {{0, kRed}, {100, kGreen}, {255, kBlue}};
    const CSprite* s = Swf(OneFrame({ShapeItem(1, shape)}, {Object(0, 1)}));
    s->DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    const std::vector<uint32_t> screen = ReadScreen();
    const VectorFillStyle& fill = ShapeOf(s).subShapes[0].fills[0];
    for (int x = 0; x < kSize; ++x) {
        // Point sampling: pixel centre x + 0.5 reads texel 4x + 2 of the 256 x 1 texture.
        const uint32_t expected = SWF_GradientColourAt(&fill, 4 * x + 2);
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int((At(screen, x, 30) >> shift) & 0xFF), int((expected >> shift) & 0xFF), 1) << x;
    }
}

} // namespace
} // namespace draw_test
