// Sprites: the image assets instances, layers, fonts and particles draw.
//
// A sprite is an ordered list of frames sharing one size, origin and bounding box. A bitmap sprite
// (type 0) draws each frame from a texture-page entry (`frames`), or, when it has none, from the
// texture page made for the frame (`textureIds`); sprites built or changed at run time keep a CPU
// bitmap per frame (`bitmaps`) from which their textures and owned frame records are made. Types 1
// and 3 are vector sprites, type 2 a skeleton sprite.
//
// Invariants:
//   - `frames` and `textureIds`, when present, hold one entry per frame; `bitmaps`, when present,
//     one bitmap per frame, and `textureIds` the pages made from them;
//   - frame records belong to the data file (`ownsFrames` 0: never freed or written but by the
//     quad drawers' fix of a zero target size) or to the sprite (`ownsFrames` 1: allocated, known
//     to the texture-value resolver while they live, freed by Clear);
//   - pages in `textureIds` were made by the sprite and are freed by it; data-file pages never are.
//
// Vector sprites keep their shapes in swfItems / swfTimeline (type 1) or shapes / frameShapes
// (type 3), vector_sprite.h.
//
// Skeleton sprites (type 2) draw through their skeleton data (skeleton_sprite.h: DrawForSprite).
// LEAST(sequence): a sprite's sequence is not built from its block (its offset is kept) and is
// never set by the loader.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TPageEntry;
class BRObjectBase;
class CBitmap32;
class CNineSliceData;
class Sprite_GCProxy;
class CSkeletonSprite;
class CSkeletonInstance;
class CSequence;
class TBitmap;
class FileView;
struct SWFItem;
struct SWFTimeline;
struct VectorShape;
class IBitmapLoader;
struct ImageLoadRequest;

enum SpriteCollisionKind : int32_t {
    SPRITE_COLLISION_BOX = 0,      // bounding box only
    SPRITE_COLLISION_PRECISE = 1,  // per-pixel masks
    SPRITE_COLLISION_ROTATED = 2,  // rotated bounding box
    SPRITE_COLLISION_SKELETON = 3, // skeleton bounds
};

enum SpriteType : int32_t {
    SPRITE_TYPE_BITMAP = 0,
    SPRITE_TYPE_SWF = 1,
    SPRITE_TYPE_SKELETON = 2,
    SPRITE_TYPE_SVG = 3,
};

enum SpriteSpeedType : int32_t {
    SPRITE_SPEED_PER_SECOND = 0, // playback speed in frames per second
    SPRITE_SPEED_PER_FRAME = 1,  // playback speed in frames per game frame
};

enum SpriteBBoxMode : int32_t {
    SPRITE_BBOX_AUTOMATIC = 0, // the smallest box of visible pixels over all frames
    SPRITE_BBOX_FULL = 1,      // the whole frame
    SPRITE_BBOX_MANUAL = 2,    // as set by script
};

// The frame count a skeleton sprite reports.
inline constexpr int32_t kSkeletonFrameCount = 2147483647;

// Room-space box (left, top, right, bottom), or a rectangle given the same way.
struct SpriteBox {
    float left, top, right, bottom;
};

// A corner of a cell or tile quad; quads list top-left, top-right, bottom-right, bottom-left.
struct SpritePoint {
    float x, y;
};

// A collision mask: one bit per pixel of the bounding box, rows of ((int)(right - left + 1) + 7)
// >> 3 bytes from the top, the most significant bit the leftmost pixel.
struct SpriteMask {
    int32_t size;  // bytes
    uint8_t* bits; // owned by the sprite (masksBuilt)
};

// A frame position wrapped into [0, count) in single precision (unchanged for count <= 0 or a
// position already inside).
float WrapFrame(float position, int32_t count);

