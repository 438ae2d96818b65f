// Skeletons: one posable copy of a skeleton data's bones and slots, with its skin, draw order,
// colour, position and scale.
//
// Transforms. A bone's local transform is translate(x, y) * rotate(rotation degrees,
// counter-clockwise) * scale(scaleX, scaleY) in its parent's space; its world transform is the
// parent's world transform times that, the 2x2 part in a, b (first row) and c, d (second row) and
// the origin in worldX, worldY. The root's parent is the skeleton: translate(x, y) *
// scale(scaleX, scaleY), with the y scale negated while the y-down switch is on, so data made with
// y up comes out in screen coordinates with y down.
#pragma once

#include <string_view>
#include <vector>

#include "platform/skeleton/color.h"

namespace skel {

class Attachment;
class Skeleton;
class SkeletonData;
class Skin;
struct BoneData;
struct SlotData;

// The y-down switch, read while world transforms are computed (main thread).
void SetYDown(bool yDown);
bool IsYDown();

class Bone {
public:
    void SetToSetupPose();
    void UpdateWorldTransform(const Skeleton& skeleton);

    float WorldRotationX() const; // degrees
    float WorldRotationY() const;
    float WorldScaleX() const;
    float WorldScaleY() const;
    // A world point in this bone's local space and back.
    void WorldToLocal(float worldX, float worldY, float* localX, float* localY) const;
    void LocalToWorld(float localX, float localY, float* worldX, float* worldY) const;

    BoneData* data = nullptr;
    Bone* parent = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1; // the pose
    float arotation = 0;                                      // the rotation the last world transform applied
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

class Slot {
public:
    void SetToSetupPose(const Skeleton& skeleton);

    SlotData* data = nullptr;
    Bone* bone = nullptr;
    Color color;
    Color darkColor{0, 0, 0, 1};
    bool hasDarkColor = false;
    Attachment* attachment = nullptr; // owned by a skin or by whoever made it
};

class Skeleton {
public:
    explicit Skeleton(SkeletonData* data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    void UpdateWorldTransform();
    void SetToSetupPose();
    void SetBonesToSetupPose();
    // Draw order back to slot order; each slot's colours and setup attachment.
    void SetSlotsToSetupPose();

    Bone* FindBone(std::string_view name);
    int FindBoneIndex(std::string_view name) const;
    Slot* FindSlot(std::string_view name);
    int FindSlotIndex(std::string_view name) const;
    Bone* RootBone() { return bones.empty() ? nullptr : &bones[0]; }

    // Null: no skin. A first skin shows its attachments for the slots' setup names; a change of
    // skin swaps the attachments of the old skin for the new one's of the same names.
    void SetSkin(Skin* newSkin);
    // False when the data has no skin of that name.
    bool SetSkinByName(std::string_view name);
    // The current skin's attachment, else the default skin's; null when neither has one.
    Attachment* GetAttachment(int slotIndex, std::string_view name) const;
    // False when the slot does not exist or no skin has the attachment; an empty name clears.
    bool SetAttachment(std::string_view slotName, std::string_view attachmentName);

    SkeletonData* data;
    std::vector<Bone> bones; // data order, fixed for the skeleton's life
    std::vector<Slot> slots;
    std::vector<Slot*> drawOrder;
    Skin* skin = nullptr;
    Color color;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;
};

} // namespace skel
