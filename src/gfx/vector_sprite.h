// Vector sprites: art tessellated when the game was built, drawn as triangles.
//
// Type 1 (SWF) sprites hold a dictionary of shapes and bitmaps and a frame list of placed objects
// with colour transforms and clip masks; type 3 (vector-shape) sprites a list of shapes and a table
// from frame to shape. Both come from the same word records (the SPRT entry's vector block, or an
// SWF file added at run time), read by CSprite::LoadSWF and CSprite::LoadVectorShapes.
//
// Invariants after a load:
//   - every count of a record was bounded by the record's bytes before anything was allocated;
//   - a mesh whose triangles, edges or lines name a point past its arrays is marked `skip` and is
//     never counted or drawn; an object naming an item past the dictionary is hidden;
//   - a mesh's arrays point into its own storage (`words`), which it owns.
//
// Drawing either writes vertices into the batch or draws a GPU buffer of the render cache
// (vector_cache.h). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/matrix.h"

class CSprite;
struct GRTexture;
struct VectorCacheIndex;

// One tessellated piece of a sub-shape. Indices are 16-bit, one per word in the record.
struct VectorMesh {
    std::vector<float> points;           // x, y pairs
    std::vector<uint32_t> colours;       // one per point when present (0xAABBGGRR)
    std::vector<uint16_t> pairs;         // kept, not drawn
    std::vector<uint16_t> triangles;     // three point indices each
    std::vector<float> linePoints;       // x, y pairs
    std::vector<uint16_t> lineTriangles; // three line-point indices each
    std::vector<uint16_t> edgePairs;     // two point indices each
    std::vector<float> edgeOffsets;      // x, y per point
    std::vector<uint16_t> lineEdgePairs; // two line-point indices each
    std::vector<float> lineEdgeOffsets;  // x, y per line point
    int32_t kept = 0;                    // the header's first word
    int32_t fillIndex = -1;              // -1: no fill
    int32_t lineIndex = -1;              // -1: no line
    bool skip = false;                   // an index past its points: never drawn

    int32_t PointCount() const { return int32_t(points.size() / 2); }
    int32_t TriangleCount() const { return int32_t(triangles.size() / 3); }
    int32_t LinePointCount() const { return int32_t(linePoints.size() / 2); }
    int32_t LineTriangleCount() const { return int32_t(lineTriangles.size() / 3); }
    int32_t EdgePairCount() const { return int32_t(edgePairs.size() / 2); }
    int32_t EdgeOffsetCount() const { return int32_t(edgeOffsets.size() / 2); }
    int32_t LineEdgePairCount() const { return int32_t(lineEdgePairs.size() / 2); }
    int32_t LineEdgeOffsetCount() const { return int32_t(lineEdgeOffsets.size() / 2); }
};

// A gradient stop.
struct VectorGradientEntry {
    int32_t ratio; // 0..255
    uint32_t colour;
};

enum VectorFillKind : int32_t {
    VECTOR_FILL_NONE = 0,
    VECTOR_FILL_SOLID = 1,
    VECTOR_FILL_GRADIENT = 2,
    VECTOR_FILL_BITMAP = 3,
};

struct VectorFillStyle {
    int32_t kind = VECTOR_FILL_NONE;
    uint32_t colour = 0; // solid
    // Gradient: 0 linear, 1 radial; the frame whose entry holds its pre-rendered form (-1 none).
    int32_t gradientKind = 0;
    int32_t frame = -1;
    std::vector<VectorGradientEntry> entries;
    int32_t page = -1;            // SWF: the texture made at load (-1 none)
    GRTexture* texture = nullptr; // that page's texture
    // Bitmap: flags, id, and the dictionary item of that id (-1 none).
    int32_t flags = 0;
    int32_t bitmapId = 0;
    int32_t item = -1;
    Matrix44 matrix{}; // gradient or bitmap matrix (row vectors)
};

struct VectorSubShape {
    std::vector<VectorFillStyle> fills;
    std::vector<uint32_t> lineColours; // one per line style
    std::vector<VectorMesh> meshes;
};

