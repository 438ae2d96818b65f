// The asset tags: named tags and, per asset, the tags attached to it. Built from the data file's
// TAGS chunk, changed at run time by the asset-tag built-ins (builtins/asset_tag_functions.h,
// reached through g_AssetTagHooks, which Tags_RegisterHooks fills). Main thread only.
//
// TAGS chunk data (offsets from the chunk data; text and record offsets from the start of the file):
//   0 u32 version (1)   4 u32 T   8 + 4t offset of the text of tag t
//   8 + 4T u32 A        12 + 4T + 4a offset of the record of asset a
// Asset record: u32 asset key (kind << 24 | index & 0xFFFFFF); u32 k; k x offset of a tag text.
//
// The store: a Robin Hood map from a tag's text to its interned text (MurmurHash3, seed 0, 31
// bits), and one from an asset key to the asset's tag list (key x 0x9E3779B1 + 1, 31 bits); both
// start with 8 buckets and double past 0.6 of them (0.4 once a probe ran longer than 16). A tag
// is its interned text pointer everywhere else, and tags compare by pointer. Loaded tags are the
// file's texts; tags added at run time are copies.
#pragma once

#include <cstdint>
#include <vector>

struct DataChunk;

// An asset's tags: items[0 .. count) interned texts, storage for capacity.
struct AssetTagList {
    const char** items;
    int32_t capacity;
    int32_t count;
};

uint32_t Tags_AssetKey(int32_t index, int32_t kind);

// The TAGS loader: a new store from the chunk -> false for another version ("unknown
// TAGS_VERSION:%d expected:%d\n" on the error console; the store stays empty) or a damaged chunk
// (DataFile_Error).
bool Tags_LoadChunk(const DataChunk& chunk);
// Frees the store (a new data file, shut-down); an empty store remains.
void Tags_Free();
// Fills g_AssetTagHooks.
void Tags_RegisterHooks();

// Replaces, in place and in order, each text by its interned tag; unknown texts are interned when
// add is set and they are not empty, else dropped -> the number kept at the front.
int32_t Tags_Resolve(const char** texts, int32_t n, bool add);
int32_t Tags_Count();

bool Asset_AddTags(int32_t index, int32_t kind, const char** texts, int32_t n);
bool Asset_HasTags(int32_t index, int32_t kind, const char** texts, int32_t n, bool all);
// The asset's list, or null.
const AssetTagList* Asset_GetTags(int32_t index, int32_t kind);
bool Asset_ClearTags(int32_t index, int32_t kind);
bool Asset_RemoveTags(int32_t index, int32_t kind, const char** texts, int32_t n);
// In the asset map's slot order (callers must not rely on it); false when no text is a known tag.
// Names: each matching asset whose name exists, once. Ids: each matching asset of the kind (-1:
// every kind) once, with its kind in kinds when given; a script's id is the asset search's for
// its name.
bool Tag_GetAssets(const char** texts, int32_t n, std::vector<const char*>* names);
bool Tag_GetAssetIds(const char** texts, int32_t kind, int32_t n, std::vector<int32_t>* ids,
                     std::vector<int32_t>* kinds = nullptr);
