// Image load requests: their records, the completions of their reads and decodes, and the texture
// load manager's image list (added, found, stepped, marked when their sprite goes).
#include "gfx/image_load_request.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "base/console.h"
#include "base/job_manager.h"
#include "base/main_thread.h"
#include "base/memory_manager.h"
#include "gfx/image/gif.h"
#include "gfx/image/image_common.h"
#include "gfx/image/jpeg.h"
#include "gfx/image/png.h"
#include "gfx/image/qiof.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "gfx/texture_load_manager.h"
#include "io/file_read.h"

namespace {

std::atomic<int32_t> g_NextImageRequestId{0};

int32_t NextImageRequestId() {
    int32_t id = g_NextImageRequestId.load();
    // The counter restarts at 0 where it would turn negative, without a signed overflow.
    while (!g_NextImageRequestId.compare_exchange_weak(id, id == INT32_MAX ? 0 : id + 1)) {
    }
    return id;
}

void* IdToUser(int32_t id) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

int32_t UserToId(void* user) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(user));
}

void OnDecoded(void* pixels, int32_t width, int32_t height, void* user) {
    Sprite_OnImageDecoded(pixels, width, height, UserToId(user));
}

// The request's frames, each width / frames wide (the columns left over are not used), each record
// trimmed to the frame's visible texels (a frame with none: an empty box at the frame's origin),
// and the smallest box holding every visible texel of any frame (0, 0, 0, 0 when none is visible).
bool CutFrames(ImageLoadRequest* r) {
    const int32_t frames = std::max(r->frames, 1);
    const int32_t frameWidth = r->width / frames;
    if (frameWidth < 1 || r->height < 1 || r->height > INT16_MAX || r->width > INT16_MAX) return false;
    r->records = new TPageEntry[size_t(frames)];
    r->recordCount = frames;
    const auto w = static_cast<int16_t>(frameWidth), h = static_cast<int16_t>(r->height);
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int32_t f = 0; f < frames; ++f) {
        int32_t fl = INT32_MAX, ft = INT32_MAX, fr = -1, fb = -1;
        for (int32_t y = 0; y < r->height; ++y) {
            const uint32_t* row = r->pixels + size_t(y) * size_t(r->width) + size_t(f) * size_t(frameWidth);
            for (int32_t x = 0; x < frameWidth; ++x) {
                if ((row[x] >> 24) == 0) continue;
                fl = std::min(fl, x), fr = std::max(fr, x);
                ft = std::min(ft, y), fb = std::max(fb, y);
            }
        }
        const auto x0 = static_cast<int16_t>(f * frameWidth);
        if (fr < 0) {
            r->records[f] = {x0, 0, 0, 0, 0, 0, 0, 0, w, h, -1};
            continue;
        }
        const auto tw = static_cast<int16_t>(fr - fl + 1), th = static_cast<int16_t>(fb - ft + 1);
        r->records[f] = {int16_t(x0 + fl), int16_t(ft), tw, th, int16_t(fl), int16_t(ft), tw, th, w, h, -1};
        left = std::min(left, fl), right = std::max(right, fr);
        top = std::min(top, ft), bottom = std::max(bottom, fb);
    }
    if (right < 0) left = top = right = bottom = 0;
    r->bboxLeft = float(left), r->bboxTop = float(top), r->bboxRight = float(right),
    r->bboxBottom = float(bottom);
    return true;
}

// What a page image's read or decode completion needs: the request and the page.
struct PageJob {
    int32_t id;
    size_t page;
};

// The request's page of a completion, under the lock; null (the job record freed) when the
// request is gone.
SkeletonPageLoad* FindPage(const PageJob& job, ImageLoadRequest** request) {
    ImageLoadRequest* r = TheTextureLoadManager().FindRequest(job.id);
    *request = r;
    if (!r || job.page >= r->pages.size()) return nullptr;
    return &r->pages[job.page];
}

void OnPageRead(uint8_t* bytes, int32_t size, void* user) {
    auto* job = static_cast<PageJob*>(user);
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    ImageLoadRequest* r = nullptr;
    if (SkeletonPageLoad* page = FindPage(*job, &r)) {
        MemMgr_Free(page->bytes);
        page->bytes = bytes;
        page->size = bytes ? size : 0;
    } else {
        MemMgr_Free(bytes);
    }
    if (r) {
        --r->pending;
        --r->jobsInFlight;
    }
    delete job;
}

void OnPageDecoded(void* pixels, int32_t width, int32_t height, void* user) {
    auto* job = static_cast<PageJob*>(user);
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    ImageLoadRequest* r = nullptr;
    if (SkeletonPageLoad* page = FindPage(*job, &r); page && pixels) {
        TextureBuffer_Free(page->pixels);
        page->pixels = static_cast<uint32_t*>(pixels);
        page->width = width;
        page->height = height;
    } else {
        TextureBuffer_Free(pixels);
    }
    if (r) {
        --r->pending;
        --r->jobsInFlight;
    }
    delete job;
}