// What drawing an instance with its own sprite reads of the instance (instances live above this
// layer; the drawing layer fills it in).
struct SpriteInstanceView {
    float imageIndex; // as CInstance::GetImageIndex gives it
    float x, y;
    float xScale, yScale;
    float angle; // degrees
    int32_t blend;
    float alpha;
    // The instance drawn: published as the current skeleton instance while a skeleton sprite
    // draws, so its own skeleton is posed and drawn (null: the sprite's default pose).
    BRObjectBase* instance = nullptr;
};

class CSprite {
public:
    CSprite();
    // Runs Clear.
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // ---- Fields ----

    std::vector<CBitmap32*> bitmaps;     // CPU copy of each frame (owned), sprites built at run time
    std::vector<int32_t> textureIds;     // the page made from each bitmap; -1 none
    std::vector<TPageEntry*> frames;     // one texture-page entry per frame (null: none), see ownsFrames
    CSkeletonSprite* skeleton = nullptr; // owned: the skeleton data of a type-2 sprite
    const uint8_t* fileMasks = nullptr;  // mask bits of the data-file record, used in place
    const char* name = nullptr;          // owned by the sprite table
    CSequence* sequence = nullptr;       // frame timing, speed and messages carried by the sprite
    uint32_t sequenceOffset = 0;         // file offset of the sequence block (0: none)
    CNineSliceData* nineSlice = nullptr; // owned while the collector is off, else kept by gcProxy
    Sprite_GCProxy* gcProxy = nullptr;   // marks nineSlice while the collector is on
    int32_t bboxMode = SPRITE_BBOX_AUTOMATIC;
    float bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0; // frame pixels, inclusive
    int32_t frameCount = 0;
    int32_t width = 1, height = 1;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t cullRadius = 0;    // the largest distance from the origin to a frame corner, rounded up
    int32_t textureFormat = 0; // of frames made from raw pixel data
    int32_t ownedFrameCount = 0;
    int32_t index = 0; // in the sprite table
    int32_t fileMaskCount = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = SPRITE_SPEED_PER_SECOND;
    int32_t type = SPRITE_TYPE_BITMAP;
    uint8_t fromDataFile = 0; // such sprites cannot be merged into
    int32_t collisionKind = SPRITE_COLLISION_PRECISE;
    uint8_t masksBuilt = 0;
    uint8_t transparent = 1; // the frames carry transparency
    uint8_t smooth = 0;      // smooth the edges of removed backgrounds
    uint8_t preload = 1;     // make frame textures resident as soon as they are made
    uint8_t masksPerFrame = 1;
    uint8_t ownsFrames = 0;
    // Masks made at run time (masksBuilt: the sprite frees them); the data file's are fileMasks.
    std::vector<SpriteMask> masks;
    int32_t maskCount = 0;
    // Vector data (vector_sprite.h), owned: type 1 the dictionary and frame list, type 3 the shapes
    // and one shape index per frame (frameCount of them).
    SWFItem* swfItems = nullptr;
    int32_t swfItemCount = 0;
    SWFTimeline* swfTimeline = nullptr;
    VectorShape* shapes = nullptr;
    int32_t shapeCount = 0;
    int32_t* frameShapes = nullptr;

    // ---- Building (sprite.cpp) ----

    // Frees everything the sprite owns and makes it an empty 1 x 1 bitmap sprite; the playback
    // speed and type, masks-per-frame, data-file flag and masks and the cull radius stay.
    void Clear();
    // A copy of a bitmap sprite (others: nothing): size, box, flags, origin, frames (shared from a
    // data-file sprite, else copied with new pages), nine-slice settings.
    void Assign(const CSprite& source);
    // Appends a frame made from an image (the sprite takes the image's size when it has no frames
    // yet; the frame is resized to the sprite's size).
    void AddFrameFromImage(const TBitmap& image, bool removeBackground, bool smooth, bool directCopy);
    // Appends every frame of the source -> false when this sprite came from the data file
    // ("sprite_merge() requires ..." is reported).
    bool Merge(const CSprite& source);
    // Rebuilds the sprite as one frame of the image; the name and index stay.
    void LoadFromBitmap(const TBitmap& image, int32_t collisionKind, bool transparent, bool smooth,
                        bool preload, int32_t xOrigin, int32_t yOrigin, bool directCopy);
    // Attaches a nine-slice struct (null detaches): with the collector off the struct held before
    // is deleted; with it on the sprite's proxy keeps the new one alive (made on first use) or, for
    // null, leaves the global object container and is collected with the old struct.
    void SetNineSlice(CNineSliceData* data);
    // Appends a frame drawn from a copy of the record that the sprite owns (known to the
    // texture-value resolver while it lives, freed by Clear).
    void AddOwnedFrame(const TPageEntry& record);

