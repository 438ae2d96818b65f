// A skeleton sprite written into a game: one region "r" on the root bone's slot "body", its atlas
// page an 8 x 8 opaque white texture page, and animations that turn the root.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "datafile/datafile_writer.h"
#include "datafile/skeleton_text.h"

namespace skeleton_game {

// The region on the root; no animations yet.
inline datafile::SkeletonDef OneRegion() {
    datafile::SkeletonDef s;
    s.bones = {{"root", "", 0, 0, 0, 0, 1, 1}};
    s.slots = {{"body", "root", 0xFFFFFFFF, {}, "r", ""}};
    datafile::SkeletonAttachmentDef region;
    region.slot = "body";
    region.name = "r";
    s.skins = {{"default", {region}}};
    return s;
}

// The root turned from 0 at the start to 90 degrees at `seconds`.
inline datafile::SkeletonTimelineDef RootTurn(float seconds) {
    datafile::SkeletonTimelineDef turn{"rotate", "root", {}};
    datafile::SkeletonKeyDef key;
    turn.keys.push_back(key);
    key.time = seconds;
    key.angle = 90;
    turn.keys.push_back(key);
    return turn;
}

// A skeleton sprite of the JSON text on a new texture page and its entry, playing one frame of
// its animation per game frame.
inline datafile::SpriteDef& AddSprite(datafile::DataFileWriter& w, const std::string& name,
                                      const std::string& json) {
    std::vector<uint8_t> page(16 + 4 * 8 * 8, 0xFF);
    memcpy(page.data(), "RAW ", 4);
    const uint32_t header[3] = {8, 8, 0};
    memcpy(page.data() + 4, header, sizeof header);
    w.AddTexture({0, 0, 8, 8, 0, page});
    w.AddPageEntry({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0});
    datafile::SpriteDef& s = w.AddSprite(name);
    s.width = s.height = 8;
    s.version = 1;
    s.type = 2;
    s.playbackSpeed = 1;
    s.playbackSpeedType = 1;
    s.frames = {0};
    s.skeleton.kind = 2;
    s.skeleton.json = json;
    s.skeleton.atlas = datafile::AtlasText({{"p.png", 8, 8, false, {{"r", 0, 0, 8, 8, false, {}}}}});
    s.skeleton.pageRecords = {{8, 8, 0}};
    return s;
}

} // namespace skeleton_game
