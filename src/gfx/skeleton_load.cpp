// Skeleton sprites loaded through image requests: the two texts read into the request, the parse
// job, the atlas pages' images read and decoded, and their texture pages made on the main thread.
//
// Jobs are queued from the main thread only (the request's steps, image_load_request.cpp); their
// completions take "TextureLoadMutex", find the request by id and store what they bring. A request
// with a job in flight is never freed, so the parse may work on it outside the lock.
#include <cstring>
#include <mutex>
#include <string>

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/image/image_common.h"
#include "gfx/image_load_request.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/texture.h"
#include "gfx/texture_load_manager.h"
#include "gfx/texture_pages.h"
#include "io/file_read.h"
#include "platform/skeleton/atlas.h"
#include "platform/skeleton/skeleton_data.h"
#include "platform/skeleton/skeleton_json.h"
#include "platform/skeleton/skin.h"

namespace {

// What a text read's completion needs: the request and which text.
struct TextRead {
    int32_t id;
    bool atlas;
};

void StoreText(ImageLoadRequest* r, bool atlas, uint8_t* bytes, int32_t size) {
    uint8_t** text = atlas ? &r->atlasText : &r->jsonText;
    MemMgr_Free(*text);
    *text = bytes;
    (atlas ? r->atlasLength : r->jsonLength) = bytes ? size : 0;
}

void OnTextRead(uint8_t* bytes, int32_t size, void* user) {
    auto* read = static_cast<TextRead*>(user);
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    ImageLoadRequest* r = TheTextureLoadManager().FindRequest(read->id);
    if (!r) {
        MemMgr_Free(bytes);
    } else {
        StoreText(r, read->atlas, bytes, size);
        --r->pending;
        --r->jobsInFlight;
    }
    delete read;
}

} // namespace

CSkeletonSprite* CSkeletonSprite_LoadFromFile(const char* path, int32_t requestId) {
    if (requestId < 0) return CSkeletonSprite_LoadFromFile(path);
    SkeletonSprite_Init();
    auto* s = new CSkeletonSprite;
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    ImageLoadRequest* r = TheTextureLoadManager().FindRequest(requestId);
    if (!r) return s;
    const std::string whole = path ? path : "";
    const size_t slash = whole.find_last_of("\\/");
    r->folder = slash == std::string::npos ? "" : whole.substr(0, slash + 1);
    std::string base = whole.substr(r->folder.size());
    if (const size_t dot = base.find_last_of('.'); dot != std::string::npos) base.resize(dot);
    r->pending += 2;
    for (const bool atlas : {true, false}) {
        const std::string file = r->folder + base + (atlas ? ".atlas" : ".json");
        int32_t size = 0;
        if (SaveFileExists(file.c_str())) {
            uint8_t* bytes = ReadSaveFile(file.c_str(), &size);
            StoreText(r, atlas, bytes, size);
            --r->pending;
            continue;
        }
        if (BundleFileExists(file.c_str())) {
            ++r->jobsInFlight;
            auto* read = new TextRead{requestId, atlas};
            if (ReadBundleFileAsync(file.c_str(), OnTextRead, read)) continue;
            delete read;
            --r->jobsInFlight;
        }
        --r->pending; // found nowhere: arrived without data
    }
    return s;
}

void SkeletonLoad_ParseJob(void* user) {
    const auto id = static_cast<int32_t>(reinterpret_cast<intptr_t>(user));
    ImageLoadRequest* r = nullptr;
    {
        std::lock_guard<Mutex> guard(TextureLoadMutex());
        r = TheTextureLoadManager().FindRequest(id);
    }
    if (!r) return;
    // The request stays while this job is in flight; the main thread leaves its texts, skeleton and
    // pages alone until the state changes.
    int32_t state = kImageSkeletonPages;
    CSkeletonSprite* s = r->skeleton;
    if (!r->atlasText || !r->jsonText) {
        state = kImageNoData;
    } else if (!s) {
        state = kImageNoSprite;
    } else {
        std::string why;
        s->atlas = skel::Atlas::Read(reinterpret_cast<const char*>(r->atlasText), size_t(r->atlasLength),
                                     r->folder, r, &why);
        if (s->atlas) {
            s->reader = std::make_unique<skel::SkeletonJson>(s->atlas.get());
            s->data = s->reader->ReadSkeletonData(reinterpret_cast<const char*>(r->jsonText),
                                                  size_t(r->jsonLength));
            if (!s->data) why = s->reader->Error();
        }
        if (!s->data) {
            s->error = why;
            g_pDebugConsole->Output("Error: %s\n", why.c_str());
            state = kImageNoData;
        }
    }
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    r->state = state;
    --r->jobsInFlight;
}

bool SkeletonLoad_MakePageTextures(int32_t requestId) {
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    ImageLoadRequest* r = TheTextureLoadManager().FindRequest(requestId);
    CSkeletonSprite* s = r ? r->skeleton : nullptr;
    if (!s || !s->atlas || s->atlas->rendererObject != r) return false;
    const auto& atlasPages = s->atlas->Pages();
    for (SkeletonPageLoad& page : r->pages) {
        if (!page.bytes || page.index < 0 || size_t(page.index) >= atlasPages.size()) continue;
        // The texture takes the image's bytes and its size from the header.
        const int32_t id = TexturePage_CreateFromImage(page.bytes, size_t(page.size));
        page.bytes = nullptr;
        const TexturePage* made = TexturePage_Find(id);
        if (!made || !made->texture) {
            if (id >= 0) TexturePage_Unload(id);
            continue;
        }
        auto* object = new SkeletonPageObject;
        object->textureId = id;
        skel::AtlasPage& atlasPage = *atlasPages[size_t(page.index)];
        atlasPage.rendererObject = object;
        atlasPage.width = made->width;
        atlasPage.height = made->height;
        if (r->prefetch && page.pixels) {
            GR_Texture_PrefetchWithPixels(made->texture, page.pixels, page.width, page.height);
            TextureBuffer_Free(page.pixels);
            page.pixels = nullptr;
        }
    }
    s->atlas->rendererObject = nullptr;
    return true;
}