    // ---- Frames, textures and boxes (sprite_frames.cpp) ----

    // Frees the pages made for the frames (entries become -1).
    void FreeTextures();
    // One page per frame from the bitmaps (as texture data of textureFormat with explicit, DDS data
    // with dds), prefetched with preload; nothing for a sprite whose frame records it does not own.
    void RebuildTextures(bool explicitFormat, bool dds);
    // One owned frame record per bitmap, on the frame's page; nothing for data-file frame records.
    void RebuildFrameRecords();
    // Bitmaps of every frame read back from the textures -> false at the first frame that gives
    // none (bitmapCount counting those made); false for sprites of other types.
    bool GenerateBitmaps();
    // The frame's texture-page entry (as an address), else its page id, wrapped into the frames;
    // -1 for vector sprites and sprites without frames.
    intptr_t GetTexture(int32_t frame) const;
    void ComputeCullRadius();
    // The box from the frames by bboxMode (the cull radius first).
    void ComputeBoundingBox();

    // ---- Skeleton bounds (sprite_skeleton_bounds.cpp) ----
    //
    // The box of the skeleton's region and mesh attachments in world space, each edge truncated to
    // an integer; when no attachment shows, the first skin of the data that shows one, its
    // attachments set for the slots' setup names (the skin is left set). False, outputs unchanged,
    // when none does.
    static bool GetSkeletonBounds(CSkeletonInstance* instance, float* left, float* top, float* right,
                                  float* bottom);
    // Width and height of those bounds, rounded.
    static bool GetSkeletonSize(CSkeletonInstance* instance, int32_t* width, int32_t* height);
    // A skeleton sprite from a file takes the size of a fresh skeleton of its data, the full-image
    // box mode and box collisions, and its box.
    void MeasureSkeleton();
    // The bounds of a fresh skeleton of the sprite's data in its setup pose (top and bottom
    // negated when the kit's y axis points up) -> false without skeleton data or attachments.
    bool GetSetupPoseBounds(float* left, float* top, float* right, float* bottom) const;

    // ---- Images and files (sprite_files.cpp) ----
    //
    // Every loader rebuilds bitmaps, textures, frame records, box and masks in that order, and
    // answers false with the sprite left as far as it got: an unknown signature, a missing file, a
    // malformed "data:" address, a damaged or truncated image, a size that cannot be held.

