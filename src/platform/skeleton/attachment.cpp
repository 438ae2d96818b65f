#include "platform/skeleton/attachment.h"

#include <cmath>

#include "platform/skeleton/atlas.h"
#include "platform/skeleton/skeleton.h"

namespace skel {

void RegionAttachment::SetRegion(AtlasRegion* newRegion) {
    region = newRegion;
    const float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
    // Corners bottom-left, top-left, top-right, bottom-right of the image; packed turned clockwise,
    // its top edge lies along the right of the packed rectangle.
    const float plain[8] = {u, v2, u, v, u2, v, u2, v2};
    const float turned[8] = {u, v, u2, v, u2, v2, u, v2};
    const float* chosen = region->rotate ? turned : plain;
    for (int i = 0; i < 8; ++i) uvs[i] = chosen[i];
}

void RegionAttachment::UpdateOffset() {
    // The attachment's width and height cover the original image; a trimmed region covers only its
    // part of it, placed by the trim offsets.
    float originalW = region ? static_cast<float>(region->originalWidth) : width;
    float originalH = region ? static_cast<float>(region->originalHeight) : height;
    float storedW = region ? static_cast<float>(region->width) : width;
    float storedH = region ? static_cast<float>(region->height) : height;
    float offsetX = region ? region->offsetX : 0.0f, offsetY = region ? region->offsetY : 0.0f;
    float unitX = originalW != 0 ? width / originalW * scaleX : 0.0f;
    float unitY = originalH != 0 ? height / originalH * scaleY : 0.0f;
    float left = -width / 2 * scaleX + offsetX * unitX;
    float bottom = -height / 2 * scaleY + offsetY * unitY;
    float right = left + storedW * unitX, top = bottom + storedH * unitY;
    float radians = rotation * 3.14159265358979323846f / 180.0f;
    float cosine = std::cos(radians), sine = std::sin(radians);
    const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int i = 0; i < 8; i += 2) {
        offset[i] = x + corners[i] * cosine - corners[i + 1] * sine;
        offset[i + 1] = y + corners[i] * sine + corners[i + 1] * cosine;
    }
}

void RegionAttachment::ComputeWorldVertices(const Bone& bone, float* out) const {
    for (int i = 0; i < 8; i += 2) bone.LocalToWorld(offset[i], offset[i + 1], &out[i], &out[i + 1]);
}

void VertexAttachment::ComputeWorldVertices(const Slot& slot, float* out) const {
    const Bone& bone = *slot.bone;
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
        bone.LocalToWorld(vertices[i], vertices[i + 1], &out[i], &out[i + 1]);
    }
}

void MeshAttachment::UpdateUVs() {
    uvs.resize(regionUVs.size());
    if (!region) {
        uvs = regionUVs;
        return;
    }
    const float u = region->u, v = region->v, width = region->u2 - u, height = region->v2 - v;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        float s = regionUVs[i], t = regionUVs[i + 1];
        if (region->rotate) {
            uvs[i] = u + (1 - t) * width;
            uvs[i + 1] = v + s * height;
        } else {
            uvs[i] = u + s * width;
            uvs[i + 1] = v + t * height;
        }
    }
}

namespace {

AtlasRegion* FindRegionFor(Atlas* atlas, const std::string& name, const std::string& path,
                           std::string* error) {
    AtlasRegion* region = atlas ? atlas->FindRegion(path) : nullptr;
    if (!region) *error = "region \"" + path + "\" of attachment \"" + name + "\" is not in the atlas";
    return region;
}

} // namespace

std::shared_ptr<RegionAttachment> AtlasAttachmentLoader::NewRegionAttachment(const std::string& name,
                                                                             const std::string& path,
                                                                             std::string* error) const {
    AtlasRegion* region = FindRegionFor(atlas_, name, path, error);
    if (!region) return nullptr;
    auto attachment = std::make_shared<RegionAttachment>(name);
    attachment->path = path;
    attachment->SetRegion(region);
    return attachment;
}

std::shared_ptr<MeshAttachment> AtlasAttachmentLoader::NewMeshAttachment(const std::string& name,
                                                                         const std::string& path,
                                                                         std::string* error) const {
    AtlasRegion* region = FindRegionFor(atlas_, name, path, error);
    if (!region) return nullptr;
    auto attachment = std::make_shared<MeshAttachment>(name);
    attachment->path = path;
    attachment->region = region;
    return attachment;
}

} // namespace skel
