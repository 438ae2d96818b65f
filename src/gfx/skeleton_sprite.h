// Skeleton sprite data: what a skeleton sprite shares among all its instances, the skeleton data
// read from a JSON text, the atlas read from an atlas text and the textures of the atlas pages
// (the skeletal-animation kit of platform/skeleton/ reads both texts).
//
// A skeleton sprite is made from its SPRT entry (the texts stored scrambled, the atlas pages
// taken from the preset page table the entry loaders fill) or from a ".json" file beside its
// ".atlas" file (the pages read as image files from the atlas's folder). It is valid when the
// JSON reader, the skeleton data and the atlas all exist.
//
// Atlas pages carry a SkeletonPageObject as their renderer object: the page's texture is its
// texture-page entry's page when it has one, else the page of its texture id. The kit's page hooks
// (SkeletonSprite_Init, at start-up) make and dispose these records; pages are freed only while a
// CSkeletonSprite is being destroyed, so a run-time attachment's private atlas never frees a page
// of the sprite's.
//
// A file load through an image request reads the two texts into the request (the save area's now,
// the program's on a job worker), parses them on a worker with the request as the atlas's
// renderer object (its pages are then only recorded), and makes the pages' textures on the main
// thread when the request is built (SkeletonLoad_MakePageTextures).
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TPageEntry;
class BRObjectBase;
class CSprite;
class CSkeletonInstance;

namespace skel {
class Atlas;
class Clipper;
class Skeleton;
class SkeletonBounds;
class SkeletonData;
class SkeletonJson;
} // namespace skel

// The renderer's record of an atlas page's texture.
struct SkeletonPageObject {
    const TPageEntry* entry = nullptr; // the page's texture-page entry, or null
    int32_t textureId = -1;            // the texture page used without an entry
    bool notOwned = false;             // a run-time attachment's private page: never freed here
};

class CSkeletonSprite {
public:
    CSkeletonSprite();
    // Disposes the skeleton data, the JSON reader and the clipper, then the atlas, freeing the
    // texture pages its pages own.
    ~CSkeletonSprite();
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    bool IsValid() const;
    int32_t GetAtlasPageCount() const;
    // The texture page of atlas page n (page 0 for n <= 0 or past the last page); -1 without atlas,
    // page or renderer object.
    int32_t GetAtlasPageTextureId(int32_t n) const;
    bool IsPremultiplied() const { return premultiplied; }

    // The names of the data's animations, bones, skins or slots, in data order, appended to the
    // data-structure list (nothing for a list that does not exist or without data).
    void ListAnimations(int32_t list) const;
    void ListBones(int32_t list) const;
    void ListSkins(int32_t list) const;
    void ListSlots(int32_t list) const;
    // One new map per slot {"name", "bone", "attachment" (its setup attachment or "(none)")}
    // appended to the list.
    void ListSlotData(int32_t list) const;
    // The attachment names any skin has for the slot, sorted, without duplicates (none for a slot
    // that does not exist).
    std::vector<std::string> GetSlotAttachmentNames(const char* slotName) const;

    // --- drawing (skeleton_draw.cpp). Every entry but DrawSkeleton poses first; all of them put the
    // kit in y-down mode (room coordinates). Colours are 24-bit blend colours, angles degrees.

    // A posed skeleton into the vertex batch: one triangle list of format 24 per visible
    // attachment in draw order, turned by the angle about (x, y), with the slots' blend modes
    // (draw_enable_skeleton_blendmodes) or the premultiplied-page override
    // (draw_enable_skeleton_blend_override), the tint-black uniform of a user shader that has
    // `tx_SpineTintBlackColour`, and clipping attachments.
    void DrawSkeleton(skel::Skeleton* skeleton, float x, float y, int32_t colour, float alpha, float angle);
    // The skeleton branch of CSprite's draws: the current skeleton instance's own skeleton when it
    // has one (posed with it, so its Animation Update event runs; then its bounds when it draws
    // its collision), else DrawAnimation with no names and no instance.
    void DrawForSprite(float frame, float x, float y, float xscale, float yscale, float angle, int32_t colour,
                       float alpha, const CSprite* sprite);
    // draw_skeleton: the instance's skeleton (when it has one) or a temporary, the animation (null:
    // the first) and skin (null: the default) set when they differ, posed and drawn.
    void DrawAnimation(const char* animation, const char* skin, float frame, float x, float y, float xscale,
                       float yscale, float angle, int32_t colour, float alpha, BRObjectBase* instance,
                       const CSprite* sprite);
    // draw_skeleton_time: posed at frame floor(time x fps + 0.5) of the game's fps, on the
    // instance's own skeleton when one is given and has one (its animation and skin set when they
    // differ, as draw_skeleton does), else on a temporary.
    void DrawAtTime(const char* animation, const char* skin, float time, float x, float y, float xscale,
                    float yscale, float angle, int32_t colour, float alpha, BRObjectBase* instance = nullptr);
    // draw_skeleton_instance: a copy of the source with the animation and skin set, its slots
    // showing the source's run-time attachments, posed and drawn.
    void DrawInstanceCopy(CSkeletonInstance* source, const char* animation, const char* skin, float frame,
                          float x, float y, float xscale, float yscale, float angle, int32_t colour,
                          float alpha);
    // draw_skeleton_collision: a temporary's rotated bounds posed for the frame, drawn at (x, y).
    void DrawCollision(const char* animation, float frame, float x, float y, float xscale, float yscale,
                       float angle, const CSprite* sprite);
    // skeleton_find_slot: clears the list, then adds the names of the slots whose attachment holds
    // the point (relative to the skeleton's origin), topmost first.
    void FindSlotsAtPoint(BRObjectBase* instance, const char* animation, const char* skin, float frame,
                          float xscale, float yscale, float angle, float px, float py, int32_t list);

