// Sprites added to the table at run time: from files, web addresses and data URIs (sprite_add,
// sprite_replace), duplicated and assigned, and the start-up texture pass.
#include <cstring>
#include <strings.h>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/sprite.h"
#include "gfx/sprite_add.h"
#include "gfx/sprite_hooks.h"
#include "gfx/sprite_internal.h"
#include "gfx/tpage_entry.h"
#include "io/ds_map.h"
#include "io/file_read.h"
#include "io/http_request.h"

namespace {

bool IsWebAddress(const char* source) {
    return strncmp(source, "http://", 7) == 0 || strncmp(source, "https://", 8) == 0;
}

bool HasExtension(const char* path, const char* extension) {
    const size_t length = strlen(path), extLength = strlen(extension);
    return length >= extLength && strcasecmp(path + length - extLength, extension) == 0;
}

int32_t OnSpriteDownloaded(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex) {
    return Sprite_OnImageDownloaded(request, *static_cast<const SpriteDownload*>(userData), mapIndex);
}

void FreeContext(HTTP_REQ_CONTEXT* request) {
    delete static_cast<SpriteDownload*>(request->m_pUserData);
    request->m_pUserData = nullptr;
}

void StartDownload(const char* url, int32_t sprite, int32_t frames, bool removeBackground, bool smooth,
                   int32_t xOrigin, int32_t yOrigin) {
    auto* context = new SpriteDownload{sprite, frames, xOrigin, yOrigin, removeBackground, smooth};
    HttpGet(url, OnSpriteDownloaded, FreeContext, context, Http_ConnectTimeout());
}

bool SourceExists(const char* source) {
    return strncmp(source, "data:", 5) == 0 || SaveFileExists(source) || BundleFileExists(source);
}

bool LoadSource(CSprite& sprite, const char* source, int32_t frames, int32_t kind, bool removeBackground,
                bool smooth, int32_t xOrigin, int32_t yOrigin) {
    if (HasExtension(source, ".brs")) return sprite.LoadSWFFile(source, xOrigin, yOrigin);
    return sprite.LoadFromFile(source, frames, kind, removeBackground, smooth, xOrigin, yOrigin,
                               !removeBackground);
}

} // namespace

int32_t Sprite_OnImageDownloaded(HTTP_REQ_CONTEXT* request, const SpriteDownload& load, int32_t* mapIndex) {
    auto* http = static_cast<HttpRequestContext*>(request);
    const bool arrived = http->received > 0;
    const char* url = http->m_pURL ? http->m_pURL : "";
    *mapIndex = CreateDsMap(4, "filename", 0.0, url, "id", double(load.sprite), nullptr, "http_status",
                            double(http->httpStatus), nullptr, "status", arrived ? 0.0 : -1.0, nullptr);
    CSprite* sprite = Sprite_Get(load.sprite);
    if (sprite && http->httpStatus == 200 && arrived) {
        if (!sprite->LoadFromImageData(http->data, size_t(http->received), load.frames, SPRITE_COLLISION_BOX,
                                       load.removeBackground, load.smooth, load.xOrigin, load.yOrigin,
                                       !load.removeBackground))
            g_pDebugConsole->Output("Failed to decode data in Sprite_Add %s\n", url);
    }
    if (sprite) {
        sprite->index = load.sprite;
        InvalidateInstanceMasksForSprite(load.sprite);
    }
    return 60; // Image Loaded
}

int32_t Sprite_AddFromFile(const char* source, int32_t frames, int32_t kind, bool removeBackground,
                           bool smooth, int32_t xOrigin, int32_t yOrigin) {
    if (!source) return -1;
    const int32_t index = Sprite_AddNew(nullptr);
    if (IsWebAddress(source)) {
        StartDownload(source, index, frames, removeBackground, smooth, xOrigin, yOrigin);
        return index;
    }
    CSprite* sprite = Sprite_Get(index);
    if (!SourceExists(source) ||
        !LoadSource(*sprite, source, frames, kind, removeBackground, smooth, xOrigin, yOrigin)) {
        Sprite_DropLast(index);
        return -1;
    }
    Sprite_SetSlot(index, sprite, nullptr);
    return index;
}

bool Sprite_Replace(int32_t index, const char* source, int32_t frames, int32_t kind, bool removeBackground,
                    bool smooth, int32_t xOrigin, int32_t yOrigin) {
    if (!source || index < 0 || index >= Sprite_Count()) return false;
    if (IsWebAddress(source)) {
        if (!Sprite_Get(index)) Sprite_SetSlot(index, new CSprite, nullptr);
        StartDownload(source, index, frames, removeBackground, smooth, xOrigin, yOrigin);
        return false;
    }
    if (!SourceExists(source)) return false;
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) {
        sprite = new CSprite;
        Sprite_SetSlot(index, sprite, nullptr);
    }
    const bool loaded = LoadSource(*sprite, source, frames, kind, removeBackground, smooth, xOrigin, yOrigin);
    Sprite_SetSlot(index, sprite, nullptr);
    InvalidateInstanceMasksForSprite(index);
    return loaded;
}

int32_t Sprite_Duplicate(int32_t index) {
    const CSprite* source = Sprite_Get(index);
    if (!source) return -1;
    const int32_t copyIndex = Sprite_AddNew(nullptr);
    CSprite* copy = Sprite_Get(copyIndex);
    copy->Assign(*source);
    std::vector<TPageEntry> saved;
    for (const TPageEntry* e : copy->frames) saved.push_back(e ? *e : TPageEntry{});
    if (copy->bitmaps.empty() && copy->type == SPRITE_TYPE_BITMAP && !copy->frames.empty() &&
        copy->RegenerateOwnPages()) {
        // Entries of a page held scaled keep their scale.
        for (size_t i = 0; i < copy->frames.size() && i < saved.size(); ++i) {
            TPageEntry* e = copy->frames[i];
            if (!e) continue;
            // A source width of 0 keeps the ratio 1 rather than dividing by it.
            const int32_t ratio = saved[i].sourceWidth > 0 ? saved[i].targetWidth / saved[i].sourceWidth : 1;
            e->targetWidth = int16_t(e->targetWidth * ratio);
            e->targetHeight = int16_t(e->targetHeight * ratio);
            e->boundingWidth = e->targetWidth;
            e->boundingHeight = e->targetHeight;
        }
    }
    Sprite_SetSlot(copyIndex, copy, nullptr);
    return copyIndex;
}

bool Sprite_Assign(int32_t destination, int32_t sourceIndex) {
    const CSprite* source = Sprite_Get(sourceIndex);
    if (!source || destination < 0 || destination >= Sprite_Count()) return false;
    CSprite* target = Sprite_Get(destination);
    if (!target) {
        target = new CSprite;
        Sprite_SetSlot(destination, target, nullptr);
    }
    target->Assign(*source);
    Sprite_SetSlot(destination, target, nullptr);
    return true;
}

void Sprite_InitTextures() {
    for (int32_t i = 0; i < Sprite_Count(); ++i) {
        CSprite* sprite = Sprite_Get(i);
        // Sprites whose frames come from the data file keep them.
        if (!sprite || sprite->fromDataFile || sprite->bitmaps.empty()) continue;
        sprite->RebuildTextures(false, false);
        sprite->RebuildFrameRecords();
    }
}
