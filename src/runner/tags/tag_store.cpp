#include "runner/tags/tag_store.h"

#include <cinttypes>
#include <cstring>

#include "base/console.h"
#include "base/data_file.h"
#include "base/memory_manager.h"
#include "base/murmur_hash.h"
#include "builtins/asset_lookup.h"
#include "builtins/asset_tag_hooks.h"
#include "runtime/asset_names.h"
#include "runtime/functions/function_registry.h"
#include "runtime/open_hash_map.h"
#include "runtime/scripts/script.h"

namespace {

constexpr uint32_t kTagsVersion = 1;

struct TextTraits {
    static int32_t Hash(const char* const& text) {
        return static_cast<int32_t>(MurmurHash3(text, static_cast<int32_t>(strlen(text)), 0));
    }
    static bool Equal(const char* const& a, const char* const& b) { return a == b || strcmp(a, b) == 0; }
};
struct KeyTraits {
    static int32_t Hash(const uint32_t& key) { return static_cast<int32_t>(key * 0x9E3779B1u + 1u); }
    static bool Equal(const uint32_t& a, const uint32_t& b) { return a == b; }
};

using TagMap = OpenHashMap<const char*, const char*, TextTraits>;
using AssetMap = OpenHashMap<uint32_t, AssetTagList*, KeyTraits>;

void FreeList(uint32_t*, AssetTagList** list) {
    MemMgr_Free((*list)->items);
    delete *list;
}

struct TagStore {
    TagMap tags{8};
    AssetMap assets{8, FreeList};
    std::vector<char*> copies; // texts interned at run time, freed with the store

    ~TagStore() {
        for (char* text : copies) MemMgr_Free(text);
    }
};

TagStore*& Store() {
    static TagStore* store = nullptr;
    if (!store) store = new TagStore();
    return store;
}

AssetTagList* NewList(int32_t capacity) {
    auto* list = new AssetTagList{nullptr, capacity, 0};
    if (capacity > 0)
        list->items =
            static_cast<const char**>(MemMgr_Alloc(sizeof(const char*) * static_cast<uint64_t>(capacity)));
    return list;
}

AssetTagList* FindList(int32_t index, int32_t kind) {
    AssetTagList** list = Store()->assets.Find(Tags_AssetKey(index, kind));
    return list ? *list : nullptr;
}

int32_t Find(const AssetTagList* list, const char* tag) {
    for (int32_t i = 0; i < list->count; ++i) {
        if (list->items[i] == tag) return i;
    }
    return -1;
}

bool HoldsAny(const AssetTagList* list, const char* const* tags, int32_t m) {
    for (int32_t i = 0; i < m; ++i) {
        if (Find(list, tags[i]) >= 0) return true;
    }
    return false;
}

// The interned text of a loaded tag (the file's text, or the earlier entry of equal text).
const char* InternLoaded(const char* text) {
    if (const char* const* known = Store()->tags.Find(text)) return *known;
    Store()->tags.Insert(text, text);
    return text;
}

// The offset of a text at a word of the file -> its text; false (reported) when the word or the
// text lies outside the file.
bool TextAt(const FileView& view, uint64_t word, const char* what, const char** text) {
    if (!view.Has(word, 4))
        return DataFile_Error("TAGS: the offset of %s at %" PRIu64 " lies outside the file", what, word);
    const uint32_t offset = view.U32(word);
    *text = view.Text(offset);
    if (!*text) return DataFile_Error("TAGS: %s at offset %u is not a text inside the file", what, offset);
    return true;
}

} // namespace

uint32_t Tags_AssetKey(int32_t index, int32_t kind) {
    return (static_cast<uint32_t>(kind) << 24) | (static_cast<uint32_t>(index) & 0xFFFFFF);
}

void Tags_Free() {
    delete Store();
    Store() = new TagStore();
}

bool Tags_LoadChunk(const DataChunk& chunk) {
    Tags_Free();
    const FileView& view = g_DataFile.view;
    const uint64_t base = chunk.offset;
    const uint64_t end = chunk.offset + chunk.size;
    if (chunk.size < 8) return DataFile_Error("TAGS at offset %" PRIu64 " is too short", chunk.header);
    const uint32_t version = view.U32(base);
    if (version != kTagsVersion) {
        g_pErrorConsole->Output("unknown TAGS_VERSION:%d expected:%d\n", static_cast<int32_t>(version),
                                static_cast<int32_t>(kTagsVersion));
        return false;
    }
    const uint64_t tagCount = view.U32(base + 4);
    if (8 + 4 * tagCount + 4 > chunk.size)
        return DataFile_Error("TAGS: %" PRIu64 " tags do not fit in the chunk", tagCount);
    for (uint64_t t = 0; t < tagCount; ++t) {
        const char* text;
        if (!TextAt(view, base + 8 + 4 * t, "a tag", &text)) return false;
        Store()->tags.Insert(text, text);
    }
    const uint64_t assetTable = base + 8 + 4 * tagCount;
    const uint64_t assetCount = view.U32(assetTable);
    if (assetTable + 4 + 4 * assetCount > end)
        return DataFile_Error("TAGS: %" PRIu64 " tagged assets do not fit in the chunk", assetCount);
    for (uint64_t a = 0; a < assetCount; ++a) {
        const uint64_t record = view.U32(assetTable + 4 + 4 * a);
        if (!view.Has(record, 8))
            return DataFile_Error("TAGS: an asset record at %" PRIu64 " lies outside the file", record);
        const uint32_t key = view.U32(record);
        const uint64_t k = view.U32(record + 4);
        if (!view.Has(record + 8, 4 * k))
            return DataFile_Error("TAGS: the %" PRIu64 " tags of an asset run past the file", k);
        AssetTagList* list = NewList(static_cast<int32_t>(k));
        for (uint64_t i = 0; i < k; ++i) {
            const char* text;
            if (!TextAt(view, record + 8 + 4 * i, "an asset's tag", &text)) {
                FreeList(nullptr, &list);
                return false;
            }
            list->items[list->count++] = InternLoaded(text);
        }
        Store()->assets.Insert(key, list);
    }
    return true;
}

