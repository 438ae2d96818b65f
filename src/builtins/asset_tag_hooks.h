// The asset-tag store the tag built-ins work on, which the host owns (it is built from the data
// file's TAGS chunk): the host fills the hooks at start-up (Runner_RegisterHooks); while they are
// empty no asset has tags and no tag exists.
//
// Texts are resolved in place: each array of texts passed in may be rewritten (the known tags put
// first, as interned texts).
#pragma once

#include <cstdint>
#include <vector>

struct AssetTagHooks {
    // -> true when at least one tag was appended (unknown non-empty texts become tags).
    bool (*addTags)(int32_t index, int32_t kind, const char** texts, int32_t n);
    // With all: every text is a tag the asset carries; without: any is. No texts: all's value.
    bool (*hasTags)(int32_t index, int32_t kind, const char** texts, int32_t n, bool all);
    // The asset's tags in list order -> their count; 0 when it has none.
    int32_t (*getTags)(int32_t index, int32_t kind, const char* const** tags);
    bool (*clearTags)(int32_t index, int32_t kind);
    bool (*removeTags)(int32_t index, int32_t kind, const char** texts, int32_t n);
    // The names of the assets carrying any of the tags -> false when no text is a known tag.
    bool (*getAssets)(const char** texts, int32_t n, std::vector<const char*>* names);
    // The ids (and kinds) of the assets of a kind (-1 every kind) carrying any of the tags -> false
    // when no text is a known tag.
    bool (*getAssetIds)(const char** texts, int32_t kind, int32_t n, std::vector<int32_t>* ids,
                        std::vector<int32_t>* kinds);
};
extern AssetTagHooks g_AssetTagHooks;