// A background decode of the bytes by their signature -> false when none was queued.
bool DecodeAsync(const uint8_t* b, size_t size, ImageDecodedCallback callback, void* user) {
    if (b && size >= 8 && memcmp(b, "\x89PNG", 4) == 0)
        return PNG_DecodeAsync(b, size, callback, user, -1, false);
    if (b && size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return JPEG_DecodeAsync(b, size, callback, user, -1, 0);
    if (b && size >= 4 && memcmp(b, "GIF8", 4) == 0) return GIF_DecodeAsync(b, size, callback, user, -1, 0);
    return false;
}

// The steps of a ".json" request that queue work (main thread, under the lock).
void QueueParse(ImageLoadRequest* r) {
    r->parseQueued = 1;
    ++r->jobsInFlight;
    if (!g_pJobManager ||
        g_pJobManager->SubmitJob(SkeletonLoad_ParseJob, reinterpret_cast<void*>(intptr_t(r->id)), -1, nullptr,
                                 0, false) < 0) {
        --r->jobsInFlight;
        r->state = kImageNoData;
    }
}

void QueuePageReads(ImageLoadRequest* r) {
    for (size_t i = 0; i < r->pages.size(); ++i) {
        SkeletonPageLoad& page = r->pages[i];
        int32_t size = 0;
        if (SaveFileExists(page.path.c_str())) {
            page.bytes = ReadSaveFile(page.path.c_str(), &size);
            page.size = page.bytes ? size : 0;
            continue;
        }
        ++r->pending;
        ++r->jobsInFlight;
        auto* job = new PageJob{r->id, i};
        if (ReadBundleFileAsync(page.path.c_str(), OnPageRead, job)) continue;
        delete job;
        --r->pending;
        --r->jobsInFlight;
    }
}

void QueuePageDecodes(ImageLoadRequest* r) {
    for (size_t i = 0; i < r->pages.size(); ++i) {
        const SkeletonPageLoad& page = r->pages[i];
        if (!page.bytes) continue;
        ++r->pending;
        ++r->jobsInFlight;
        auto* job = new PageJob{r->id, i};
        if (DecodeAsync(page.bytes, size_t(page.size), OnPageDecoded, job)) continue;
        delete job;
        --r->pending;
        --r->jobsInFlight;
    }
}

} // namespace

ImageLoadRequest* ImageLoadRequest_Init(const char* name, int32_t sprite, int32_t frames, int32_t xOrigin,
                                        int32_t yOrigin, bool prefetch) {
    auto* r = new ImageLoadRequest;
    r->id = NextImageRequestId();
    r->sprite = sprite;
    r->frames = std::max(frames, 0);
    r->xOrigin = xOrigin;
    r->yOrigin = yOrigin;
    r->prefetch = prefetch;
    if (name) {
        const size_t length = strlen(name);
        r->fileName = static_cast<char*>(MemMgr_Alloc(length + 1));
        memcpy(r->fileName, name, length + 1);
    }
    return r;
}

void ImageLoadRequest_SetNextId(int32_t id) {
    g_NextImageRequestId.store(id < 0 ? 0 : id);
}

void ImageLoadRequest_Destroy(ImageLoadRequest* r) {
    if (!r) return;
    MemMgr_Free(r->fileName);
    MemMgr_Free(r->data);
    TextureBuffer_Free(r->pixels);
    delete[] r->records;
    delete r->skeleton;
    MemMgr_Free(r->atlasText);
    MemMgr_Free(r->jsonText);
    for (SkeletonPageLoad& page : r->pages) {
        MemMgr_Free(page.bytes);
        TextureBuffer_Free(page.pixels);
    }
    delete r;
}

void Sprite_OnImageFileRead(uint8_t* bytes, int32_t size, int32_t requestId) {
    TextureLoadManager& manager = TheTextureLoadManager();
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    ImageLoadRequest* r = manager.FindRequest(requestId);
    if (!r) {
        MemMgr_Free(bytes);
        return;
    }
    --r->jobsInFlight;
    if (!bytes || size <= 0) {
        MemMgr_Free(bytes);
        r->state = kImageNoData;
        return;
    }
    MemMgr_Free(r->data);
    r->data = bytes;
    r->dataSize = size;
    if (IsMainThread()) {
        ImageRequest_StartDecode(r);
    } else {
        r->decodeDue = 1;
    }
}

