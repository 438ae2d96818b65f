#include "runner/extension/sprite_load.h"

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/sprite.h"
#include "io/ds_map.h"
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
    // The HTTP services make every request's record, so the request is one of theirs.
    auto* http = static_cast<HttpRequestContext*>(request);
    const auto* record = static_cast<const SpriteLoadRecord*>(userData);
    const bool arrived = http->received > 0;
    const char* url = http->m_pURL ? http->m_pURL : "";
    const int32_t sprite = record ? record->sprite : -1;
    *mapIndex =
        CreateDsMap(4, "filename", 0.0, url, "id", static_cast<double>(sprite), nullptr, "http_status",
                    static_cast<double>(http->httpStatus), nullptr, "status", arrived ? 0.0 : -1.0, nullptr);
    // The four parameters are taken as sprite_add's frame count, x and y origin and background
    // removal.
    CSprite* target = record ? Sprite_Get(sprite) : nullptr;
    const bool decoded =
        target && http->httpStatus == 200 && arrived &&
        target->LoadFromImageData(http->data, size_t(http->received), record->params[0], SPRITE_COLLISION_BOX,
                                  record->params[3] != 0, false, record->params[1], record->params[2], false);
    if (!decoded) g_pDebugConsole->Output("Failed to decode data in Sprite_Add %s\n", url);
    return 60;
}

void SpriteLoad_Cleanup(HTTP_REQ_CONTEXT* request) {
    MemMgr_Free(request->m_pUserData);
    request->m_pUserData = nullptr;
}
