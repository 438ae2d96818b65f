// Skeleton sprites for world tests: a sprite given skeleton data written by the data-file writer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datafile/skeleton_text.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "platform/skeleton/atlas.h"
#include "platform/skeleton/skeleton.h"
#include "platform/skeleton/skeleton_data.h"
#include "platform/skeleton/skeleton_json.h"

// Makes the sprite a skeleton sprite of the skeleton (no atlas regions), playing at `fps`.
inline void GiveSkeleton(int32_t index, const datafile::SkeletonDef& def, float fps = 30) {
    CSprite* s = Sprite_Get(index);
    s->type = SPRITE_TYPE_SKELETON;
    s->playbackSpeed = fps;
    s->playbackSpeedType = SPRITE_SPEED_PER_SECOND;
    auto* skeleton = new CSkeletonSprite();
    std::string error, atlas = datafile::AtlasText({}), json = datafile::SkeletonJsonText(def);
    skeleton->atlas = skel::Atlas::Read(atlas.data(), atlas.size(), "", nullptr, &error);
    skeleton->reader = std::make_unique<skel::SkeletonJson>(skeleton->atlas.get());
    skeleton->data = skeleton->reader->ReadSkeletonData(json.data(), json.size());
    ASSERT_TRUE(skeleton->data) << skeleton->reader->Error();
    s->skeleton = skeleton;
}
// One root bone with a bounding box (left, top, right, bottom; y down) and one animation of
// `seconds`.
inline datafile::SkeletonDef BoxSkeleton(float l, float t, float r, float b, float seconds) {
    datafile::SkeletonDef d;
    d.bones = {{"root", "", 0, 0, 0, 0, 1, 1}};
    d.slots = {{"box", "root", 0xFFFFFFFF, {}, "box", ""}};
    datafile::SkeletonAttachmentDef box;
    box.slot = box.name = "box";
    box.type = "boundingbox";
    box.vertices = {l, -t, r, -t, r, -b, l, -b}; // the data's y runs up
    d.skins = {{"default", {box}}};
    datafile::SkeletonTimelineDef turn{"rotate", "root", {}};
    datafile::SkeletonKeyDef key;
    turn.keys.push_back(key);
    key.time = seconds;
    turn.keys.push_back(key);
    d.animations = {{"idle", {turn}, {}}};
    return d;
}