    // A new 32-bit bitmap (the caller's) of the frame's pixels, bytes as the texture holds them;
    // null without bitmaps or for a frame outside the frames.
    TBitmap* GetFrameImage(int32_t frame) const;
    // The frame's occupied rectangle in frame pixels (zeros for a frame outside the frames).
    SpriteBox GetFrameBounds(int32_t frame) const;
    // A ".json" path as a skeleton first; a "data:" address decoded from its first ','; else the
    // save area's file, then the program's.
    bool LoadFromFile(const char* path, int32_t frames, int32_t collisionKind, bool removeBackground,
                      bool smooth, int32_t xOrigin, int32_t yOrigin, bool directCopy);
    // GIF, PNG, JPEG, ASTC or DDS by the leading bytes.
    bool LoadFromImageData(const uint8_t* bytes, size_t size, int32_t frames, int32_t collisionKind,
                           bool removeBackground, bool smooth, int32_t xOrigin, int32_t yOrigin,
                           bool directCopy);
    // One compressed frame (DXT5, BC7 or the custom format) kept compressed.
    bool LoadFromDDS(const uint8_t* bytes, size_t size, int32_t collisionKind, int32_t xOrigin,
                     int32_t yOrigin);
    // A strip of 32-bit pixels -> false only when the image cannot be held.
    bool LoadFromPixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t frames,
                        int32_t collisionKind, bool removeBackground, bool smooth, int32_t xOrigin,
                        int32_t yOrigin, bool directCopy);
    // Clears the sprite and cuts the loader's first image into frames of width / frames columns.
    void LoadStrip(const IBitmapLoader& loader, bool removeBackground, bool smooth, int32_t frames,
                   bool directCopy);
    // Queues an image request for this sprite (read from the program's files with fromBundle, else
    // from the save area) -> false only for a name that cannot be resolved.
    bool LoadAsync(const char* path, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch,
                   bool fromBundle);
    // Builds the sprite from a finished request (main thread): one page, the request's frame
    // records and box; the instances using the sprite recompute their boxes.
    bool FinishAsyncLoad(ImageLoadRequest& request);
    // sprite_set_alpha_from_sprite: each alpha becomes min(alpha, mean colour of the source frame);
    // both sprites must own their frames (else the refusal is reported).
    void SetAlphaFromSprite(CSprite& source);

    // ---- Collision masks (sprite_masks.cpp) ----

    // The default precise masks of a run-time bitmap sprite (alpha above 0), one per frame.
    void BuildPreciseMasks();
    // sprite_collision_mask for bitmap sprites: the box by mode (rect in manual mode), then masks
    // of the kind (0 precise, 1 none, 2 ellipse, 3 diamond), separate or each ORed with frame 0's;
    // tolerance already in the alpha byte.
    void CollisionMask(bool separateMasks, int32_t bboxMode, const SpriteBox& rect, int32_t kind,
                       uint32_t tolerance);
    // The bits of the frame's mask (wrapped), run-time masks first, else the data file's -> null
    // without masks (solid).
    const uint8_t* GetMask(int32_t frame) const;
    bool HasMasks() const;
    // Whether frames read different masks (an instance's box may then change with its frame).
    bool MasksDifferByFrame() const;
    int32_t MaskRowBytes() const;
    // Fills the target from the frame bitmap by kind (0 precise above the tolerance, 2 ellipse,
    // 3 diamond, others clear), then ORs in the previous mask when given.
    void BuildFrameMask(const SpriteMask* previous, SpriteMask* target, const CBitmap32* bitmap, int32_t kind,
                        uint32_t tolerance) const;
    // Run-time masks from run-length streams (bit 7 the value, bits 0-6 the run length less 1);
    // each stream stops at its length. Only for precise sprites.
    void DecodeMasks(const uint8_t* const* streams, const int32_t* lengths, int32_t count);
    void FreeMasks();
    // sprite_set_bbox: manual mode only; masks rebuilt when the box changed.
    void SetBoundingBox(float left, float top, float right, float bottom);
    // sprite_set_bbox_mode: 0 to 2, and only a new mode; the box is recomputed.
    void SetBoundingBoxMode(int32_t mode);
    // The mask box relative to the instance for a scale (nine-slice edges mapped into the slices),
    // right and bottom less 1 under the collision compatibility option.
    SpriteBox GetScaledBoundingBox(float xScale, float yScale, bool compatibility) const;
    // Whether the frame point lies on a set bit of the mask (null: solid); nine-slice points are
    // mapped back to frame pixels first (hidden and blank-repeat regions are never solid).
    bool PointInMask(float x, float y, const uint8_t* bits, float xScale, float yScale,
                     bool floorPoint) const;

    // ---- Drawing (sprite_draw.cpp); angles in degrees, colours 24-bit, alpha 0..1 ----

    void Draw(float subimage, float x, float y, float xScale, float yScale, float angle, int32_t colour,
              float alpha) const;
    void DrawInstance(const SpriteInstanceView& instance) const;
    void DrawSimple(float subimage, float x, float y) const;
    void DrawSimpleInstance(const SpriteInstanceView& instance) const;
    void DrawGeneral(float subimage, float left, float top, float width, float height, float x, float y,
                     float xScale, float yScale, float angle, int32_t colour1, int32_t colour2,
                     int32_t colour3, int32_t colour4, float alpha) const;
    void DrawPart(float subimage, float left, float top, float width, float height, float x, float y,
                  float xScale, float yScale, int32_t colour, float alpha) const;
    void DrawPos(float subimage, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                 float y4, float alpha) const;
    void DrawStretched(float subimage, float x, float y, float width, float height, int32_t colour,
                       float alpha) const;
    void DrawTiled(float subimage, float x, float y, float xScale, float yScale, bool tileHorizontal,
                   bool tileVertical, float regionLeft, float regionTop, float regionWidth,
                   float regionHeight, int32_t colour, float alpha) const;

    // ---- Vector sprites (vector_sprite_load.cpp, vector_sprite_draw.cpp) ----

    // Reads an SWF record of `size` bytes -> false for null data or a record that does not fit its
    // bytes (the reason in *error when given; the sprite then holds no vector data).
    bool LoadSWF(const uint8_t* data, size_t size, int32_t xOrigin, int32_t yOrigin,
                 const char** error = nullptr);
    // Reads a vector-shape record of the given format version, the same way.
    bool LoadVectorShapes(const uint8_t* data, size_t size, int32_t xOrigin, int32_t yOrigin, int32_t version,
                          const char** error = nullptr);
    // An SWF file from the save area or else the bundle -> true (type 1) when its record loaded.
    bool LoadSWFFile(const char* path, int32_t xOrigin, int32_t yOrigin);
    // One frame (wrapped into the frames) with origin, scale, angle in degrees, colour and alpha.
    void DrawSWF(int32_t frame, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                 float angle, int32_t colour, float alpha) const;
    void DrawSVG(int32_t frame, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                 float angle, int32_t colour, float alpha) const;
    // Copies of the frame over the region along the tiled axes.
    void DrawSWFTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileHorizontal,
                      bool tileVertical, float regionLeft, float regionTop, float regionWidth,
                      float regionHeight, int32_t colour, float alpha) const;
    void DrawSVGTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileHorizontal,
                      bool tileVertical, float regionLeft, float regionTop, float regionWidth,
                      float regionHeight, int32_t colour, float alpha) const;

    // ---- The data file (sprite_load.cpp) ----

    // Fills the sprite from its SPRT entry at the file offset; every offset and count is bounded by
    // the file -> false with the reason in *error for a damaged entry.
    bool LoadFromChunk(const FileView& file, uint64_t entry, const char** error);

    // ---- Collision (sprite_collision.cpp) ----

    // The frame's mask at a sprite-local point, nine-slice regions mapped at the instance's scale.
    bool PointInMask(int32_t frame, float lx, float ly, float xscale, float yscale, bool floor) const;

    // Precise tests of an instance showing this sprite (frame, box, position, scales, angle in
    // degrees) against a point, a rectangle, an ellipse, a line and another sprite. The Compat forms
    // are the whole-pixel variants used with integer collision boxes.
    bool PreciseCollisionPoint(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                               float px, float py) const;
    bool PreciseCollisionPointCompat(int32_t frame, int32_t x, int32_t y, float xscale, float yscale,
                                     float angle, int32_t px, int32_t py) const;
    bool PreciseCollisionRectangle(int32_t frame, const SpriteBox& box, float x, float y, float xscale,
                                   float yscale, float angle, const SpriteBox& rect) const;
    bool PreciseCollisionRectangleCompat(int32_t frame, const SpriteBox& box, int32_t x, int32_t y,
                                         float xscale, float yscale, float angle,
                                         const SpriteBox& rect) const;
    bool PreciseCollisionEllipse(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xscale,
                                 float yscale, float angle, const SpriteBox& ellipse) const;
    bool PreciseCollisionLine(int32_t frame, const SpriteBox& box, float x, float y, float xscale,
                              float yscale, float angle, float x1, float y1, float x2, float y2) const;
    bool PreciseCollisionLineCompat(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xscale,
                                    float yscale, float angle, int32_t x1, int32_t y1, int32_t x2,
                                    int32_t y2) const;
    bool PreciseCollision(int32_t frame1, const SpriteBox& box1, float x1, float y1, float xscale1,
                          float yscale1, float angle1, const CSprite* sprite2, int32_t frame2,
                          const SpriteBox& box2, float x2, float y2, float xscale2, float yscale2,
                          float angle2) const;
    bool PreciseCollisionCompat(int32_t frame1, const SpriteBox& box1, float x1, float y1, float xscale1,
                                float yscale1, float angle1, const CSprite* sprite2, int32_t frame2,
                                const SpriteBox& box2, float x2, float y2, float xscale2, float yscale2,
                                float angle2) const;

    // The instance (this sprite's frame, box, position, scales, angle) against a tile: the tile's room
    // and source quads (top-left, top-right, bottom-right, bottom-left; the source already turned by
    // the tile's mirror, flip and rotation), the tileset's mask bits (null: solid) and sprite.
    bool PreciseCollisionTile(int32_t frame, const SpriteBox& box, float x, float y, float xscale,
                              float yscale, float angle, const struct SpritePoint room[4],
                              const struct SpritePoint source[4], const uint8_t* tileBits,
                              const CSprite* tileset) const;

    // Gives a copy that shares the data file's frame records pages of its own, made from bitmaps
    // read back from those pages -> false when they cannot be read (the copy keeps sharing).
    bool RegenerateOwnPages();

