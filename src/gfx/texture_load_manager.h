// The texture load manager: turns a need for a texture page, or a whole texture group, into file
// reads, image decoding and texture creation, at once on the calling thread or a state a frame in
// the background while drawing goes on with a lent placeholder (texture_pages.h).
//
// Requests and their states (the numbers are the program's):
//   texture request: 0 new, 1 read the page's file, 2 waiting for the read, 3 choose a decoder,
//     4 decoding, 5 make the texture from the bytes, 6 make it from decoded pixels, 7 put it on the
//     GPU, 8 done, 9 cancelled, 11 no such page, 12 file missing or unreadable, 13 decoding
//     failed, 10 finished (freed by the next Update);
//   group request: 0 new (one texture request per page), 1 waiting, 2 loaded, 3 cancelled,
//     5 no such group, 6 failed, 4 finished (freed by the next Update).
//
// Threads: file reads and decoders run as job-manager jobs (on workers once the pool exists, else
// in the frame's wait). Their callbacks take "TextureLoadMutex", find their request by id and only
// store results and the next state; pages, groups and textures change on the main thread alone.
// A request keeps the bytes a decoder reads until that decoder has reported: requests with jobs in
// flight are never freed, and clearing the manager cancels every request and waits for its jobs.
#pragma once

#include <atomic>
#include <cstdint>

#include "gfx/image_load_request.h"
#include "platform/sync.h"

enum TextureRequestState : int32_t {
    kTextureNew = 0,
    kTextureRead = 1,
    kTextureWaitingForFile = 2,
    kTextureChooseDecoder = 3,
    kTextureDecoding = 4,
    kTextureFromBytes = 5,
    kTextureFromPixels = 6,
    kTexturePrefetch = 7,
    kTextureDone = 8,
    kTextureCancelled = 9,
    kTextureFinished = 10,
    kTextureNoPage = 11,
    kTextureNoFile = 12,
    kTextureDecodeFailed = 13,
};

enum GroupRequestState : int32_t {
    kGroupNew = 0,
    kGroupWaiting = 1,
    kGroupLoaded = 2,
    kGroupCancelled = 3,
    kGroupFinished = 4,
    kGroupMissing = 5,
    kGroupFailed = 6,
};

// Decoders a texture request chooses by the file's first bytes.
enum TextureDecoderKind : int32_t {
    kDecoderPng = 1,
    kDecoderQiof = 2,
    kDecoderGif = 3,
    kDecoderJpeg = 4,
    kDecoderOther = 5,
};

struct TextureRequest {
    int32_t id = 0;
    int32_t page = -1;
    uint8_t prefetch = 0;     // also make the GPU texture
    char* fileName = nullptr; // owned (memory manager)
    uint8_t* bytes = nullptr; // the file's bytes (memory manager), until a texture takes them
    uint32_t size = 0;
    uint32_t* pixels = nullptr; // decoded texels (TextureBuffer_Free)
    int32_t width = 0, height = 0;
    int32_t decoder = 0; // 1 PNG, 2 QIOF, 3 GIF, 4 JPEG, 5 other
    std::atomic<int32_t> state{0};
    uint8_t cancelled = 0;
    uint8_t ok = 1;           // reports success (cleared by states 11, 12 and 13)
    int32_t jobsInFlight = 0; // background reads and decodes that have not reported (under the lock)
    TextureRequest* prev = nullptr;
    TextureRequest* next = nullptr;
};

struct GroupRequest {
    int32_t id = 0;
    int32_t group = -1;
    uint8_t prefetch = 0;
    std::atomic<int32_t> state{0};
    uint8_t cancelled = 0;
    uint8_t ok = 1; // reports success (cleared by states 5 and 6)
    GroupRequest* prev = nullptr;
    GroupRequest* next = nullptr;
};

template <typename T>
struct RequestList {
    T* head = nullptr;
    T* tail = nullptr;
    int32_t count = 0;

    void Append(T* r) {
        r->prev = tail;
        r->next = nullptr;
        (tail ? tail->next : head) = r;
        tail = r;
        ++count;
    }
    void Unlink(T* r) {
        (r->prev ? r->prev->next : head) = r->next;
        (r->next ? r->next->prev : tail) = r->prev;
        r->prev = r->next = nullptr;
        --count;
    }
};