    std::unique_ptr<skel::SkeletonJson> reader;
    std::unique_ptr<skel::SkeletonData> data;
    std::unique_ptr<skel::Atlas> atlas;
    std::unique_ptr<skel::Clipper> clipper; // made on first use by drawing
    bool premultiplied = false;
    std::string error; // why the last load failed ("" after a success)
};

// Lines of a skeleton's bounds offset by (x, y): the box (top-left to bottom-left, bottom-right,
// top-right and back) and every polygon closed.
void SkeletonBounds_Draw(const skel::SkeletonBounds& bounds, float x, float y);
// One line in the draw colour: the drawing built-ins' line, or with a user shader a 2-vertex line
// list of format 24 on the white texture.
void SkeletonBounds_DrawLine(float x1, float y1, float x2, float y2);

// What skeleton drawing needs from the layers above: an instance's skeleton (the world) and the
// drawing built-ins' line and colour (the drawing layer). Empty: instances have no skeleton,
// lines are drawn only as format-24 lists in opaque white.
struct SkeletonDrawHooks {
    CSkeletonInstance* (*skeletonOf)(BRObjectBase* instance) = nullptr;
    void (*drawLine)(float x1, float y1, float x2, float y2) = nullptr;
    uint32_t (*drawColour)() = nullptr; // packed, alpha in the top byte
};
extern SkeletonDrawHooks g_SkeletonDrawHooks;

// The 8-bit seed of the stored texts' scramble. The data-file writer scrambles with the same value
// (tools/datafile/sprt.cpp): both must change together.
inline constexpr uint8_t kSkeletonTextSeed = 0x5B;

// Restores a stored text in place: each byte less a running key that starts at the seed and
// becomes key x (key + 1) mod 256 after each byte.
void SkeletonText_Restore(uint8_t* text, size_t length);

// Skeleton data kinds 0 and 1: one preset page of width x height (`extra` kept, read by nothing)
// on the texture-page entry `page` (may be null); restores both texts in place and reads them.
CSkeletonSprite* CSkeletonSprite_LoadFromEntry(uint8_t* json, uint8_t* atlas, uint32_t jsonLength,
                                               uint32_t atlasLength, uint32_t extra, uint32_t width,
                                               uint32_t height, const TPageEntry* page);
// Kinds 2 and 3: preset pages from the 12-byte records {width, height, extra} that follow the
// texts, page i on the sprite's frame entry i (no entry past the sprite's frames).
CSkeletonSprite* CSkeletonSprite_LoadFromEntryPages(uint8_t* json, uint8_t* atlas, uint32_t jsonLength,
                                                    uint32_t atlasLength, const uint8_t* records,
                                                    uint32_t pageCount, const CSprite& sprite);
// The skeleton of "<folder><base>.json" and "<folder><base>.atlas" read now (the save area first,
// then the read locations), with its console lines ("First region name: ...", "First page name:
// ...", "Default skin name: %s\n" or "Error: %s\n"). Never null: a sprite whose files are missing
// or broken gets an invalid skeleton.
CSkeletonSprite* CSkeletonSprite_LoadFromFile(const char* path);
// The same through the image request of the id (its folder, texts and pending reads set; a file
// found nowhere arrives without data): an empty skeleton the request keeps, filled by the parse
// job the request's next steps queue once both texts are in (state 2, or 13 with "Error: %s\n"
// for a missing or broken text, 12 without a skeleton). Main thread.
CSkeletonSprite* CSkeletonSprite_LoadFromFile(const char* path, int32_t requestId);
// Parses a ".json" request's texts (a job-manager job; `user` is the request id).
void SkeletonLoad_ParseJob(void* user);
// Texture pages from the images a request read for its skeleton's atlas pages (decoded pixels
// given to them at once when it prefetches), then the atlas forgets the request -> false when the
// request is gone or its atlas is no longer the request's.
bool SkeletonLoad_MakePageTextures(int32_t requestId);

// The kit's page hooks; called once at start-up (and again harmlessly).
void SkeletonSprite_Init();

// Invalid skeletons of data-file sprites: reported as they load, counted for start-up's report.
// "Spine Error Detected: <sprite> - <last error>" framed by lines of 77 '!' on the runner's
// console; the message becomes the last error.
void SkeletonSprite_ReportInvalid(const char* spriteName, const char* error);
int32_t SkeletonSprite_ErrorCount();
const char* SkeletonSprite_LastError();
// Forgets the count and text (a new game's load).
void SkeletonSprite_ResetErrors();
