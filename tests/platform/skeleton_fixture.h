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

// The test skeleton with one attachment of every other kind on slot "body": a mesh on the turned
// "hand" region, a clipping triangle ending at "hitbox", a closed path, a point and a scaled
// region on the trimmed "glove".
inline datafile::SkeletonDef WithEveryAttachmentKind(datafile::SkeletonDef s) {
    using datafile::SkeletonAttachmentDef;
    SkeletonAttachmentDef mesh{
        .slot = "body", .name = "mesh", .type = "mesh", .path = "hand", .color = 0x80FF00FF};
    mesh.vertices = {0, 0, 8, 0, 8, 16, 0, 16};
    mesh.uvs = {0, 1, 1, 1, 1, 0, 0, 0};
    mesh.triangles = {0, 1, 2, 2, 3, 0};
    SkeletonAttachmentDef clip{.slot = "body", .name = "clip", .type = "clipping", .end = "hitbox"};
    clip.vertices = {0, 0, 1, 0, 0, 1};
    SkeletonAttachmentDef path{.slot = "body", .name = "path", .type = "path", .closed = true};
    path.vertices = {0, 0, 5, 5};
    SkeletonAttachmentDef point{.slot = "body", .name = "point", .type = "point", .x = 3, .rotation = 45};
    SkeletonAttachmentDef glove{.slot = "body", .name = "glove", .x = 1, .width = 20, .height = 16};
    s.skins[0].attachments.insert(s.skins[0].attachments.end(), {mesh, clip, path, point, glove});
    return s;
}

// A skeleton of the size games use: `bones` bones in a binary tree, `slots` slots on the last
// bones with region attachments (every fourth a bounding box), and `animations` animations that
// rotate every other bone, move every fifth, tint and swap attachments and fire two events.
inline datafile::SkeletonDef ManyBonesSkeleton(int bones, int slots, int animations) {
    using namespace datafile;
    SkeletonDef s;
    for (int i = 0; i < bones; ++i) {
        SkeletonBoneDef b{.name = "bone" + std::to_string(i),
                          .length = 10,
                          .x = i ? 10.0f : 0.0f,
                          .rotation = static_cast<float>((i * 37) % 90)};
        if (i) b.parent = "bone" + std::to_string((i - 1) / 2);
        s.bones.push_back(b);
    }
    SkeletonSkinDef skin{.name = "default"};
    for (int i = 0; i < slots; ++i) {
        std::string name = "slot" + std::to_string(i);
        s.slots.push_back(
            {.name = name, .bone = "bone" + std::to_string(bones - 1 - i % bones), .attachment = name});
        SkeletonAttachmentDef a{
            .slot = name, .name = name, .path = "part" + std::to_string(i % 8), .rotation = 15};
        if (i % 4 == 3) {
            a.type = "boundingbox", a.path.clear();
            a.vertices = {-4, -4, 4, -4, 4, 4, -4, 4};
        }
        skin.attachments.push_back(a);
    }
    s.skins.push_back(skin);
    s.events = {{.name = "step"}, {.name = "land", .intValue = 1}};
    for (int k = 0; k < animations; ++k) {
        SkeletonAnimationDef a{.name = "anim" + std::to_string(k)};
        for (int i = 0; i < bones; i += 2) {
            a.timelines.push_back(
                {.type = "rotate",
                 .target = "bone" + std::to_string(i),
                 .keys = {{.time = 0}, {.time = 0.5f, .angle = 20.0f + k}, {.time = 1, .angle = -10}}});
        }
        for (int i = 0; i < bones; i += 5) {
            a.timelines.push_back({.type = "translate",
                                   .target = "bone" + std::to_string(i),
                                   .keys = {{.time = 0}, {.time = 1, .x = 3, .y = -2}}});
        }
        for (int i = 0; i < slots; i += 8) {
            std::string slot = "slot" + std::to_string(i);
            a.timelines.push_back(
                {.type = "color", .target = slot, .keys = {{.time = 0}, {.time = 1, .color = 0xFF8040C0}}});
            a.timelines.push_back(
                {.type = "attachment", .target = slot, .keys = {{.time = 0, .name = slot}, {.time = 0.75f}}});
        }
        a.events = {{.time = 0.25f, .name = "step"}, {.time = 0.9f, .name = "land"}};
        s.animations.push_back(a);
    }
    return s;
}

inline std::vector<datafile::AtlasPageDef> ManyBonesAtlas() {
    datafile::AtlasPageDef page{.name = "parts.png", .width = 256, .height = 128};
    for (int i = 0; i < 8; ++i) {
        page.regions.push_back({.name = "part" + std::to_string(i),
                                .x = 32 * i,
                                .y = 0,
                                .width = 24,
                                .height = 30,
                                .rotate = i % 2 == 1});
    }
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
