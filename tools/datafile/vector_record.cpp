#include "vector_record.h"

#include <algorithm>

#include "byte_writer.h"

namespace datafile {

namespace {

void Indices(ByteWriter& out, const std::vector<uint16_t>& v) {
    for (uint16_t i : v) out.U32(i);
}
void Floats(ByteWriter& out, const std::vector<float>& v) {
    for (float f : v) out.F32(f);
}
void Matrix(ByteWriter& out, const std::array<float, 6>& m) {
    for (float f : m) out.F32(f);
    out.Zeros(12); // three unused words
}

void Mesh(ByteWriter& out, const VectorMeshDef& m, int32_t version, bool shapes) {
    out.I32(m.kept);
    out.I32(m.fill);
    out.I32(m.line);
    out.I32(m.pointCount ? *m.pointCount : int32_t(m.points.size() / 2));
    out.U32(uint32_t(m.colours.size()));
    out.U32(uint32_t(m.pairs.size() / 2));
    out.U32(uint32_t(m.triangles.size() / 3));
    out.U32(uint32_t(m.linePoints.size() / 2));
    out.U32(uint32_t(m.lineTriangles.size() / 3));
    const bool edges = shapes || version >= 5, lineEdges = shapes || version >= 6;
    if (edges) {
        out.U32(uint32_t(m.edgePairs.size() / 2));
        out.U32(uint32_t(m.edgeOffsets.size() / 2));
    }
    if (lineEdges) {
        out.U32(uint32_t(m.lineEdgePairs.size() / 2));
        out.U32(uint32_t(m.lineEdgeOffsets.size() / 2));
    }
    Floats(out, m.points);
    for (uint32_t c : m.colours) out.U32(c);
    Indices(out, m.pairs);
    Indices(out, m.triangles);
    Floats(out, m.linePoints);
    Indices(out, m.lineTriangles);
    if (edges) {
        Indices(out, m.edgePairs);
        Floats(out, m.edgeOffsets);
    }
    if (lineEdges) {
        Indices(out, m.lineEdgePairs);
        Floats(out, m.lineEdgeOffsets);
    }
}

void Fill(ByteWriter& out, const VectorFillDef& f, int32_t version, bool shapes) {
    out.I32(f.kind);
    if (f.kind == 1) {
        out.U32(f.colour);
    } else if (f.kind == 2) {
        out.I32(f.gradientKind);
        if (shapes || version >= 8) out.I32(f.frame);
        Matrix(out, f.matrix);
        out.U32(uint32_t(f.entries.size()));
        for (const auto& [ratio, colour] : f.entries) {
            out.I32(ratio);
            out.U32(colour);
        }
    } else if (f.kind == 3) {
        out.I32(f.flags);
        out.I32(f.bitmapId);
        Matrix(out, f.matrix);
    }
}

void Shape(ByteWriter& out, const VectorShapeDef& s, int32_t version, bool shapes) {
    if (shapes) out.U32(0); // not used
    for (float v : {s.minX, s.maxX, s.minY, s.maxY}) out.F32(v);
    out.U32(uint32_t(s.subShapes.size()));
    for (const VectorSubShapeDef& sub : s.subShapes) {
        out.U32(uint32_t(sub.fills.size()));
        out.U32(uint32_t(sub.lineColours.size()));
        out.U32(uint32_t(sub.meshes.size()));
        for (const VectorFillDef& f : sub.fills) Fill(out, f, version, shapes);
        for (uint32_t c : sub.lineColours) out.U32(c);
        for (const VectorMeshDef& m : sub.meshes) Mesh(out, m, version, shapes);
    }
}

void Masks(ByteWriter& out, const std::vector<std::vector<uint8_t>>& masks) {
    for (const std::vector<uint8_t>& m : masks) {
        out.U32(uint32_t(m.size()));
        out.Bytes(m.data(), m.size());
        out.Align(4);
    }
}

} // namespace

std::vector<uint8_t> WriteSwfRecord(const SwfDef& swf) {
    ByteWriter out;
    const uint32_t tables = uint32_t(swf.jpegTables.size());
    if (swf.versionWord) {
        out.U32(0x80000000u | tables);
        out.I32(swf.version);
    } else {
        out.U32(tables);
    }
    const int32_t version = swf.versionWord ? swf.version : 4;
    out.Bytes(swf.jpegTables.data(), swf.jpegTables.size());
    out.Align(4);
    out.U32(uint32_t(swf.items.size()));
    for (const SwfItemDef& item : swf.items) {
        out.I32(item.kind);
        out.I32(item.id);
        if (item.kind == 1) {
            Shape(out, item.shape, version, false);
        } else if (item.kind == 2) {
            out.I32(item.format);
            out.I32(item.width);
            out.I32(item.height);
            if (version >= 8) {
                out.I32(item.frame);
            } else {
                out.U32(uint32_t(item.data.size()));
                out.U32(uint32_t(item.alpha.size()));
                out.U32(uint32_t(item.extra.size()));
                out.Bytes(item.data.data(), item.data.size());
                out.Bytes(item.alpha.data(), item.alpha.size());
                out.Bytes(item.extra.data(), item.extra.size());
                out.Align(4);
            }
        }
    }
    out.U32(0); // kept
    out.I32(swf.frameCount ? *swf.frameCount : int32_t(swf.frames.size()));
    for (float v : swf.bounds) out.F32(v);
    out.U32(uint32_t(swf.masks.size()));
    out.I32(swf.width);
    out.I32(swf.height);
    for (const SwfFrameDef& f : swf.frames) {
        out.U32(uint32_t(f.objects.size()));
        for (float v : f.bounds) out.F32(v);
        for (const SwfObjectDef& o : f.objects) {
            for (int32_t v : {o.shown, o.item, o.depth, o.clipDepth}) out.I32(v);
            for (int ch : {2, 1, 0, 3}) out.I32(o.multipliers[size_t(ch)]);
            for (int ch : {2, 1, 0, 3}) out.I32(o.additions[size_t(ch)]);
            for (float v : o.bounds) out.F32(v);
            Matrix(out, o.matrix);
        }
    }
    Masks(out, swf.masks);
    return out.Take();
}

std::vector<uint8_t> WriteVectorShapesRecord(const VectorShapesDef& s, uint32_t version) {
    ByteWriter out;
    if (version >= 4) {
        out.U32(uint32_t(s.frameShapes.size()));
        for (int32_t f : s.frameShapes) out.I32(f);
        out.U32(uint32_t(s.shapes.size()));
    }
    // Before version 4 the record holds exactly one shape.
    const size_t count = version >= 4 ? s.shapes.size() : std::min<size_t>(s.shapes.size(), 1);
    for (size_t i = 0; i < count; ++i) Shape(out, s.shapes[i], int32_t(version), true);
    out.U32(uint32_t(s.masks.size()));
    out.I32(s.width);
    out.I32(s.height);
    Masks(out, s.masks);
    return out.Take();
}

VectorMeshDef RectangleMesh(float left, float top, float right, float bottom) {
    VectorMeshDef m;
    m.fill = 0;
    m.points = {left, top, right, top, right, bottom, left, bottom};
    m.triangles = {0, 1, 2, 0, 2, 3};
    m.edgePairs = {0, 1, 1, 2, 2, 3, 3, 0};
    m.edgeOffsets = {-1, -1, 1, -1, 1, 1, -1, 1};
    return m;
}

} // namespace datafile