struct VectorShape {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::vector<VectorSubShape> subShapes;
    int32_t vertexCount = 0;           // without anti-aliasing
    int32_t vertexCountAA = 0;         // with it
    bool textured = false;             // has a gradient without vertex colours or a bitmap fill
    VectorCacheIndex* cache = nullptr; // render-cache table, made by the first cached draw

    VectorShape() = default;
    VectorShape(const VectorShape&) = delete;
    VectorShape& operator=(const VectorShape&) = delete;
    // Frees the cache table (its entries stay in the cache, detached) and the fills' pages.
    ~VectorShape();
};

enum SWFItemKind : int32_t {
    SWF_ITEM_NONE = 0,
    SWF_ITEM_SHAPE = 1,
    SWF_ITEM_BITMAP = 2,
};

struct SWFItem {
    int32_t kind = SWF_ITEM_NONE;
    int32_t id = 0;
    VectorShape* shape = nullptr; // kind 1 (owned)
    // Kind 2: the decoded bitmap's page (-1 none), its texture and size, or the frame whose entry
    // holds it (-1 none).
    int32_t page = -1;
    GRTexture* texture = nullptr;
    int32_t width = 0, height = 0;
    int32_t frame = -1;
};

struct SWFDisplayObject {
    int32_t shown = 0;
    int32_t item = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;                         // > 0: a mask for the following objects up to that depth
    int32_t multipliers[4] = {256, 256, 256, 256}; // red, green, blue, alpha; 256 = 1.0
    int32_t additions[4] = {};                     // red, green, blue, alpha
    float minX = 0, maxX = 0, minY = 0, maxY = 0;  // pixels
    Matrix44 matrix{};
};

struct SWFFrame {
    float minX = 0, maxX = 0, minY = 0, maxY = 0; // pixels
    std::vector<SWFDisplayObject> objects;
};

struct SWFTimeline {
    int32_t kept = 0;
    int32_t frameCount = 0;
    float minX = 0, maxX = 0, minY = 0, maxY = 0; // pixels
    std::vector<SWFFrame> frames;
};

// Frees the sprite's vector data (Clear calls it).
void VectorSprite_Free(CSprite& sprite);

// Sets the two vertex counts and the textured flag.
void VectorShape_CountVertices(VectorShape* shape);

// Row-vector matrix of the six SWF numbers mapping (x, y) to (a x + b y + tx, c x + d y + ty).
Matrix44 VectorMatrix(float a, float b, float tx, float c, float d, float ty);

// Draws one shape: with `antialias`, the edge pairs spread by `edgeScale`; `textured` selects
// 24-byte vertices with (u, v) on `texture` for solid pieces. Colour 0xAABBGGRR; multipliers and
// additions red, green, blue, alpha -> the triangles drawn.
int32_t VectorShape_Draw(const CSprite& sprite, VectorShape* shape, const Matrix44& matrix, float edgeScale,
                         bool antialias, bool textured, const Matrix44& gradientSpace, uint32_t colour,
                         const int32_t multipliers[4], const int32_t additions[4], GRTexture* texture,
                         float u, float v);

// The gradient's colour at a position (0..255, clamped); 0 without stops.
uint32_t SWF_GradientColourAt(const VectorFillStyle* gradient, int32_t position);

// Decodes an SWF bitmap of a kind 0..9 into a texture page for the item (page, texture, width,
// height). Data, palette and alpha that are too short for the image make nothing.
void SWF_DecodeBitmapFill(SWFItem* item, int32_t kind, int32_t width, int32_t height, const uint8_t* data,
                          size_t dataSize, const uint8_t* alpha, size_t alphaSize, const uint8_t* palette,
                          size_t paletteSize, const uint8_t* jpegTables, size_t jpegTablesSize);

// Console texts of oversized meshes.
inline constexpr const char* kVectorTooManyVerts = "SWF/Vector subshape has too many verts!!\n";
inline constexpr const char* kVectorTooManyAAVerts = "SWF/Vector subshape has too many aa verts!!\n";
inline constexpr int32_t kVectorMaxPoints = 65536;
