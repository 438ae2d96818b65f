#include "platform/skeleton/skeleton_data.h"

#include "platform/skeleton/animation.h"
#include "platform/skeleton/skin.h"

namespace skel {

namespace {

template <typename T>
T* FindNamed(const std::vector<std::unique_ptr<T>>& list, std::string_view name) {
    for (const auto& item : list) {
        if (item->name == name) return item.get();
    }
    return nullptr;
}

} // namespace

SkeletonData::SkeletonData() = default;
SkeletonData::~SkeletonData() = default;

BoneData* SkeletonData::FindBone(std::string_view name) const {
    return FindNamed(bones, name);
}
SlotData* SkeletonData::FindSlot(std::string_view name) const {
    return FindNamed(slots, name);
}
EventData* SkeletonData::FindEvent(std::string_view name) const {
    return FindNamed(events, name);
}
Animation* SkeletonData::FindAnimation(std::string_view name) const {
    return FindNamed(animations, name);
}

Skin* SkeletonData::FindSkin(std::string_view name) const {
    for (const auto& skin : skins) {
        if (skin->Name() == name) return skin.get();
    }
    return nullptr;
}

} // namespace skel
