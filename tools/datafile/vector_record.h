#pragma once
// Vector sprite records (the SPRT vector block after its page list, and SWF files added at run time)
// built from hand-made meshes. Words are little-endian; every number of a mesh array takes one word
// (a point two, a triangle three); SWF coordinates are twentieths of a pixel.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace datafile {

struct VectorMeshDef {
    int32_t kept = 0;
    int32_t fill = -1, line = -1;
    std::vector<float> points;           // x, y pairs
    std::vector<uint32_t> colours;       // 0xAABBGGRR, one per point when given
    std::vector<uint16_t> pairs;         // two per pair
    std::vector<uint16_t> triangles;     // three per triangle
    std::vector<float> linePoints;       // x, y pairs
    std::vector<uint16_t> lineTriangles; // three per triangle
    std::vector<uint16_t> edgePairs;     // two per pair
    std::vector<float> edgeOffsets;      // x, y per point
    std::vector<uint16_t> lineEdgePairs;
    std::vector<float> lineEdgeOffsets;
    // Damaged records: written in place of the point count.
    std::optional<int32_t> pointCount;
};

// A fill style: kind 1 solid, 2 gradient, 3 bitmap, anything else the kind word alone.
struct VectorFillDef {
    int32_t kind = 1;
    uint32_t colour = 0xFFFFFFFFu;
    int32_t gradientKind = 0; // 0 linear, 1 radial
    int32_t frame = -1;       // written from version 8 (SWF) and always for vector shapes
    std::array<float, 6> matrix{1, 0, 0, 0, 1, 0};     // a, b, tx, c, d, ty
    std::vector<std::pair<int32_t, uint32_t>> entries; // ratio, colour
    int32_t flags = 0, bitmapId = 0;
};

struct VectorSubShapeDef {
    std::vector<VectorFillDef> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorMeshDef> meshes;
};

struct VectorShapeDef {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::vector<VectorSubShapeDef> subShapes;
};

// A dictionary item: kind 1 a shape, 2 a bitmap, anything else the two words alone.
struct SwfItemDef {
    int32_t kind = 1, id = 0;
    VectorShapeDef shape;
    int32_t format = 0, width = 0, height = 0; // bitmaps
    int32_t frame = -1;                        // bitmaps from version 8
    std::vector<uint8_t> data, alpha, extra;   // bitmaps before version 8
};

struct SwfObjectDef {
    int32_t shown = 1, item = 0, depth = 1, clipDepth = 0;
    std::array<int32_t, 4> multipliers{256, 256, 256, 256}; // red, green, blue, alpha
    std::array<int32_t, 4> additions{};                     // red, green, blue, alpha
    std::array<float, 4> bounds{};                          // minX, maxX, minY, maxY (twips)
    std::array<float, 6> matrix{1, 0, 0, 0, 1, 0};          // a, b, tx, c, d, ty
};

struct SwfFrameDef {
    std::array<float, 4> bounds{}; // twips
    std::vector<SwfObjectDef> objects;
};

struct SwfDef {
    int32_t version = 8;
    bool versionWord = true; // false: the first word is the table length and the version is 4
    std::vector<uint8_t> jpegTables;
    std::vector<SwfItemDef> items;
    std::array<float, 4> bounds{}; // the frame list's minX, maxX, minY, maxY (twips)
    std::vector<SwfFrameDef> frames;
    int32_t width = 0, height = 0;
    std::vector<std::vector<uint8_t>> masks; // run-length streams
    std::optional<int32_t> frameCount;       // damaged records: written in place of the count
};

struct VectorShapesDef {
    std::vector<int32_t> frameShapes;   // from version 4
    std::vector<VectorShapeDef> shapes; // before version 4 only the first is written
    int32_t width = 0, height = 0;
    std::vector<std::vector<uint8_t>> masks;
};

std::vector<uint8_t> WriteSwfRecord(const SwfDef& swf);
std::vector<uint8_t> WriteVectorShapesRecord(const VectorShapesDef& shapes, uint32_t version);

// A filled rectangle of two triangles (fill index 0) with its four edges as edge pairs and each
// corner's edge offset pointing outward (one unit on each axis).
VectorMeshDef RectangleMesh(float left, float top, float right, float bottom);

} // namespace datafile
