#include "platform/skeleton/skeleton_bounds.h"

#include <algorithm>

#include "platform/skeleton/attachment.h"
#include "platform/skeleton/skeleton.h"

namespace skel {

void SkeletonBounds::Update(const Skeleton& skeleton, bool updateAabb) {
    boxes.clear();
    size_t count = 0;
    for (const Slot& slot : skeleton.slots) {
        if (!slot.attachment || slot.attachment->type != AttachmentType::BoundingBox) continue;
        auto* box = static_cast<BoundingBoxAttachment*>(slot.attachment);
        boxes.push_back(box);
        if (polygons.size() <= count) polygons.emplace_back();
        std::vector<float>& polygon = polygons[count++];
        polygon.resize(box->vertices.size());
        box->ComputeWorldVertices(slot, polygon.data());
    }
    polygons.resize(count);
    if (updateAabb) ComputeAabb();
}

void SkeletonBounds::ComputeAabb() {
    bool any = false;
    for (const std::vector<float>& polygon : polygons) {
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            float x = polygon[i], y = polygon[i + 1];
            if (!any) {
                minX = maxX = x, minY = maxY = y, any = true;
                continue;
            }
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    if (!any) minX = minY = maxX = maxY = 0;
}

bool SkeletonBounds::AabbContainsPoint(float x, float y) const {
    return x >= minX && x <= maxX && y >= minY && y <= maxY;
}

bool SkeletonBounds::PolygonContainsPoint(const std::vector<float>& polygon, float x, float y) {
    const size_t n = polygon.size() / 2;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = polygon[2 * i], yi = polygon[2 * i + 1], xj = polygon[2 * j], yj = polygon[2 * j + 1];
        if ((yi > y) != (yj > y) && x < xi + (y - yi) / (yj - yi) * (xj - xi)) inside = !inside;
    }
    return inside;
}

bool SkeletonBounds::PolygonIntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2,
                                              float y2) {
    const size_t n = polygon.size() / 2;
    const float dx = x2 - x1, dy = y2 - y1;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float x3 = polygon[2 * j], y3 = polygon[2 * j + 1], x4 = polygon[2 * i], y4 = polygon[2 * i + 1];
        float ex = x4 - x3, ey = y4 - y3;
        float denominator = dx * ey - dy * ex;
        if (denominator == 0) continue; // parallel: a touch along the edge counts at its neighbours
        float t = ((x3 - x1) * ey - (y3 - y1) * ex) / denominator; // along the segment
        float u = ((x3 - x1) * dy - (y3 - y1) * dx) / denominator; // along the edge
        if (t >= 0 && t <= 1 && u >= 0 && u <= 1) return true;
    }
    return false;
}

bool SkeletonBounds::ContainsPoint(float x, float y) const {
    for (const std::vector<float>& polygon : polygons) {
        if (PolygonContainsPoint(polygon, x, y)) return true;
    }
    return false;
}

bool SkeletonBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const {
    for (const std::vector<float>& polygon : polygons) {
        if (PolygonIntersectsSegment(polygon, x1, y1, x2, y2)) return true;
    }
    return false;
}

} // namespace skel
