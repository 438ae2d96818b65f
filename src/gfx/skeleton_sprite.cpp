// Skeleton sprite data: loading from the data file and from files, the atlas pages' textures, the
// data-level queries and the report of invalid skeletons.
#include "gfx/skeleton_sprite.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/image_load_request.h"
#include "gfx/sprite.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "io/ds_list.h"
#include "io/ds_map.h"
#include "io/file_read.h"
#include "platform/skeleton/animation.h"
#include "platform/skeleton/atlas.h"
#include "platform/skeleton/clipper.h"
#include "platform/skeleton/skeleton_data.h"
#include "platform/skeleton/skeleton_json.h"
#include "platform/skeleton/skin.h"
#include "runtime/value.h"

namespace {

// The pages the entry loaders describe just before they read an atlas, taken in page order by the
// page hook; past the last, the last is used again.
struct PresetPage {
    const TPageEntry* entry;
    uint32_t width, height, extra;
};
struct PresetTable {
    std::vector<PresetPage> pages;
    size_t next = 0;
};
PresetTable g_Preset;

// Pages free their textures only while a skeleton sprite is destroyed (not when a run-time
// attachment's private atlas goes). Atomic: a request's parse reads it on a job worker.
std::atomic<int> g_Destroying{0};

int32_t g_ErrorCount = 0;
std::string g_LastError;

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// An image file's bytes: the save area first, then the read locations -> null when found nowhere.
uint8_t* ReadImageFile(const char* path, int32_t* size) {
    if (uint8_t* bytes = ReadSaveFile(path, size)) return bytes;
    return ReadBundleFile(path, size);
}

constexpr uint32_t kAstcMagic = 0x5CA1AB13;

void CreatePage(skel::AtlasPage* page, const char* path) {
    // An atlas parsed for an image request (on a job worker) only records its pages in the request,
    // which makes their textures when it is built.
    if (page->atlas && page->atlas->rendererObject) {
        auto* request = static_cast<ImageLoadRequest*>(page->atlas->rendererObject);
        SkeletonPageLoad load;
        load.path = path ? path : "";
        load.index = page->index;
        request->pages.push_back(std::move(load));
        return;
    }
    auto* object = new SkeletonPageObject;
    page->rendererObject = object;
    if (!g_Preset.pages.empty()) {
        const PresetPage& preset = g_Preset.pages[g_Preset.next];
        object->entry = preset.entry;
        page->width = static_cast<int>(preset.width);
        page->height = static_cast<int>(preset.height);
        if (g_Preset.next + 1 < g_Preset.pages.size()) ++g_Preset.next;
        return;
    }
    int32_t size = 0;
    uint8_t* bytes = ReadImageFile(path, &size);
    if (!bytes) return; // the page has no texture
    if (size >= 13 && Le32(bytes) == kAstcMagic) {
        // Recognised but not decodable here: the page keeps the image's size and no texture.
        page->width = int(bytes[7]) | int(bytes[8]) << 8 | int(bytes[9]) << 16;
        page->height = int(bytes[10]) | int(bytes[11]) << 8 | int(bytes[12]) << 16;
        MemMgr_Free(bytes);
        return;
    }
    // The page is made at the image's own size (its header), never at the declared one, so a
    // declared size larger than the image reads no pixel past it.
    const int32_t id = TexturePage_CreateFromImage(bytes, size_t(size));
    const TexturePage* made = TexturePage_Find(id);
    if (!made || !made->texture) {
        if (id >= 0) TexturePage_Unload(id);
        return;
    }
    object->textureId = id;
    page->width = made->width;
    page->height = made->height;
}

void DisposePage(skel::AtlasPage* page) {
    if (g_Destroying == 0) return;
    auto* object = static_cast<SkeletonPageObject*>(page->rendererObject);
    if (!object) return;
    if (object->textureId != -1 && !object->notOwned) TexturePage_Unload(object->textureId);
    delete object;
    page->rendererObject = nullptr;
}

// While an atlas is read: a text that fails part way disposes the pages it made, which are the
// loading sprite's own.
struct DisposingScope {
    DisposingScope() { ++g_Destroying; }
    ~DisposingScope() { --g_Destroying; }
};

std::unique_ptr<skel::Atlas> ReadAtlas(const char* text, size_t length, const std::string& folder,
                                       std::string* why) {
    SkeletonSprite_Init();
    const DisposingScope disposing;
    return skel::Atlas::Read(text, length, folder, nullptr, why);
}

// Reads the atlas and then the skeleton data into the sprite -> false with the reason kept.
bool ReadTexts(CSkeletonSprite* s, const char* json, size_t jsonLength, const char* atlas, size_t atlasLength,
               const std::string& folder) {
    std::string why;
    s->atlas = ReadAtlas(atlas, atlasLength, folder, &why);
    if (!s->atlas) {
        s->error = why;
        return false;
    }
    s->reader = std::make_unique<skel::SkeletonJson>(s->atlas.get());
    s->data = s->reader->ReadSkeletonData(json, jsonLength);
    if (!s->data) {
        s->error = s->reader->Error();
        return false;
    }
    return true;
}

CSkeletonSprite* LoadEntryTexts(uint8_t* json, uint8_t* atlas, uint32_t jsonLength, uint32_t atlasLength) {
    SkeletonText_Restore(json, jsonLength);
    SkeletonText_Restore(atlas, atlasLength);
    auto* s = new CSkeletonSprite;
    ReadTexts(s, reinterpret_cast<const char*>(json), jsonLength, reinterpret_cast<const char*>(atlas),
              atlasLength, "");
    g_Preset = {};
    return s;
}

void AppendName(int32_t list, const std::string& name) {
    RValue value;
    RValue_InitReal(&value, 0);
    RValue_SetString(&value, name.c_str());
    DsList_Add(list, &value);
    RValue_Release(&value);
}

template <typename Items>
void ListNames(int32_t list, const Items& items) {
    if (!DsList_Exists(list)) return;
    for (const auto& item : items) AppendName(list, item->name);
}

} // namespace

