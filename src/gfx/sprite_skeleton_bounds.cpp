// The size and box of skeleton sprites, measured from the world vertices of the attachments their
// skeleton shows in its current pose.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/skeleton_instance.h"
#include "gfx/sprite.h"
#include "platform/skeleton/attachment.h"
#include "platform/skeleton/skeleton.h"
#include "platform/skeleton/skeleton_data.h"
#include "platform/skeleton/skin.h"

namespace {

// A value truncated toward zero, held to the 32-bit range (NaN gives 0).
int32_t Truncated(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

struct Box {
    float left = 2147483648.0f, top = 2147483648.0f, right = -2147483648.0f, bottom = -2147483648.0f;
    bool any = false;

    void Add(const float* points, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const float x = points[2 * i], y = points[2 * i + 1];
            left = static_cast<float>(Truncated(std::min(left, x)));
            right = static_cast<float>(Truncated(std::max(right, x)));
            top = static_cast<float>(Truncated(std::min(top, y)));
            bottom = static_cast<float>(Truncated(std::max(bottom, y)));
            any = true;
        }
    }
};

Box Measure(skel::Skeleton& skeleton) {
    skeleton.UpdateWorldTransform();
    Box box;
    std::vector<float> world;
    for (const skel::Slot& slot : skeleton.slots) {
        const skel::Attachment* attachment = slot.attachment;
        if (!attachment) continue;
        if (attachment->type == skel::AttachmentType::Region) {
            float corners[8];
            static_cast<const skel::RegionAttachment*>(attachment)->ComputeWorldVertices(*slot.bone, corners);
            box.Add(corners, 4);
        } else if (attachment->type == skel::AttachmentType::Mesh) {
            const auto* mesh = static_cast<const skel::MeshAttachment*>(attachment);
            world.resize(static_cast<size_t>(mesh->VertexCount()) * 2);
            mesh->ComputeWorldVertices(slot, world.data());
            box.Add(world.data(), static_cast<size_t>(mesh->VertexCount()));
        }
    }
    return box;
}

} // namespace

bool CSprite::GetSkeletonBounds(CSkeletonInstance* instance, float* left, float* top, float* right,
                                float* bottom) {
    skel::Skeleton* skeleton = instance ? instance->GetSkeleton() : nullptr;
    if (!skeleton) return false;
    Box box = Measure(*skeleton);
    // Nothing shows in the current skin: the first skin of the data that shows something.
    for (size_t i = 0; !box.any && i < skeleton->data->skins.size(); ++i) {
        // The skin's own attachments for the slots' setup names (a change of skin alone only swaps
        // attachments that show).
        skeleton->SetSkin(skeleton->data->skins[i].get());
        skeleton->SetSlotsToSetupPose();
        box = Measure(*skeleton);
    }
    if (!box.any) return false;
    *left = box.left, *top = box.top, *right = box.right, *bottom = box.bottom;
    return true;
}

bool CSprite::GetSkeletonSize(CSkeletonInstance* instance, int32_t* width, int32_t* height) {
    float left = 0, top = 0, right = 0, bottom = 0;
    if (!GetSkeletonBounds(instance, &left, &top, &right, &bottom)) return false;
    *width = Truncated(double(right) - left + 0.5);
    *height = Truncated(double(bottom) - top + 0.5);
    return true;
}

bool CSprite::GetSetupPoseBounds(float* left, float* top, float* right, float* bottom) const {
    if (type != SPRITE_TYPE_SKELETON || !skeleton) return false;
    const std::unique_ptr<CSkeletonInstance> fresh(CSkeletonInstance_Init(this));
    if (!GetSkeletonBounds(fresh.get(), left, top, right, bottom)) return false;
    if (!skel::IsYDown()) *top = -*top, *bottom = -*bottom;
    return true;
}

void CSprite::MeasureSkeleton() {
    const std::unique_ptr<CSkeletonInstance> fresh(CSkeletonInstance_Init(this));
    GetSkeletonSize(fresh.get(), &width, &height);
    bboxMode = SPRITE_BBOX_FULL;
    collisionKind = SPRITE_COLLISION_BOX;
    ComputeBoundingBox();
}
