// The test skeleton, written by the data-file writer's skeleton texts: an arm of three chained
// bones (root, upper at x 10, lower 20 further along upper), a region on upper, a bounding box on
// lower, and animations:
//   "turn"  upper rotates 0 -> 90 degrees over 1 s (linear); event "hit" at 0.5 s (int 7);
//   "lift"  upper held at 60 degrees and lower moved up 5, for 1 s;
//   "blink" slot "body" turns red (stepped at 0.25 s) and its attachment goes at 0.5 s.
// The atlas has one 64 x 32 page: "body" at 0,0 20x10, "hand" 8x16 packed turned at 20,0, and a
// trimmed "glove" (6x4 inside 10x8, at 2,3 from the original's top-left) at 40,0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "datafile/skeleton_text.h"
#include "platform/skeleton/atlas.h"
#include "platform/skeleton/skeleton_data.h"
#include "platform/skeleton/skeleton_json.h"

namespace skeleton_test {

inline datafile::SkeletonDef ArmSkeleton() {
    using namespace datafile;
    SkeletonDef s;
    s.bones = {{.name = "root"},
               {.name = "upper", .parent = "root", .length = 20, .x = 10},
               {.name = "lower", .parent = "upper", .length = 10, .x = 20}};
    s.slots = {{.name = "body", .bone = "upper", .attachment = "body"},
               {.name = "hitbox", .bone = "lower", .attachment = "box"}};
    SkeletonAttachmentDef body{.slot = "body", .name = "body", .x = 10};
    SkeletonAttachmentDef box{.slot = "hitbox", .name = "box", .type = "boundingbox"};
    box.vertices = {-5, -5, 5, -5, 5, 5, -5, 5};
    s.skins = {{.name = "default", .attachments = {body, box}}};
    s.events = {{.name = "hit", .intValue = 7, .floatValue = 0.5f, .stringValue = "ouch"}};
    SkeletonAnimationDef turn{.name = "turn"};
    turn.timelines = {
        {.type = "rotate", .target = "upper", .keys = {{.time = 0, .angle = 0}, {.time = 1, .angle = 90}}}};
    turn.events = {{.time = 0.5f, .name = "hit"}};
    SkeletonAnimationDef lift{.name = "lift"};
    lift.timelines = {
        {.type = "rotate", .target = "upper", .keys = {{.time = 0, .angle = 60}, {.time = 1, .angle = 60}}},
        {.type = "translate", .target = "lower", .keys = {{.time = 0, .y = 5}, {.time = 1, .y = 5}}}};
    SkeletonAnimationDef blink{.name = "blink"};
    blink.timelines = {
        {.type = "color",
         .target = "body",
         .keys = {{.time = 0, .color = 0xFFFFFFFF, .stepped = true}, {.time = 0.25f, .color = 0xFF0000FF}}},
        {.type = "attachment", .target = "body", .keys = {{.time = 0, .name = "body"}, {.time = 0.5f}}}};
    s.animations = {turn, lift, blink};
    return s;
}

inline std::vector<datafile::AtlasPageDef> ArmAtlas() {
    using namespace datafile;
    AtlasPageDef page{.name = "arm.png", .width = 64, .height = 32};
    page.regions = {{.name = "body", .x = 0, .y = 0, .width = 20, .height = 10},
                    {.name = "hand", .x = 20, .y = 0, .width = 8, .height = 16, .rotate = true},
                    {.name = "glove", .x = 40, .y = 0, .width = 6, .height = 4, .trim = {{2, 3, 10, 8}}}};
    return {page};
}

struct Loaded {
    std::unique_ptr<skel::Atlas> atlas;
    std::unique_ptr<skel::SkeletonData> data;
    std::string error;
};

inline Loaded Load(const std::string& atlasText, const std::string& json) {
    Loaded l;
    l.atlas = skel::Atlas::Read(atlasText.data(), atlasText.size(), "", nullptr, &l.error);
    if (!l.atlas) return l;
    skel::SkeletonJson reader(l.atlas.get());
    l.data = reader.ReadSkeletonData(json.data(), json.size());
    if (!l.data) l.error = reader.Error();
    return l;
}

inline Loaded LoadArm() {
    return Load(datafile::AtlasText(ArmAtlas()), datafile::SkeletonJsonText(ArmSkeleton()));
}

} // namespace skeleton_test