class TextureLoadManager {
public:
    TextureLoadManager();
    // Makes the lock "TextureLoadMutex" (once) and joins the texture objects' residency reports,
    // which keep the groups' fetched flags current.
    void Init();

    // texturegroup_load: queue (or with async clear, do) the load of a dynamic group's pages.
    bool LoadGroup(int32_t group, bool prefetch, bool async);
    // texturegroup_unload: cancel the group's loads and unload its pages.
    bool UnloadGroup(int32_t group);
    // Steps every request once (start of the frame's Draw section, main thread).
    void Update();

    // Searches under the lock. A group request matches a prefetch search only when it prefetches;
    // any request of the group matches otherwise.
    TextureRequest* FindTextureRequest(int32_t id);
    TextureRequest* FindRequestForPage(int32_t page, bool prefetch);
    GroupRequest* FindGroupRequest(int32_t group, bool prefetch);

    // A new request (not yet in a list) with the next id of its counter.
    TextureRequest* NewTextureRequest(int32_t page, bool prefetch);
    GroupRequest* NewGroupRequest(int32_t group, bool prefetch);
    // With async one step (a new request is appended to its list first), else to the end, after
    // which the caller deletes the request. -> whether the request succeeded so far.
    bool ProcessTextureRequest(TextureRequest* request, bool async);
    bool ProcessGroupRequest(GroupRequest* request, bool async);
    void DeleteTextureRequest(TextureRequest* request);

    // Marks requests cancelled under the (re-entrant) lock. CancelGroupLoad: the group request,
    // and with alsoPages the texture requests of every page of its group when the group record
    // is in use. CancelGroupLoads: that for every request of the group. CancelPageLoads: the
    // page's texture requests, and with alsoGroup every request of the page's group.
    void CancelGroupLoad(GroupRequest* request, bool alsoPages);
    void CancelGroupLoads(int32_t group, bool alsoPages);
    void CancelPageLoads(int32_t page, bool alsoGroup);

    // ---- Image requests (sprites made at run time) ----

    // Appends a request of ImageLoadRequest_Init (state 1: waiting for its bytes).
    void AddRequest(ImageLoadRequest* request);
    // The image request of an id, under the lock.
    ImageLoadRequest* FindRequest(int32_t id);
    // One step of an image request (main thread): builds the sprite of a decoded one and sends its
    // status -> whether it finished with success.
    bool ProcessImageRequest(ImageLoadRequest* request, bool async);
    // Sprite_Delete: the sprite's requests end without building it.
    void MarkSpriteDeleted(int32_t sprite);
    // The status of a finished image request (0 built, negative failures) for the game: the
    // asynchronous sprite loading fills it; empty, none is sent.
    void (*imageDone)(const ImageLoadRequest& request, int32_t status) = nullptr;
    // Waits until no texture request of the group's pages (every request for -1) has a read or
    // decode in flight, running main-thread jobs meanwhile.
    void WaitForJobs(int32_t group);
    // Cancels every request, waits for their background work and frees them (game end).
    void Clear();

    RequestList<TextureRequest> textureRequests;
    RequestList<GroupRequest> groupRequests;
    RequestList<ImageLoadRequest> imageRequests;
    uint8_t autoload = 1; // drawing a page that is not loaded queues its load
    uint8_t debug = 0;    // texturegroup_set_mode's debug view
    uint8_t async = 1;    // loads run in the background
    int32_t placeholderSprite = -1;
    Mutex* lock = nullptr; // "TextureLoadMutex", made by Init

private:
    int32_t nextTextureId_ = 0;
    int32_t nextGroupId_ = 0;
};

// A manager's initial state: three empty lists, no lock attached yet, every setting as made.
void TextureLoadManager_Init(TextureLoadManager* manager);

// The program's manager: made at the start-up stage "Create Error Form"; made on first use by
// callers that skip start-up (tests, tools). It lives for the process.
void TextureLoadManager_Create();
TextureLoadManager& TheTextureLoadManager();
// "TextureLoadMutex".
Mutex& TextureLoadMutex();
