#include "platform/skeleton/clipper.h"

#include <algorithm>

#include "platform/skeleton/attachment.h"
#include "platform/skeleton/skeleton.h"

namespace skel {

namespace {

float Cross(float ax, float ay, float bx, float by, float cx, float cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

float SignedArea(const std::vector<float>& p) {
    const size_t n = p.size() / 2;
    float area = 0;
    for (size_t i = 0, j = n - 1; i < n; j = i++) area += p[2 * j] * p[2 * i + 1] - p[2 * i] * p[2 * j + 1];
    return area / 2;
}

void Reverse(std::vector<float>& p) {
    const size_t n = p.size() / 2;
    for (size_t i = 0; i < n / 2; ++i) {
        std::swap(p[2 * i], p[2 * (n - 1 - i)]);
        std::swap(p[2 * i + 1], p[2 * (n - 1 - i) + 1]);
    }
}

bool IsConvex(const std::vector<float>& p) {
    const size_t n = p.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n, k = (i + 2) % n;
        if (Cross(p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1], p[2 * k], p[2 * k + 1]) < 0) return false;
    }
    return true;
}

bool InTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
    return Cross(ax, ay, bx, by, px, py) >= 0 && Cross(bx, by, cx, cy, px, py) >= 0 &&
           Cross(cx, cy, ax, ay, px, py) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon into triangles. A polygon that crosses itself
// gives what could be cut before no ear was left.
void Triangulate(const std::vector<float>& polygon, std::vector<std::vector<float>>* parts) {
    std::vector<size_t> left(polygon.size() / 2);
    for (size_t i = 0; i < left.size(); ++i) left[i] = i;
    auto x = [&](size_t i) { return polygon[2 * left[i]]; };
    auto y = [&](size_t i) { return polygon[2 * left[i] + 1]; };
    // Walks round the polygon cutting ears; a whole round without one ends it.
    size_t i = 0, misses = 0;
    while (left.size() > 3 && misses < left.size()) {
        const size_t n = left.size();
        i %= n;
        size_t a = (i + n - 1) % n, b = i, c = (i + 1) % n;
        bool ear = Cross(x(a), y(a), x(b), y(b), x(c), y(c)) > 0; // not reflex nor flat
        for (size_t k = 0; k < n && ear; ++k) {
            if (k == a || k == b || k == c) continue;
            if (InTriangle(x(k), y(k), x(a), y(a), x(b), y(b), x(c), y(c))) ear = false;
        }
        if (!ear) {
            ++i, ++misses;
            continue;
        }
        parts->push_back({x(a), y(a), x(b), y(b), x(c), y(c)});
        left.erase(left.begin() + b);
        misses = 0;
    }
    if (left.size() == 3 && Cross(x(0), y(0), x(1), y(1), x(2), y(2)) > 0) {
        parts->push_back({x(0), y(0), x(1), y(1), x(2), y(2)});
    }
}

// Keeps the part of `in` on the inner side of every edge of the convex counter-clockwise `part`.
void ClipConvex(const std::vector<float>& part, std::vector<float>& in, std::vector<float>& out) {
    const size_t edges = part.size() / 2;
    for (size_t e = 0; e < edges && in.size() >= 6; ++e) {
        float ex1 = part[2 * e], ey1 = part[2 * e + 1];
        float ex2 = part[2 * ((e + 1) % edges)], ey2 = part[2 * ((e + 1) % edges) + 1];
        out.clear();
        const size_t n = in.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            float px = in[2 * i], py = in[2 * i + 1];
            float qx = in[2 * ((i + 1) % n)], qy = in[2 * ((i + 1) % n) + 1];
            float sp = Cross(ex1, ey1, ex2, ey2, px, py), sq = Cross(ex1, ey1, ex2, ey2, qx, qy);
            if (sp >= 0) out.insert(out.end(), {px, py});
            if ((sp >= 0) != (sq >= 0)) {
                float t = sp / (sp - sq);
                out.insert(out.end(), {px + (qx - px) * t, py + (qy - py) * t});
            }
        }
        in.swap(out);
    }
}

} // namespace

int Clipper::ClipStart(const Slot& slot, const ClippingAttachment* clip) {
    if (clip_ || !clip || clip->VertexCount() < 3) return 0;
    polygon_.resize(clip->vertices.size());
    clip->ComputeWorldVertices(slot, polygon_.data());
    float area = SignedArea(polygon_);
    if (area == 0) return 0;
    if (area < 0) Reverse(polygon_);
    parts_.clear();
    if (IsConvex(polygon_)) {
        parts_.push_back(polygon_);
    } else {
        Triangulate(polygon_, &parts_);
    }
    if (parts_.empty()) return 0;
    clip_ = clip;
    return static_cast<int>(parts_.size());
}

void Clipper::ClipEnd(const Slot& slot) {
    if (clip_ && clip_->endSlot == slot.data) ClipEnd();
}

void Clipper::ClipEnd() {
    clip_ = nullptr;
    parts_.clear();
}

void Clipper::ClipTriangles(const float* vertices, size_t vertexCount, const uint32_t* triangles,
                            size_t indexCount, const float* uvs) {
    clippedVertices_.clear();
    clippedUVs_.clear();
    clippedTriangles_.clear();
    for (size_t t = 0; t + 2 < indexCount; t += 3) {
        uint32_t i1 = triangles[t], i2 = triangles[t + 1], i3 = triangles[t + 2];
        if (i1 >= vertexCount || i2 >= vertexCount || i3 >= vertexCount) continue;
        const float x1 = vertices[2 * i1], y1 = vertices[2 * i1 + 1];
        const float x2 = vertices[2 * i2], y2 = vertices[2 * i2 + 1];
        const float x3 = vertices[2 * i3], y3 = vertices[2 * i3 + 1];
        const float d = (y2 - y3) * (x1 - x3) + (x3 - x2) * (y1 - y3);
        if (d == 0) continue; // no area, nothing to draw
        for (const std::vector<float>& part : parts_) {
            scratchIn_.assign({x1, y1, x2, y2, x3, y3});
            ClipConvex(part, scratchIn_, scratchOut_);
            if (scratchIn_.size() < 6) continue;
            const uint32_t first = static_cast<uint32_t>(clippedVertices_.size() / 2);
            const size_t n = scratchIn_.size() / 2;
            for (size_t i = 0; i < n; ++i) {
                float px = scratchIn_[2 * i], py = scratchIn_[2 * i + 1];
                float a = ((y2 - y3) * (px - x3) + (x3 - x2) * (py - y3)) / d;
                float b = ((y3 - y1) * (px - x3) + (x1 - x3) * (py - y3)) / d;
                float c = 1 - a - b;
                clippedVertices_.insert(clippedVertices_.end(), {px, py});
                clippedUVs_.insert(clippedUVs_.end(),
                                   {uvs[2 * i1] * a + uvs[2 * i2] * b + uvs[2 * i3] * c,
                                    uvs[2 * i1 + 1] * a + uvs[2 * i2 + 1] * b + uvs[2 * i3 + 1] * c});
            }
            for (uint32_t k = 1; k + 1 < n; ++k)
                clippedTriangles_.insert(clippedTriangles_.end(), {first, first + k, first + k + 1});
        }
    }
}

} // namespace skel