private:
    // A new owned frame record (known to the texture-value resolver while it lives).
    TPageEntry* NewFrameRecord(const TPageEntry& from);
    // Copies of the source's own pages and owned records of its frames, their target rectangles
    // scaled by (sx, sy), appended to this sprite's; the data file's pages stay shared.
    void AppendFramesOnOwnPages(const CSprite& source, float sx, float sy);
    // Frees the owned frame records, and empties `frames` unless it also holds records it does
    // not own.
    void FreeOwnedFrames();
    // Whether `frames` holds a record the sprite did not make (one of the data file's).
    bool HasSharedFrames() const;
    void FreeBitmaps();
    // Merge from a sprite other than this one.
    bool MergeFrom(const CSprite& source);

    std::vector<TPageEntry*> ownedFrames_; // the records in `frames` this sprite allocated
};

// ---- Cell tests (sprite_collision.cpp), for tilemap collisions ----

// Whether the ellipse inscribed in (x1, y1)-(x2, y2) reaches an integer sample of the cell.
bool Sprite_EllipseInCell(const SpritePoint cell[4], float x1, float y1, float x2, float y2);
// Whether the segment (x1 <= x2) crosses the cell at an integer column (or row, for steep ones).
bool Sprite_SegmentInCell(const SpritePoint cell[4], float x1, float y1, float x2, float y2);

