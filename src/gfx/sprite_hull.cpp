#include "gfx/sprite_hull.h"

#include <algorithm>
#include <cmath>

#include "gfx/bitmap32.h"
#include "gfx/sprite.h"

namespace {

struct HullPoint {
    float x, y;
    float key;
};

constexpr float kPivotKey = 8.0f;          // above every angle: the pivot sorts first
constexpr float kSameRowKey = -6.2831855f; // points on the pivot's row sort last

// The opaque row ends, bottom row first: the last pixel, then the first when it is another one.
std::vector<HullPoint> ScanRows(const CBitmap32& bitmap, float xOrigin, float yOrigin) {
    std::vector<HullPoint> points;
    const int32_t width = bitmap.GetWidth();
    const uint32_t* pixels = bitmap.Pixels();
    for (int32_t row = bitmap.GetHeight() - 1; row >= 0; --row) {
        const uint32_t* line = pixels + size_t(row) * size_t(width);
        int32_t first = 0;
        while (first < width && (line[first] >> 24) == 0) ++first;
        if (first == width) continue;
        int32_t last = width - 1;
        while ((line[last] >> 24) == 0) --last;
        const float y = float(row) - yOrigin;
        points.push_back({float(last) - xOrigin, y, 0});
        if (first != last) points.push_back({float(first) - xOrigin, y, 0});
    }
    return points;
}

// Graham scan over the points sorted by key, largest first; collinear points are dropped.
std::vector<HullPoint> Scan(std::vector<HullPoint> points) {
    const HullPoint pivot = points[0];
    points[0].key = kPivotKey;
    for (size_t i = 1; i < points.size(); ++i) {
        HullPoint& p = points[i];
        p.key = p.y == pivot.y ? kSameRowKey : std::atan2(p.y - pivot.y, p.x - pivot.x);
    }
    // Stable, so points of equal angle keep the scan's bottom-to-top order and the farthest of a
    // straight edge is the one kept.
    std::stable_sort(points.begin(), points.end(),
                     [](const HullPoint& a, const HullPoint& b) { return a.key > b.key; });
    std::vector<HullPoint> stack;
    stack.reserve(points.size());
    for (const HullPoint& p : points) {
        while (stack.size() >= 2) {
            const HullPoint& t = stack[stack.size() - 1];
            const HullPoint& s = stack[stack.size() - 2];
            const float turn = (p.y - t.y) * (t.x - s.x) - (t.y - s.y) * (p.x - t.x);
            if (!(turn >= 0.0f)) break; // a NaN stops too
            stack.pop_back();
        }
        stack.push_back(p);
    }
    return stack;
}

float SquaredLength(const HullPoint& a, const HullPoint& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

// Collapses the shortest edge (the first on ties) into its midpoint until maxPoints remain.
void Reduce(std::vector<HullPoint>* hull, size_t maxPoints) {
    std::vector<HullPoint>& h = *hull;
    std::vector<float> lengths(h.size());
    for (size_t i = 0; i < h.size(); ++i) lengths[i] = SquaredLength(h[i], h[(i + 1) % h.size()]);
    while (h.size() > maxPoints) {
        const size_t n = h.size();
        const size_t e = size_t(std::min_element(lengths.begin(), lengths.end()) - lengths.begin());
        const size_t end = (e + 1) % n;
        const HullPoint mid{(h[e].x + h[end].x) * 0.5f, (h[e].y + h[end].y) * 0.5f, 0};
        h[e] = mid;
        h.erase(h.begin() + std::ptrdiff_t(end));
        lengths.erase(lengths.begin() + std::ptrdiff_t(e));
        // The midpoint's index once the end point is gone, and the two edges meeting there.
        const size_t m = end == 0 ? h.size() - 1 : e;
        const size_t k = h.size();
        const size_t before = (m + k - 1) % k;
        if (end == 0) {
            // The first point went: every edge moves down one place and the old first edge, which
            // started at it, goes.
            lengths.erase(lengths.begin());
            lengths.push_back(0);
        }
        lengths[before] = SquaredLength(h[before], h[m]);
        lengths[m] = SquaredLength(h[m], h[(m + 1) % k]);
    }
}

} // namespace

std::vector<float> Sprite_GetConvexHull(CSprite* sprite, int32_t maxPoints, int32_t frame) {
    std::vector<float> result;
    if (!sprite || sprite->type != SPRITE_TYPE_BITMAP || frame < 0 || frame >= sprite->frameCount)
        return result;
    if (sprite->bitmaps.empty()) sprite->GenerateBitmaps();
    if (size_t(frame) >= sprite->bitmaps.size()) return result;
    const CBitmap32* bitmap = sprite->bitmaps[size_t(frame)];
    if (!bitmap || !bitmap->IsValid()) return result;
    std::vector<HullPoint> points = ScanRows(*bitmap, float(sprite->xOrigin), float(sprite->yOrigin));
    if (points.empty()) return result;
    std::vector<HullPoint> hull = Scan(std::move(points));
    if (maxPoints > 0 && size_t(maxPoints) < hull.size()) Reduce(&hull, size_t(maxPoints));
    result.reserve(hull.size() * 2);
    for (const HullPoint& p : hull) {
        result.push_back(p.x);
        result.push_back(p.y);
    }
    return result;
}
