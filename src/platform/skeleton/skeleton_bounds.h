// Skeleton bounds: the world polygons of the bounding-box attachments a skeleton shows, their
// axis-aligned box, and the hit tests on them. The polygons stay open to callers, who may move
// their points (then ComputeAabb).
#pragma once

#include <vector>

namespace skel {

class BoundingBoxAttachment;
class Skeleton;

class SkeletonBounds {
public:
    // Takes every slot's bounding box (after the skeleton's world transform was updated).
    void Update(const Skeleton& skeleton, bool updateAabb);
    void ComputeAabb();

    int Count() const { return static_cast<int>(boxes.size()); }
    bool AabbContainsPoint(float x, float y) const;
    // Inside any polygon (even-odd rule).
    bool ContainsPoint(float x, float y) const;
    // The segment meets an edge of any polygon.
    bool IntersectsSegment(float x1, float y1, float x2, float y2) const;

    static bool PolygonContainsPoint(const std::vector<float>& polygon, float x, float y);
    static bool PolygonIntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2,
                                         float y2);

    std::vector<BoundingBoxAttachment*> boxes;
    std::vector<std::vector<float>> polygons;     // world x, y pairs, one polygon per box
    float minX = 0, minY = 0, maxX = 0, maxY = 0; // 0 when there is no polygon
};

} // namespace skel