// A rectangle, an ellipse (its bounding rectangle) and a line (x1 <= x2) against a tile's pixels in
// the tileset, through the tile's room and source quads.
bool TileMask_CollideRectangle(const CSprite* tileset, const uint8_t* tileBits, const SpritePoint room[4],
                               const SpritePoint source[4], float x1, float y1, float x2, float y2);
bool TileMask_CollideEllipse(const CSprite* tileset, const uint8_t* tileBits, const SpritePoint room[4],
                             const SpritePoint source[4], float x1, float y1, float x2, float y2);
bool TileMask_CollideLine(const CSprite* tileset, const uint8_t* tileBits, const SpritePoint room[4],
                          const SpritePoint source[4], float x1, float y1, float x2, float y2);

// ---- The sprite table (sprite_table.cpp) ----
//
// Indices are stable: every added sprite takes a new slot and deleted slots stay empty.

// Appends a new empty sprite named `name`, or "__newsprite" and its index -> the index.
int32_t Sprite_AddNew(const char* name);
// The sprite of an index, or null (out of range or empty).
CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
// The name, or "<undefined>" for an empty or missing slot.
const char* Sprite_GetName(int32_t index);
// The index of the first sprite with the name, or -1.
int32_t Sprite_FindByName(const char* name);
// Sprites in the table (debug_event "ResourceCounts").
int32_t Sprite_CountLive();
// Appends the index of every non-empty slot (asset_get_ids).
void Sprite_CollectIds(std::vector<int32_t>& ids);
// Sprites the data file listed, and each as it was loaded (null: none, or deleted since), so a
// run-time texture group can give back a data-file sprite it replaced.
int32_t Sprite_DataFileCount();
CSprite* Sprite_GetDataFileSprite(int32_t index);
// Puts a sprite in a slot (the slot's old sprite, when another, is destroyed; null empties it) under
// `name`, or the slot's name, or "__newsprite" and the index, and sets the sprite's index and name.
void Sprite_SetSlot(int32_t index, CSprite* sprite, const char* name);
// Below the data file's count: the data file's sprite as loaded back in the slot (a run-time sprite
// there destroyed; the slot emptied when the data file's sprite was deleted since). Nothing at or
// above it.
void Sprite_RestoreLoaded(int32_t index);
// Drops the last slot again (a run-time add that failed); data-file slots stay.
void Sprite_DropLast(int32_t index);
// Empties the table and its name index (before the SPRT chunk loads).
void Sprite_Clear();