void ImageRequest_StartDecode(ImageLoadRequest* r) {
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    const uint8_t* b = r->data;
    const auto size = size_t(r->dataSize);
    const char* format = nullptr;
    if (b && size >= 4 && memcmp(b, "GIF8", 4) == 0)
        format = "GIF";
    else if (b && size >= 8 && memcmp(b, "\x89PNG", 4) == 0)
        format = "PNG";
    else if (b && size >= 4 && (memcmp(b, "fioq", 4) == 0 || memcmp(b, "2zoq", 4) == 0))
        format = "QIOF";
    else if (b && size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        format = "JPEG";
    if (!format) {
        r->state = kImageUndecodable;
        return;
    }
    ++r->jobsInFlight;
    bool queued = false;
    if (format[0] == 'Q')
        queued = QIOF_DecodeAsync(b, size, OnDecoded, IdToUser(r->id), -1, 1);
    else
        queued = DecodeAsync(b, size, OnDecoded, IdToUser(r->id));
    if (!queued) {
        --r->jobsInFlight;
        g_pDebugConsole->Output("sprite_add_ext() - couldn't decompress %s\n", format);
        r->state = kImageUndecodable;
    }
}

void Sprite_OnImageDecoded(void* pixels, int32_t width, int32_t height, int32_t requestId) {
    TextureLoadManager& manager = TheTextureLoadManager();
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    ImageLoadRequest* r = manager.FindRequest(requestId);
    if (!r) {
        TextureBuffer_Free(pixels);
        return;
    }
    --r->jobsInFlight;
    if (!pixels || width <= 0 || height <= 0) {
        TextureBuffer_Free(pixels);
        r->state = kImageUndecodable;
        return;
    }
    TextureBuffer_Free(r->pixels);
    r->pixels = static_cast<uint32_t*>(pixels);
    r->width = width;
    r->height = height;
    // Frame records hold 16-bit fields: a larger image is refused rather than cut into truncated
    // frames.
    if (width > INT16_MAX || height > INT16_MAX) {
        r->state = kImageRefused;
        return;
    }
    r->state = CutFrames(r) ? kImageBuild : kImageNoData;
}

// ---- The manager's image list ----

void TextureLoadManager::AddRequest(ImageLoadRequest* r) {
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    if (r->state < kImageWaiting) r->state = kImageWaiting;
    imageRequests.Append(r);
}

ImageLoadRequest* TextureLoadManager::FindRequest(int32_t id) {
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    for (ImageLoadRequest* r = imageRequests.head; r; r = r->next)
        if (r->id == id) return r;
    return nullptr;
}

void TextureLoadManager::MarkSpriteDeleted(int32_t sprite) {
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    for (ImageLoadRequest* r = imageRequests.head; r; r = r->next)
        if (r->sprite == sprite) r->spriteDeleted = 1;
}

bool TextureLoadManager::ProcessImageRequest(ImageLoadRequest* r, bool async) {
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    const auto send = [r](int32_t status) {
        r->doneStatus = status;
        r->donePending = 1;
    };
    switch (r->state) {
    case kImageMade:
    case kImageNew:
        if (async) AddRequest(r);
        r->state = kImageWaiting;
        return false;
    case kImageWaiting:
        if (r->decodeDue) {
            r->decodeDue = 0;
            ImageRequest_StartDecode(r);
        }
        if (r->skeletonRequest && !r->parseQueued && r->pending == 0) QueueParse(r);
        return false;
    case kImageSkeletonPages:
    case kImageSkeletonDecode:
        if (r->cancelled) {
            r->state = kImageCancelled;
        } else if (r->spriteDeleted) {
            r->state = kImageSpriteDeleted;
        } else if (!r->skeleton || r->pages.empty()) {
            r->state = kImageNoSprite;
        } else if (r->state == kImageSkeletonPages) {
            QueuePageReads(r);
            r->state = kImageSkeletonReading;
        } else {
            QueuePageDecodes(r);
            r->state = kImageSkeletonDecoding;
        }
        return false;
    case kImageSkeletonReading:
        if (r->pending == 0) r->state = r->prefetch ? kImageSkeletonDecode : kImageBuild;
        return false;
    case kImageSkeletonDecoding:
        if (r->pending == 0) r->state = kImageBuild;
        return false;
    case kImageBuild: {
        if (r->cancelled) {
            r->state = kImageCancelled;
        } else if (r->spriteDeleted) {
            r->state = kImageSpriteDeleted;
        } else if (CSprite* sprite = Sprite_Get(r->sprite); !sprite) {
            r->state = kImageNoSprite;
        } else {
            r->state = sprite->FinishAsyncLoad(*r) ? kImageBuilt : kImageRefused;
        }
        return false;
    }
    case kImageBuilt:
        send(0);
        r->handedOver = 1;
        r->state = kImageFinished;
        return true;
    case kImageSpriteDeleted:
        send(-2);
        r->state = kImageFinished;
        return false;
    case kImageCancelled:
    case kImageFailed:
        r->state = kImageFinished;
        return false;
    case kImageNoSprite:
        send(-3);
        r->state = kImageFailed;
        return false;
    case kImageNoData:
        send(-4);
        r->state = kImageFailed;
        return false;
    case kImageUndecodable:
        send(-5);
        r->state = kImageFailed;
        return false;
    case kImageRefused:
        send(-6);
        r->state = kImageFailed;
        return false;
    default:
        return false;
    }
}
