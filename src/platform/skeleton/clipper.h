// The clipper: cuts the triangles of the slots drawn after a clipping attachment to its polygon,
// until the attachment's end slot. A concave polygon is split into triangles first; each input
// triangle is cut against each convex part (Sutherland-Hodgman) and texture coordinates follow by
// barycentric interpolation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skel {

class ClippingAttachment;
class Slot;

class Clipper {
public:
    // Starts clipping with the attachment's world polygon; the number of convex parts, 0 when
    // already clipping or the polygon has no area.
    int ClipStart(const Slot& slot, const ClippingAttachment* clip);
    // Ends clipping when the slot is the clip's end slot.
    void ClipEnd(const Slot& slot);
    void ClipEnd();
    bool IsClipping() const { return clip_ != nullptr; }

    // Triangles of world vertices (x, y pairs) with a texture coordinate pair per vertex; the
    // result replaces the clipped lists below.
    void ClipTriangles(const float* vertices, size_t vertexCount, const uint32_t* triangles,
                       size_t indexCount, const float* uvs);
    const std::vector<float>& ClippedVertices() const { return clippedVertices_; }
    const std::vector<float>& ClippedUVs() const { return clippedUVs_; }
    const std::vector<uint32_t>& ClippedTriangles() const { return clippedTriangles_; }

private:
    const ClippingAttachment* clip_ = nullptr;
    std::vector<std::vector<float>> parts_; // convex, counter-clockwise
    std::vector<float> polygon_, scratchIn_, scratchOut_;
    std::vector<float> clippedVertices_, clippedUVs_;
    std::vector<uint32_t> clippedTriangles_;
};

} // namespace skel
