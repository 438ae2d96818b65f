// Writes the vector-record fuzzer's seed corpus: SWF records of versions 4 to 8 and vector-shape
// records before and from version 4, each with a square, edges, a line, a gradient, a bitmap and a
// mask object, prefixed by the two bytes the target reads. Usage: vector_fuzz_seeds FOLDER.
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "datafile/vector_record.h"

using namespace datafile;

namespace {

VectorShapeDef Shape() {
    VectorShapeDef s;
    s.maxX = s.maxY = 400;
    VectorMeshDef m = RectangleMesh(0, 0, 400, 400);
    m.line = 0;
    m.linePoints = {0, 0, 400, 0, 400, 10};
    m.lineTriangles = {0, 1, 2};
    m.lineEdgePairs = {0, 1};
    m.lineEdgeOffsets = {0, -1, 0, -1, 0, 1};
    VectorMeshDef g = RectangleMesh(0, 0, 200, 200);
    g.fill = 1;
    VectorMeshDef b = RectangleMesh(0, 0, 100, 100);
    b.fill = 2;
    VectorFillDef solid, gradient, bitmap;
    gradient.kind = 2;
    gradient.gradientKind = 1;
    gradient.entries = {{0, 0xFF0000FFu}, {255, 0xFFFF0000u}};
    bitmap.kind = 3;
    bitmap.bitmapId = 9;
    s.subShapes.push_back({{solid, gradient, bitmap}, {0xFF00FF00u}, {m, g, b}});
    return s;
}

void Write(const std::string& path, uint8_t first, uint8_t second, const std::vector<uint8_t>& record) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    std::fputc(first, out);
    std::fputc(second, out);
    std::fwrite(record.data(), 1, record.size(), out);
    std::fclose(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    mkdir(folder.c_str(), 0755);
    for (int32_t version : {4, 5, 6, 8}) {
        SwfDef swf;
        swf.version = version;
        SwfItemDef shape;
        shape.id = 1;
        shape.shape = Shape();
        SwfItemDef bitmap;
        bitmap.kind = 2;
        bitmap.id = 9;
        bitmap.format = 6;
        bitmap.width = bitmap.height = 1;
        bitmap.data = {1, 2, 3, 4};
        swf.items = {bitmap, shape};
        swf.bounds = {0, 400, 0, 400};
        SwfObjectDef mask, object;
        mask.item = object.item = 1;
        mask.depth = 1, mask.clipDepth = 3;
        object.depth = 2;
        swf.frames = {{{0, 400, 0, 400}, {mask, object}}, {{0, 400, 0, 400}, {object}}};
        swf.masks = {{0x85, 0x03}};
        swf.width = swf.height = 20;
        Write(folder + "/swf" + std::to_string(version), 0, 0, WriteSwfRecord(swf));
    }
    for (uint32_t version : {1u, 4u}) {
        VectorShapesDef shapes;
        shapes.shapes = {Shape(), Shape()};
        shapes.frameShapes = {1, 0};
        Write(folder + "/shapes" + std::to_string(version), 1, uint8_t(version),
              WriteVectorShapesRecord(shapes, version));
    }
    return 0;
}
