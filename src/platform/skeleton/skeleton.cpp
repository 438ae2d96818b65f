#include "platform/skeleton/skeleton.h"

#include <cmath>

#include "platform/skeleton/skeleton_data.h"
#include "platform/skeleton/skin.h"

namespace skel {

namespace {

bool g_yDown = false;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

} // namespace

void SetYDown(bool yDown) {
    g_yDown = yDown;
}
bool IsYDown() {
    return g_yDown;
}

// -- Bone --------------------------------------------------------------------------------------

void Bone::SetToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
}

void Bone::UpdateWorldTransform(const Skeleton& skeleton) {
    arotation = rotation;
    float radians = rotation * kDegToRad;
    float cosine = std::cos(radians), sine = std::sin(radians);
    float la = cosine * scaleX, lb = -sine * scaleY, lc = sine * scaleX, ld = cosine * scaleY;
    if (!parent) {
        float sx = skeleton.scaleX, sy = g_yDown ? -skeleton.scaleY : skeleton.scaleY;
        a = sx * la;
        b = sx * lb;
        c = sy * lc;
        d = sy * ld;
        worldX = x * sx + skeleton.x;
        worldY = y * sy + skeleton.y;
        return;
    }
    const float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;
    a = pa * la + pb * lc;
    b = pa * lb + pb * ld;
    c = pc * la + pd * lc;
    d = pc * lb + pd * ld;
}

float Bone::WorldRotationX() const {
    return std::atan2(c, a) * kRadToDeg;
}
float Bone::WorldRotationY() const {
    return std::atan2(d, b) * kRadToDeg - 90.0f;
}
float Bone::WorldScaleX() const {
    return std::sqrt(a * a + c * c);
}
float Bone::WorldScaleY() const {
    return std::sqrt(b * b + d * d);
}

void Bone::WorldToLocal(float wx, float wy, float* localX, float* localY) const {
    float det = a * d - b * c;
    if (det == 0) {
        *localX = *localY = 0; // a bone scaled to nothing: every world point is its origin
        return;
    }
    float inv = 1.0f / det, px = wx - worldX, py = wy - worldY;
    *localX = (px * d - py * b) * inv;
    *localY = (py * a - px * c) * inv;
}

void Bone::LocalToWorld(float lx, float ly, float* wx, float* wy) const {
    *wx = lx * a + ly * b + worldX;
    *wy = lx * c + ly * d + worldY;
}

// -- Slot --------------------------------------------------------------------------------------

void Slot::SetToSetupPose(const Skeleton& skeleton) {
    color = data->color;
    darkColor = data->darkColor;
    hasDarkColor = data->hasDarkColor;
    attachment =
        data->attachmentName.empty() ? nullptr : skeleton.GetAttachment(data->index, data->attachmentName);
}

// -- Skeleton ----------------------------------------------------------------------------------

Skeleton::Skeleton(SkeletonData* skeletonData) : data(skeletonData) {
    bones.resize(data->bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        BoneData* boneData = data->bones[i].get();
        bones[i].data = boneData;
        bones[i].parent = boneData->parent ? &bones[boneData->parent->index] : nullptr;
    }
    slots.resize(data->slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].data = data->slots[i].get();
        slots[i].bone = &bones[data->slots[i]->boneData->index];
    }
    SetToSetupPose();
}

void Skeleton::UpdateWorldTransform() {
    for (Bone& bone : bones) bone.UpdateWorldTransform(*this);
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& bone : bones) bone.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
    drawOrder.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        drawOrder[i] = &slots[i];
        slots[i].SetToSetupPose(*this);
    }
}

int Skeleton::FindBoneIndex(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].data->name == name) return static_cast<int>(i);
    }
    return -1;
}

Bone* Skeleton::FindBone(std::string_view name) {
    int i = FindBoneIndex(name);
    return i < 0 ? nullptr : &bones[i];
}

int Skeleton::FindSlotIndex(std::string_view name) const {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].data->name == name) return static_cast<int>(i);
    }
    return -1;
}

Slot* Skeleton::FindSlot(std::string_view name) {
    int i = FindSlotIndex(name);
    return i < 0 ? nullptr : &slots[i];
}

void Skeleton::SetSkin(Skin* newSkin) {
    if (newSkin == skin) return;
    if (newSkin) {
        if (skin) {
            newSkin->AttachAll(*this, *skin);
        } else {
            for (size_t i = 0; i < slots.size(); ++i) {
                const std::string& name = slots[i].data->attachmentName;
                if (name.empty()) continue;
                if (Attachment* attachment = newSkin->GetAttachment(static_cast<int>(i), name)) {
                    slots[i].attachment = attachment;
                }
            }
        }
    }
    skin = newSkin;
}

bool Skeleton::SetSkinByName(std::string_view name) {
    Skin* found = data->FindSkin(name);
    if (!found) return false;
    SetSkin(found);
    return true;
}

Attachment* Skeleton::GetAttachment(int slotIndex, std::string_view name) const {
    if (skin) {
        if (Attachment* attachment = skin->GetAttachment(slotIndex, name)) return attachment;
    }
    return data->defaultSkin ? data->defaultSkin->GetAttachment(slotIndex, name) : nullptr;
}

bool Skeleton::SetAttachment(std::string_view slotName, std::string_view attachmentName) {
    int index = FindSlotIndex(slotName);
    if (index < 0) return false;
    if (attachmentName.empty()) {
        slots[index].attachment = nullptr;
        return true;
    }
    Attachment* attachment = GetAttachment(index, attachmentName);
    if (!attachment) return false;
    slots[index].attachment = attachment;
    return true;
}

} // namespace skel
