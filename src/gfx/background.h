// Backgrounds and tilesets: the image assets of background elements and tilemaps, in one table
// filled from the BGND chunk and by texture groups that add or replace backgrounds at run time.
//
// BGND (offsets from the start of the data file): u32 count, then count u32 offsets of entries (0
// leaves the index empty). An entry:
//   0 name   4 transparent   8 smooth   12 preload   16 offset of its TPageEntry (0: none)
//   20 format version; from version 2 on: 24 tile width  28 tile height  32 horizontal separator
//   36 vertical separator  40 border x  44 border y  48 columns  52 frames per tile  56 tile count
//   60 default mask sprite  64 i64 frame length in microseconds  72 the frame table: tile count x
//   frames per tile u32 (for each tile and animation frame, the tile image shown; 0 for none).
//
// A data-file background draws from its TPAG entry and never owns a page. A background made at run
// time holds a bitmap, gets its own page from it (CreateTexture) and an entry of its own on that page
// (MakeEntry). The table keeps the data file's backgrounds aside, so that an index a run-time
// background replaced can get its data-file background back (Background_Restore).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CBitmap32;
struct DataChunk;
struct TPageEntry;

class CBackground {
public:
    CBackground();
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    int32_t width = 0, height = 0; // the image (the entry's bounding size, or the bitmap's)
    bool transparent = false, smooth = false, preload = false;
    int32_t texturePage = -1;              // its own page, made from the bitmap; -1 for none
    std::unique_ptr<CBitmap32> bitmap;     // the image of a background made at run time
    const TPageEntry* entry = nullptr;     // where the image lies: in the data file, or its own
    bool ownsEntry = false;                // the entry was made by MakeEntry (registered as known)
    int32_t tileWidth = 0, tileHeight = 0; // pixels
    int32_t tileSeparatorX = 0, tileSeparatorY = 0;
    int32_t tileBorderX = 0, tileBorderY = 0; // around each tile on the image
    int32_t tileColumns = 0;                  // tiles per row of the image
    int32_t tileCount = 0;
    int32_t maskSprite = -1;   // the default collision-mask sprite
    int32_t framesPerTile = 0; // animation frames of each tile
    int64_t frameTime = 0;     // the length of one animation frame in microseconds
    // tileCount x framesPerTile entries: for each tile and animation frame the tile image to show
    // (0 for none).
    std::vector<uint32_t> frames;

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    // The texture value of its image: the entry's address, or without one its page index.
    intptr_t GetTexture() const;
    // The part (left, top, width, height) of the image at (x, y), scaled, turned by `angle` degrees,
    // with four corner colours and an alpha -> false when there is no image to draw from.
    bool Draw(float left, float top, float width, float height, float x, float y, float xScale, float yScale,
              float angle, int32_t colour1, int32_t colour2, int32_t colour3, int32_t colour4,
              float alpha) const;
    // Unloads its own page and makes a new one from the bitmap (-1 without one); loads it at once
    // when preload is set.
    void CreateTexture();
    // An entry of its own over the whole bitmap on its own page; an entry it does not own (the data
    // file's) is kept.
    void MakeEntry();
    // Unloads its own page.
    void FreeTexture();
    // Back to the initial values: bitmap, own entry and own page freed.
    void Clear();
};

// The tileset of an index, or null when the index is out of range or empty.
CBackground* Background_Get(int32_t index);
bool Background_Exists(int32_t index);
// The name of an index, "<undefined>" for an empty slot or an index out of range.
const char* Background_GetName(int32_t index);
// The first non-empty slot whose name equals the text exactly, -1 when none.
int32_t Background_FindByName(const char* name);
int32_t Background_Count();
// The number of backgrounds the data file gave (its BGND count).
int32_t Background_GetOriginalCount();
// Appends an empty run-time background (named as given, or unnamed) -> its index.
int32_t Background_Add(const char* name = nullptr);
// Puts an empty run-time background into an index (growing the table up to it), replacing what the
// slot held: a run-time background is destroyed, a data-file one stays aside for Background_Restore
// -> the new background, null for a negative index.
CBackground* Background_Replace(int32_t index, const char* name);
// Below the data file's count: the data file's background (and name) back in the slot, a run-time
// background there destroyed. Nothing at or above it.
void Background_Restore(int32_t index);
// Empties the slot and frees its name (a run-time background is destroyed; a data-file one stays
// aside for Background_Restore) -> false when the slot holds none.
bool Background_Delete(int32_t index);
// Appends the index of every non-empty slot.
void Background_CollectIds(std::vector<int32_t>* ids);
// Before a data file loads: destroys every background and its name.
void Background_Clear();
// Game end: the same, releasing every background's own page first.
void Background_FreeAll();
// Start-up: every background's own page, then its own entry.
void Tileset_InitTextures();
// BGND: fills the table from the chunk -> false (DataFile_Error) when an entry, its name, its
// texture-page entry or its frame table lies outside the file, or a tile count is negative.
bool Background_LoadChunk(const DataChunk& chunk);
