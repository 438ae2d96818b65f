// Skeleton texts: the JSON text of a skeleton and the text of its atlas, in the formats the
// skeletal-animation kit reads (src/platform/skeleton/README.md). Tests describe a skeleton with
// these records and read the texts back through the kit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datafile {

struct SkeletonBoneDef {
    std::string name;
    std::string parent; // empty for the root (the first bone)
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SkeletonSlotDef {
    std::string name;
    std::string bone;
    uint32_t color = 0xFFFFFFFF;  // RRGGBBAA
    std::optional<uint32_t> dark; // RRGGBB
    std::string attachment;       // setup attachment, empty for none
    std::string blend;            // normal, additive, multiply, screen; empty: normal
};

struct SkeletonAttachmentDef {
    std::string slot;
    std::string name;
    std::string type = "region"; // region, mesh, boundingbox, clipping, path, point
    std::string path;            // region and mesh: the atlas region, empty: the name
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    std::optional<float> width, height; // region: unset takes the region's original size
    std::optional<uint32_t> color;      // region and mesh, RRGGBBAA
    std::vector<float> vertices;        // mesh, boundingbox, clipping, path: x, y pairs
    std::vector<float> uvs;             // mesh
    std::vector<int32_t> triangles;     // mesh
    std::string end;                    // clipping: the end slot
    bool closed = false;                // path
};

struct SkeletonSkinDef {
    std::string name;
    std::vector<SkeletonAttachmentDef> attachments;
};

struct SkeletonEventDef {
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// One key: the fields its timeline reads (rotate: angle; translate and scale: x, y; color: color;
// attachment: name, unset for none).
struct SkeletonKeyDef {
    float time = 0;
    float angle = 0;
    float x = 0, y = 0;
    uint32_t color = 0xFFFFFFFF;
    std::optional<std::string> name;
    bool stepped = false;
};

struct SkeletonTimelineDef {
    std::string type;   // rotate, translate, scale (on a bone), color, attachment (on a slot)
    std::string target; // the bone or slot
    std::vector<SkeletonKeyDef> keys;
};

struct SkeletonEventKeyDef {
    float time = 0;
    std::string name;
    std::optional<int32_t> intValue;
    std::optional<float> floatValue;
    std::optional<std::string> stringValue;
};

struct SkeletonAnimationDef {
    std::string name;
    std::vector<SkeletonTimelineDef> timelines;
    std::vector<SkeletonEventKeyDef> events;
};

struct SkeletonDef {
    std::vector<SkeletonBoneDef> bones;
    std::vector<SkeletonSlotDef> slots;
    std::vector<SkeletonSkinDef> skins;
    std::vector<SkeletonEventDef> events;
    std::vector<SkeletonAnimationDef> animations;
};

std::string SkeletonJsonText(const SkeletonDef& skeleton);

struct AtlasRegionDef {
    std::string name;
    int32_t x = 0, y = 0, width = 0, height = 0; // width, height: the image as drawn
    bool rotate = false;                         // packed turned 90 degrees clockwise
    std::optional<std::array<int32_t, 4>> trim;  // left, top, original width, original height
};

struct AtlasPageDef {
    std::string name;
    int32_t width = 0, height = 0;
    bool pma = false;
    std::vector<AtlasRegionDef> regions;
};

std::string AtlasText(const std::vector<AtlasPageDef>& pages);

// A skeleton text as a data file stores it: each byte plus a running key that starts at the seed
// and becomes key x (key + 1) mod 256 after each byte. The runner restores it with the same seed
// (kSkeletonTextSeed, src/gfx/skeleton_sprite.h): both must change together.
std::vector<uint8_t> SkeletonStoredText(const std::string& text);

} // namespace datafile
