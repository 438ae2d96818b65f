// sprite_add_ext: requests on the texture load manager's image list, fed from a file read or a
// download and finished by the manager's steps.
#include "gfx/sprite_add_ext.h"

#include <cstring>
#include <mutex>

#include "base/memory_manager.h"
#include "gfx/image_load_request.h"
#include "gfx/sprite.h"
#include "gfx/texture_load_manager.h"
#include "io/async_requests.h"
#include "io/ds_map.h"
#include "io/file_read.h"
#include "io/http_request.h"

namespace {

void NoCleanup(HTTP_REQ_CONTEXT*) {}

} // namespace

void Sprite_OnImageRequestDone(const ImageLoadRequest& request, int32_t status) {
    Sprite_PostImageLoaded(request.fileName, request.sprite, request.httpStatus, status);
}

void Sprite_PostImageLoaded(const char* fileName, int32_t sprite, int32_t httpStatus, int32_t status) {
    const int32_t map =
        CreateDsMap(4, "filename", 0.0, fileName ? fileName : "", "id", double(sprite), nullptr,
                    "http_status", double(httpStatus), nullptr, "status", double(status), nullptr);
    PostAsyncEvent(map, 60);
}

int32_t Sprite_AddExt(const char* source, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch) {
    if (!source) return -1;
    TextureLoadManager& manager = TheTextureLoadManager();
    const int32_t index = Sprite_AddNew(nullptr);
    if (strncmp(source, "http://", 7) == 0 || strncmp(source, "https://", 8) == 0) {
        ImageLoadRequest* request = ImageLoadRequest_Init(source, index, frames, xOrigin, yOrigin, prefetch);
        const int32_t id = request->id;
        {
            std::lock_guard<Mutex> guard(TextureLoadMutex());
            manager.AddRequest(request);
            ++request->jobsInFlight;
        }
        HttpGet(source, Sprite_OnHttpImageExt, NoCleanup, reinterpret_cast<void*>(intptr_t(id)),
                Http_ConnectTimeout());
        return index;
    }
    const bool inSaveArea = SaveFileExists(source);
    if (!inSaveArea && !BundleFileExists(source)) {
        // Posted before the slot goes, so the event names the file even though no sprite remains.
        Sprite_PostImageLoaded(source, -1, 0, -3);
        Sprite_DropLast(index);
        return -1;
    }
    if (!Sprite_Get(index)->LoadAsync(source, frames, xOrigin, yOrigin, prefetch, !inSaveArea)) {
        Sprite_PostImageLoaded(source, -1, 0, -4);
        Sprite_DropLast(index);
        return -1;
    }
    return index;
}

int32_t Sprite_OnHttpImageExt(HTTP_REQ_CONTEXT* record, void* requestId, int32_t* mapIndex) {
    auto* http = static_cast<HttpRequestContext*>(record);
    const auto id = static_cast<int32_t>(reinterpret_cast<intptr_t>(requestId));
    if (mapIndex) *mapIndex = -1;
    std::lock_guard<Mutex> http_guard(HttpMutex());
    uint8_t* bytes = nullptr;
    int32_t size = 0;
    {
        std::lock_guard<Mutex> guard(TextureLoadMutex());
        ImageLoadRequest* request = TheTextureLoadManager().FindRequest(id);
        if (!request) return -1;
        request->httpStatus = http->httpStatus;
        if (http->httpStatus == 200 && http->received > 0) {
            size = http->received;
            bytes = static_cast<uint8_t*>(MemMgr_AllocNoClear(size_t(size) + 1));
            memcpy(bytes, http->data, size_t(size));
            bytes[size] = 0;
        }
    }
    // The read's completion takes the bytes (null: no image, status -4) and starts the decode.
    Sprite_OnImageFileRead(bytes, size, id);
    return -1;
}