void SkeletonText_Restore(uint8_t* text, size_t length) {
    uint8_t key = kSkeletonTextSeed;
    for (size_t i = 0; i < length; ++i) {
        text[i] = uint8_t(text[i] - key);
        key = uint8_t(key * (key + 1));
    }
}

CSkeletonSprite::CSkeletonSprite() = default;

CSkeletonSprite::~CSkeletonSprite() {
    data.reset();
    reader.reset();
    clipper.reset();
    ++g_Destroying;
    atlas.reset();
    --g_Destroying;
}

bool CSkeletonSprite::IsValid() const {
    return reader && data && atlas;
}

int32_t CSkeletonSprite::GetAtlasPageCount() const {
    return atlas ? static_cast<int32_t>(atlas->Pages().size()) : 0;
}

int32_t CSkeletonSprite::GetAtlasPageTextureId(int32_t n) const {
    if (!atlas || atlas->Pages().empty()) return -1;
    if (n <= 0 || n >= GetAtlasPageCount()) n = 0;
    const auto* object = static_cast<const SkeletonPageObject*>(atlas->Pages()[size_t(n)]->rendererObject);
    if (!object) return -1;
    return object->entry ? object->entry->page : object->textureId;
}

void CSkeletonSprite::ListAnimations(int32_t list) const {
    if (data) ListNames(list, data->animations);
}

void CSkeletonSprite::ListBones(int32_t list) const {
    if (data) ListNames(list, data->bones);
}

void CSkeletonSprite::ListSkins(int32_t list) const {
    if (!data || !DsList_Exists(list)) return;
    for (const auto& skin : data->skins) AppendName(list, skin->Name());
}

void CSkeletonSprite::ListSlots(int32_t list) const {
    if (data) ListNames(list, data->slots);
}

void CSkeletonSprite::ListSlotData(int32_t list) const {
    if (!data || !DsList_Exists(list)) return;
    for (const auto& slot : data->slots) {
        const char* attachment = slot->attachmentName.empty() ? "(none)" : slot->attachmentName.c_str();
        const int32_t map =
            CreateDsMap(3, "name", 0.0, slot->name.c_str(), "bone", 0.0,
                        slot->boneData ? slot->boneData->name.c_str() : "", "attachment", 0.0, attachment);
        std::lock_guard<Mutex> lock(DsMutex());
        RValue value;
        RValue_InitReal(&value, map);
        if (DsList_Add(list, &value)) DsList_Mark(list, DsList_Size(list) - 1, DS_MARK_MAP);
    }
}

