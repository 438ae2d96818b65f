#include "runner/extension/sprite_load.h"

#include "base/memory_manager.h"
#include "gfx/sprite.h"
#include "gfx/sprite_add.h"
#include "io/http_request.h"

SpriteLoadRecord* SpriteLoad_Create(int32_t* spriteIndex, int32_t param1, int32_t param2, int32_t param3,
                                    int32_t param4) {
    auto* record = static_cast<SpriteLoadRecord*>(MemMgr_Alloc(sizeof(SpriteLoadRecord)));
    record->sprite = Sprite_AddNew(nullptr);
    record->params[0] = param1;
    record->params[1] = param2;
    record->params[2] = param3;
    record->params[3] = param4;
    if (spriteIndex) *spriteIndex = record->sprite;
    return record;
}

int32_t SpriteLoad_Complete(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex) {
    // The four parameters are sprite_add's frame count, x and y origin and background removal;
    // the download finishes as sprite_add's does.
    const auto* record = static_cast<const SpriteLoadRecord*>(userData);
    const SpriteDownload load =
        record ? SpriteDownload{record->sprite,    record->params[0],      record->params[1],
                                record->params[2], record->params[3] != 0, false}
               : SpriteDownload{-1, 1, 0, 0, false, false};
    return Sprite_OnImageDownloaded(request, load, mapIndex);
}

void SpriteLoad_Cleanup(HTTP_REQ_CONTEXT* request) {
    MemMgr_Free(request->m_pUserData);
    request->m_pUserData = nullptr;
}