int32_t Tags_Count() {
    return Store()->tags.Count();
}

int32_t Tags_Resolve(const char** texts, int32_t n, bool add) {
    TagStore* store = Store();
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        const char* text = texts[i];
        if (!text) continue;
        const char* const* known = store->tags.Find(text);
        const char* tag = known ? *known : nullptr;
        if (!tag && add && *text) {
            const size_t length = strlen(text);
            auto* copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
            memcpy(copy, text, length + 1);
            store->copies.push_back(copy);
            store->tags.Insert(copy, copy);
            tag = copy;
        }
        if (tag) texts[kept++] = tag;
    }
    return kept;
}

bool Asset_AddTags(int32_t index, int32_t kind, const char** texts, int32_t n) {
    if (index < 0) return false;
    AssetTagList* list = FindList(index, kind);
    if (!list) {
        list = NewList(0);
        Store()->assets.Insert(Tags_AssetKey(index, kind), list);
    }
    const int32_t m = Tags_Resolve(texts, n, true);
    if (list->capacity < list->count + m) {
        const int32_t capacity = list->count + m;
        auto* items =
            static_cast<const char**>(MemMgr_Alloc(sizeof(const char*) * static_cast<uint64_t>(capacity)));
        if (list->count > 0)
            memcpy(items, list->items, sizeof(const char*) * static_cast<size_t>(list->count));
        MemMgr_Free(list->items);
        list->items = items;
        list->capacity = capacity;
    }
    bool added = false;
    for (int32_t i = 0; i < m; ++i) {
        if (Find(list, texts[i]) >= 0) continue;
        list->items[list->count++] = texts[i];
        added = true;
    }
    return added;
}

bool Asset_HasTags(int32_t index, int32_t kind, const char** texts, int32_t n, bool all) {
    const AssetTagList* list = FindList(index, kind);
    if (!list) return false;
    const int32_t m = Tags_Resolve(texts, n, false);
    if (all && m < n) return false;
    if (m == 0) return all;
    for (int32_t i = 0; i < m; ++i) {
        const bool held = Find(list, texts[i]) >= 0;
        if (all && !held) return false;
        if (!all && held) return true;
    }
    return all;
}

const AssetTagList* Asset_GetTags(int32_t index, int32_t kind) {
    return FindList(index, kind);
}

bool Asset_ClearTags(int32_t index, int32_t kind) {
    if (index < 0) return false;
    AssetTagList* list = FindList(index, kind);
    if (!list) return false;
    list->count = 0;
    return true;
}

bool Asset_RemoveTags(int32_t index, int32_t kind, const char** texts, int32_t n) {
    if (index < 0) return false;
    AssetTagList* list = FindList(index, kind);
    if (!list) return false;
    const int32_t m = Tags_Resolve(texts, n, false);
    bool removed = false;
    for (int32_t i = 0; i < m; ++i) {
        const int32_t at = Find(list, texts[i]);
        if (at < 0) continue;
        list->items[at] = list->items[--list->count];
        removed = true;
    }
    return removed;
}

bool Tag_GetAssets(const char** texts, int32_t n, std::vector<const char*>* names) {
    names->clear();
    const int32_t m = Tags_Resolve(texts, n, false);
    if (m == 0) return false;
    names->reserve(256);
    Store()->assets.ForEach([&](uint32_t key, AssetTagList* list) {
        if (!HoldsAny(list, texts, m)) return;
        const AssetNameLookup lookup = Asset_NameLookup(static_cast<int32_t>(key >> 24));
        const char* name = lookup ? lookup(static_cast<int32_t>(key & 0xFFFFFF)) : nullptr;
        if (name) names->push_back(name);
    });
    return true;
}

bool Tag_GetAssetIds(const char** texts, int32_t kind, int32_t n, std::vector<int32_t>* ids,
                     std::vector<int32_t>* kinds) {
    ids->clear();
    if (kinds) kinds->clear();
    const int32_t m = Tags_Resolve(texts, n, false);
    if (m == 0) return false;
    ids->reserve(256);
    Store()->assets.ForEach([&](uint32_t key, AssetTagList* list) {
        const auto assetKind = static_cast<int32_t>(key >> 24);
        if ((kind != -1 && assetKind != kind) || !HoldsAny(list, texts, m)) return;
        int32_t id = static_cast<int32_t>(key & 0xFFFFFF);
        if (assetKind == 5) {
            int32_t found = 5;
            id = Asset_FindByName(Script_GetName(FUNCTION_ID_SCRIPT_BASE + id), &found);
        }
        ids->push_back(id);
        if (kinds) kinds->push_back(assetKind);
    });
    return true;
}

void Tags_RegisterHooks() {
    g_AssetTagHooks.addTags = Asset_AddTags;
    g_AssetTagHooks.hasTags = Asset_HasTags;
    g_AssetTagHooks.getTags = [](int32_t index, int32_t kind, const char* const** tags) -> int32_t {
        const AssetTagList* list = Asset_GetTags(index, kind);
        if (!list) return 0;
        *tags = list->items;
        return list->count;
    };
    g_AssetTagHooks.clearTags = Asset_ClearTags;
    g_AssetTagHooks.removeTags = Asset_RemoveTags;
    g_AssetTagHooks.getAssets = Tag_GetAssets;
    g_AssetTagHooks.getAssetIds = Tag_GetAssetIds;
}
