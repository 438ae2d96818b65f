// Image load requests: one image a sprite receives at run time (sprite_add_ext from a file or an
// address, skeleton sprites from a ".json" file), carried through the texture load manager's
// image list while its bytes are read and decoded away from the main thread.
//
// States (the numbers are the program's): -1 made, 0 new, 1 waiting for the bytes (moved on only by
// the completions below); a ".json" request then: 2 read the atlas pages' images, 3 waiting for
// them, 4 decode them (prefetching requests), 5 waiting for the decodes; 6 build on the main thread, 7 built,
// 8 sprite deleted, 9 cancelled, 10 failed after its status went out, 11 finished (freed by the next Update),
// 12 no sprite in the slot, 13 no bytes, 14 not decoded (unknown format or failed decode), 15 the sprite
// refused the image. Statuses handed to the
// manager's `imageDone` hook: 0 built, -2 sprite deleted, -3 no sprite, -4 no bytes, -5 not
// decoded, -6 refused.
//
// Threads: the completions run on job workers (or the main thread's job queue); they take
// "TextureLoadMutex", find their request by id and store only bytes, pixels, frame records and the
// next state. A request with a read or decode in flight is never freed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/tpage_entry.h"

class CSkeletonSprite;

enum ImageRequestState : int32_t {
    kImageMade = -1,
    kImageNew = 0,
    kImageWaiting = 1,
    kImageSkeletonPages = 2,
    kImageSkeletonReading = 3,
    kImageSkeletonDecode = 4,
    kImageSkeletonDecoding = 5,
    kImageBuild = 6,
    kImageBuilt = 7,
    kImageSpriteDeleted = 8,
    kImageCancelled = 9,
    kImageFailed = 10,
    kImageFinished = 11,
    kImageNoSprite = 12,
    kImageNoData = 13,
    kImageUndecodable = 14,
    kImageRefused = 15,
};

// An atlas page of a ".json" request: recorded by the parse, then read and (prefetching) decoded.
struct SkeletonPageLoad {
    std::string path;
    int32_t index = 0;        // in the atlas
    uint8_t* bytes = nullptr; // the image file (memory manager), until a texture takes it
    int32_t size = 0;
    uint32_t* pixels = nullptr; // decoded (TextureBuffer_Free)
    int32_t width = 0, height = 0;
};

struct ImageLoadRequest {
    int32_t id = 0;
    int32_t sprite = -1;
    int32_t frames = 0; // negative counts stored as 0
    int32_t xOrigin = 0, yOrigin = 0;
    uint8_t prefetch = 0;
    char* fileName = nullptr; // owned copy (memory manager)
    uint8_t* data = nullptr;  // the file's bytes (memory manager)
    int32_t dataSize = 0;
    uint32_t* pixels = nullptr; // decoded texels (TextureBuffer_Free), until the sprite takes them
    int32_t width = 0, height = 0;
    TPageEntry* records = nullptr; // one per frame (new[]); page -1 until the sprite's page exists
    int32_t recordCount = 0;
    float bboxLeft = 0, bboxRight = 0, bboxTop = 0, bboxBottom = 0; // frame pixels, inclusive
    CSkeletonSprite* skeleton = nullptr;                            // ".json" requests
    // ".json" requests: the folder of the two files, their texts (memory manager), the reads still
    // pending (texts, then page images, then decodes) and the atlas pages the parse recorded.
    std::string folder;
    uint8_t* atlasText = nullptr;
    int32_t atlasLength = 0;
    uint8_t* jsonText = nullptr;
    int32_t jsonLength = 0;
    std::atomic<int32_t> pending{0};
    uint8_t skeletonRequest = 0;
    uint8_t parseQueued = 0;
    std::vector<SkeletonPageLoad> pages;
    int32_t httpStatus = 200;
    int32_t state = kImageMade;
    uint8_t cancelled = 0;
    uint8_t spriteDeleted = 0;
    uint8_t handedOver = 0;   // the sprite took the records and the skeleton
    uint8_t decodeDue = 0;    // bytes arrived off the main thread: the next step starts the decode
    int32_t jobsInFlight = 0; // reads and decodes that have not reported (under the lock)
    // A finished request's status for the manager's `imageDone`, which its step calls once the
    // lock is let go (the hook posts an event under the request lock, taken before this one).
    int32_t doneStatus = 0;
    uint8_t donePending = 0;
    ImageLoadRequest* prev = nullptr;
    ImageLoadRequest* next = nullptr;
};

// A new request with the next id (0 after the largest positive one) -> the caller hands it to the
// manager (TextureLoadManager::AddRequest).
ImageLoadRequest* ImageLoadRequest_Init(const char* name, int32_t sprite, int32_t frames, int32_t xOrigin,
                                        int32_t yOrigin, bool prefetch);
// The id the next request takes (tests reach the counter's end with it).
void ImageLoadRequest_SetNextId(int32_t id);
// Frees the name, bytes and pixels; the records and the skeleton unless the sprite took them.
void ImageLoadRequest_Destroy(ImageLoadRequest* request);

// Completions (any thread). The bytes (memory manager; null: the read failed) become the request's
// and its decode starts, at once on the main thread, else at the request's next step (jobs are
// queued from the main thread only); an unknown request frees them.
void Sprite_OnImageFileRead(uint8_t* bytes, int32_t size, int32_t requestId);
// Starts the background decoder the bytes' signature names (PNG, JPEG, GIF); state 13 when none
// does or it cannot be queued. Main thread, under the manager's lock.
void ImageRequest_StartDecode(ImageLoadRequest* request);
// The decoded pixels (null: failed) cut into the request's frame records and box -> state 6.
void Sprite_OnImageDecoded(void* pixels, int32_t width, int32_t height, int32_t requestId);
