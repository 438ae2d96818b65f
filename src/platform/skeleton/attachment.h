// Attachments: what a slot shows. Regions and meshes draw an atlas region; bounding boxes give the
// polygons of hit tests; a clipping polygon cuts the slots drawn after it up to its end slot. Paths
// and points are read and kept, never drawn.
//
// Vertices are in the space of the slot's bone (meshes and polygons bind to that one bone only);
// world vertices are those mapped through the bone's world transform, x then y for each vertex.
// Skins share attachments (std::shared_ptr); a slot points at the one it shows without owning it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/skeleton/color.h"

namespace skel {

class Atlas;
struct AtlasRegion;
class Bone;
class Slot;
struct SlotData;

enum class AttachmentType : uint8_t { Region, BoundingBox, Mesh, Path, Point, Clipping };

class Attachment {
public:
    Attachment(AttachmentType type, std::string name) : type(type), name(std::move(name)) {}
    virtual ~Attachment() = default;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    const AttachmentType type;
    std::string name;
};

// A textured quad placed on its bone: position, rotation (degrees), scale and size in bone space.
class RegionAttachment : public Attachment {
public:
    explicit RegionAttachment(std::string name) : Attachment(AttachmentType::Region, std::move(name)) {}

    // Takes the region's texture coordinates (turned with the region when it is packed turned).
    void SetRegion(AtlasRegion* region);
    // Recomputes the four corners in bone space from the fields below and the region's trim.
    void UpdateOffset();
    // The four corners in world space: bottom-left, top-left, top-right, bottom-right (8 floats).
    void ComputeWorldVertices(const Bone& bone, float* out) const;

    std::string path; // the atlas region's name
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    Color color;
    AtlasRegion* region = nullptr;
    float offset[8] = {}; // corners in bone space, in the order of ComputeWorldVertices
    float uvs[8] = {};    // texture coordinates of those corners
};

class VertexAttachment : public Attachment {
public:
    using Attachment::Attachment;
    int VertexCount() const { return static_cast<int>(vertices.size() / 2); }
    // Every vertex in world space through the slot's bone (2 floats each).
    void ComputeWorldVertices(const Slot& slot, float* out) const;

    std::vector<float> vertices; // x, y pairs in bone space
};

class MeshAttachment : public VertexAttachment {
public:
    explicit MeshAttachment(std::string name) : VertexAttachment(AttachmentType::Mesh, std::move(name)) {}
    // Maps regionUVs (0..1 over the stored image, v down) into the region's page.
    void UpdateUVs();

    std::string path;
    Color color;
    AtlasRegion* region = nullptr;
    std::vector<float> regionUVs; // one pair per vertex
    std::vector<float> uvs;       // page texture coordinates, one pair per vertex
    std::vector<uint32_t> triangles;
};

class BoundingBoxAttachment : public VertexAttachment {
public:
    explicit BoundingBoxAttachment(std::string name)
        : VertexAttachment(AttachmentType::BoundingBox, std::move(name)) {}
};

class ClippingAttachment : public VertexAttachment {
public:
    explicit ClippingAttachment(std::string name)
        : VertexAttachment(AttachmentType::Clipping, std::move(name)) {}
    SlotData* endSlot = nullptr; // clipping stops after this slot (null: at the skeleton's end)
};

class PathAttachment : public VertexAttachment {
public:
    explicit PathAttachment(std::string name) : VertexAttachment(AttachmentType::Path, std::move(name)) {}
    bool closed = false;
};

class PointAttachment : public Attachment {
public:
    explicit PointAttachment(std::string name) : Attachment(AttachmentType::Point, std::move(name)) {}
    float x = 0, y = 0, rotation = 0;
};

// Makes region and mesh attachments on the regions of an atlas.
class AtlasAttachmentLoader {
public:
    explicit AtlasAttachmentLoader(Atlas* atlas) : atlas_(atlas) {}
    // Null with *error set when the atlas has no region named `path`.
    std::shared_ptr<RegionAttachment> NewRegionAttachment(const std::string& name, const std::string& path,
                                                          std::string* error) const;
    std::shared_ptr<MeshAttachment> NewMeshAttachment(const std::string& name, const std::string& path,
                                                      std::string* error) const;

private:
    Atlas* atlas_;
};

} // namespace skel