// ---- Sprites added at run time (sprite_add.cpp) ----
//
// Web addresses ("http://", "https://") are downloaded: the index is answered at once and the
// sprite filled when Image Loaded (60) goes out with {"filename", "id", "http_status", "status"}.

// A new slot loaded from a file (the save area's, then the program's), a data URI or an address ->
// its index, or -1 (no source, not found, not decoded; the slot is dropped again).
int32_t Sprite_AddFromFile(const char* source, int32_t frames, int32_t collisionKind, bool removeBackground,
                           bool smooth, int32_t xOrigin, int32_t yOrigin);
// Reloads a slot -> the load's result; false for an index out of range, a missing source, and
// until the event for an address.
bool Sprite_Replace(int32_t index, const char* source, int32_t frames, int32_t collisionKind,
                    bool removeBackground, bool smooth, int32_t xOrigin, int32_t yOrigin);
// A copy in a new slot with pages of its own -> its index, or -1 without a source sprite.
int32_t Sprite_Duplicate(int32_t index);
// Copies the source sprite into the destination slot -> false when either index is bad.
bool Sprite_Assign(int32_t destination, int32_t source);
// Start-up: pages and frame records for every sprite built from bitmaps.
void Sprite_InitTextures();
// Destroys the sprite and empties its slot -> false when the slot holds none.
bool Sprite_Delete(int32_t index);
// Deletes every sprite and empties the table (before the SPRT chunk loads, and at game end).
void Sprite_FreeAll();
// The slots of the table, freed ones included: the bound of sprite indices.
int32_t Sprite_Count();
// The frames an animation of the sprite wraps at: 0 for no sprite; for a skeleton sprite the frame
// count of its default animation (1 without skeleton data), asked of a temporary skeleton instance;
// otherwise the sprite's frame count.
int32_t Sprite_GetFrameCount(int32_t index);

// The SPRT chunk: one sprite per non-zero entry offset, in table order after the table is emptied ->
// false (DataFile_Error naming the sprite) for a damaged chunk or entry.
struct DataChunk;
bool Sprite_LoadChunk(const DataChunk& chunk);