std::vector<std::string> CSkeletonSprite::GetSlotAttachmentNames(const char* slotName) const {
    std::vector<std::string> names;
    const skel::SlotData* slot = data && slotName ? data->FindSlot(slotName) : nullptr;
    if (!slot) return names;
    for (const auto& skin : data->skins) {
        for (const skel::Skin::Entry& e : skin->Entries()) {
            if (e.slotIndex == slot->index) names.push_back(e.name);
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

CSkeletonSprite* CSkeletonSprite_LoadFromEntry(uint8_t* json, uint8_t* atlas, uint32_t jsonLength,
                                               uint32_t atlasLength, uint32_t extra, uint32_t width,
                                               uint32_t height, const TPageEntry* page) {
    g_Preset = {};
    g_Preset.pages.push_back({page, width, height, extra});
    return LoadEntryTexts(json, atlas, jsonLength, atlasLength);
}

CSkeletonSprite* CSkeletonSprite_LoadFromEntryPages(uint8_t* json, uint8_t* atlas, uint32_t jsonLength,
                                                    uint32_t atlasLength, const uint8_t* records,
                                                    uint32_t pageCount, const CSprite& sprite) {
    g_Preset = {};
    for (uint32_t i = 0; i < pageCount; ++i) {
        const uint8_t* r = records + 12ull * i;
        // A page beyond the sprite's frames has no entry (and so no texture).
        const TPageEntry* entry = i < sprite.frames.size() ? sprite.frames[i] : nullptr;
        g_Preset.pages.push_back({entry, Le32(r), Le32(r + 4), Le32(r + 8)});
    }
    return LoadEntryTexts(json, atlas, jsonLength, atlasLength);
}

CSkeletonSprite* CSkeletonSprite_LoadFromFile(const char* path) {
    g_Preset = {};
    auto* s = new CSkeletonSprite;
    const std::string whole = path ? path : "";
    const size_t slash = whole.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "" : whole.substr(0, slash + 1);
    std::string base = whole.substr(folder.size());
    if (const size_t dot = base.find_last_of('.'); dot != std::string::npos) base.resize(dot);
    const std::string atlasPath = folder + base + ".atlas", jsonPath = folder + base + ".json";
    int32_t atlasLength = 0, jsonLength = 0;
    uint8_t* atlas = ReadImageFile(atlasPath.c_str(), &atlasLength);
    uint8_t* json = ReadImageFile(jsonPath.c_str(), &jsonLength);
    if (atlas && json) {
        std::string why;
        s->atlas = ReadAtlas(reinterpret_cast<const char*>(atlas), size_t(atlasLength), folder, &why);
        if (s->atlas) {
            if (!s->atlas->Regions().empty()) {
                const skel::AtlasRegion& r = *s->atlas->Regions()[0];
                g_pDebugConsole->Output("First region name: %s, x: %d, y: %d\n", r.name.c_str(), r.x, r.y);
            }
            if (!s->atlas->Pages().empty()) {
                const skel::AtlasPage& p = *s->atlas->Pages()[0];
                g_pDebugConsole->Output("First page name: %s, size: %d, %d\n", p.name.c_str(), p.width,
                                        p.height);
            }
            s->reader = std::make_unique<skel::SkeletonJson>(s->atlas.get());
            s->data = s->reader->ReadSkeletonData(reinterpret_cast<const char*>(json), size_t(jsonLength));
            why = s->data ? "" : s->reader->Error();
        }
        if (s->data) {
            g_pDebugConsole->Output("Default skin name: %s\n",
                                    s->data->defaultSkin ? s->data->defaultSkin->Name().c_str() : "");
        } else {
            s->error = why;
            g_pDebugConsole->Output("Error: %s\n", why.c_str());
        }
    }
    MemMgr_Free(atlas);
    MemMgr_Free(json);
    return s;
}

void SkeletonSprite_Init() {
    skel::Atlas_SetTextureHooks({CreatePage, DisposePage});
}

void SkeletonSprite_ReportInvalid(const char* spriteName, const char* error) {
    g_LastError = error ? error : "";
    char message[1024];
    snprintf(message, sizeof message, "Spine Error Detected: %s - %s\n", spriteName ? spriteName : "",
             g_LastError.c_str());
    g_LastError = message;
    ++g_ErrorCount;
    const std::string bar(77, '!');
    for (int i = 0; i < 2; ++i) g_pDebugConsole->Output("%s\n", bar.c_str());
    g_pDebugConsole->Output("%s", message);
    for (int i = 0; i < 2; ++i) g_pDebugConsole->Output("%s\n", bar.c_str());
}

int32_t SkeletonSprite_ErrorCount() {
    return g_ErrorCount;
}

const char* SkeletonSprite_LastError() {
    return g_LastError.c_str();
}

void SkeletonSprite_ResetErrors() {
    g_ErrorCount = 0;
    g_LastError.clear();
}
