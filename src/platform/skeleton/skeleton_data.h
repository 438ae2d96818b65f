// Skeleton data: the setup pose and everything skeletons of one kind share (bones, slots, skins,
// events, animations), as the JSON reader makes it. Indices are positions in these lists; a bone's
// parent always comes before it, so one walk in order poses them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/skeleton/color.h"

namespace skel {

class Animation;
class Skin;

enum class BlendMode : uint8_t { Normal, Additive, Multiply, Screen };

struct BoneData {
    int index = 0;
    std::string name;
    BoneData* parent = nullptr;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1; // rotation in degrees
};

struct SlotData {
    int index = 0;
    std::string name;
    BoneData* boneData = nullptr;
    Color color;
    Color darkColor{0, 0, 0, 1};
    bool hasDarkColor = false;
    std::string attachmentName; // shown in the setup pose; empty: none
    BlendMode blendMode = BlendMode::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

class SkeletonData {
public:
    SkeletonData();
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    BoneData* FindBone(std::string_view name) const;
    SlotData* FindSlot(std::string_view name) const;
    Skin* FindSkin(std::string_view name) const;
    EventData* FindEvent(std::string_view name) const;
    Animation* FindAnimation(std::string_view name) const;

    std::vector<std::unique_ptr<BoneData>> bones;
    std::vector<std::unique_ptr<SlotData>> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr; // the skin named "default", when there is one
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;
};

} // namespace skel
