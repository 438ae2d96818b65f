// The texture and group request state machines of the texture load manager, the page files'
// names, and the completions of background reads and decodes.
//
// Completions run on job-manager workers (or in the frame's wait until the pool exists): under
// "TextureLoadMutex" they find their request by id, store what they made and set the next state;
// nothing else. Everything else here runs on the main thread.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/image/gif.h"
#include "gfx/image/jpeg.h"
#include "gfx/image/png.h"
#include "gfx/image/qiof.h"
#include "gfx/texture.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_load_manager.h"
#include "gfx/texture_pages.h"
#include "io/buffer.h"
#include "io/file_read.h"

namespace {

// Decoders of the page files get option 1: scalable PNG pages are halved by the global texture
// scale, GIF pages have their transparent texels filled.
constexpr uint8_t kDecodeOption = 1;

void* IdToUser(int32_t id) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(id));
}
int32_t UserToId(void* user) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(user));
}

bool OwnTexture(const TexturePage* page) {
    return page && page->texture && !page->borrowed;
}

void MarkFailed(int32_t index) {
    if (TexturePage* page = TexturePage_Find(index)) page->failed = -1;
}

void FreeBytes(TextureRequest* r) {
    MemMgr_Free(r->bytes);
    r->bytes = nullptr;
    r->size = 0;
}

void FreePixels(TextureRequest* r) {
    TextureBuffer_Free(r->pixels);
    r->pixels = nullptr;
}

char* CopyText(const std::string& text) {
    auto* copy = static_cast<char*>(MemMgr_AllocNoClear(text.size() + 1));
    if (copy) memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Where the page's image comes from: a file name, or (a script-added group's page from a buffer)
// a copy of the buffer's bytes -> false when the page has neither.
bool PageSource(int32_t index, const TexturePage* page, std::string* name, TextureRequest* r) {
    const TextureGroup* group = TextureGroup_Get(page->group);
    if (!group) {
        *name = "texture_" + std::to_string(page->dataFilePage) + ".brtex";
        return true;
    }
    if (group->type != TEXGROUP_ADDED) {
        const std::string file = group->name + "_" + std::to_string(page->groupFile) + group->extension;
        *name = group->directory.empty() ? file : group->directory + "/" + file;
        return true;
    }
    for (size_t at = 0; at < group->textures.size(); ++at) {
        if (group->textures[at] != index) continue;
        if (at < group->files.size() && !group->files[at].empty()) {
            *name = group->files[at];
            return true;
        }
        const IBuffer* buffer = at < group->buffers.size() ? group->buffers[at] : nullptr;
        if (!buffer || !buffer->data || buffer->size == 0) return false;
        r->bytes = static_cast<uint8_t*>(MemMgr_AllocNoClear(buffer->size));
        if (!r->bytes) return false;
        memcpy(r->bytes, buffer->data, buffer->size);
        r->size = buffer->size;
        return true;
    }
    return false;
}

// ---- Completions (any thread) ----

void OnFileRead(uint8_t* block, int32_t size, void* user) {
    TextureLoadManager& manager = TheTextureLoadManager();
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    TextureRequest* r = manager.FindTextureRequest(UserToId(user));
    if (!r) {
        MemMgr_Free(block);
        return;
    }
    --r->jobsInFlight;
    r->bytes = block;
    r->size = block ? static_cast<uint32_t>(size) : 0;
    r->state = !block ? kTextureNoFile : r->prefetch ? kTextureChooseDecoder : kTextureFromBytes;
}

void OnDecoded(void* pixels, int32_t width, int32_t height, void* user) {
    TextureLoadManager& manager = TheTextureLoadManager();
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    TextureRequest* r = manager.FindTextureRequest(UserToId(user));
    if (!r) {
        TextureBuffer_Free(pixels);
        return;
    }
    --r->jobsInFlight;
    if (!pixels) {
        r->state = kTextureDecodeFailed;
        return;
    }
    r->pixels = static_cast<uint32_t*>(pixels);
    r->width = width;
    r->height = height;
    r->state = kTextureFromPixels;
}

// ---- Texture requests (main thread) ----

bool Starts(const TextureRequest* r, const void* magic, uint32_t length) {
    return r->size >= length && memcmp(r->bytes, magic, length) == 0;
}

// Starts the background decoder the file's first bytes call for -> the kind, 0 when none was started.
int32_t StartDecoder(TextureRequest* r) {
    static const uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
    static const uint8_t kJpeg[3] = {0xFF, 0xD8, 0xFF};
    static const uint8_t kAstc[4] = {0x13, 0xAB, 0xA1, 0x5C};
    void* user = IdToUser(r->id);
    if (Starts(r, "GIF8", 4))
        return GIF_DecodeAsync(r->bytes, r->size, OnDecoded, user, -1, kDecodeOption) ? kDecoderGif : 0;
    if (Starts(r, kPng, 4))
        return PNG_DecodeAsync(r->bytes, r->size, OnDecoded, user, -1, kDecodeOption) ? kDecoderPng : 0;
    if (Starts(r, "fioq", 4) || Starts(r, "2zoq", 4))
        return QIOF_DecodeAsync(r->bytes, r->size, OnDecoded, user, -1, kDecodeOption) ? kDecoderQiof : 0;
    if (Starts(r, kJpeg, 3))
        return JPEG_DecodeAsync(r->bytes, r->size, OnDecoded, user, -1, kDecodeOption) ? kDecoderJpeg : 0;
    if (Starts(r, kAstc, 4)) r->decoder = kDecoderOther;
    return 0;
}

// Makes the page's texture from the request's bytes (the texture takes them) -> the texture, or
// null when the bytes are no image a texture reads (they are freed).
GRTexture* TextureFromBytes(TextureRequest* r) {
    if (g_TextureDebugMessages)
        g_pDebugConsole->Output("Loaded texture - %s - %d(%08x)\n", r->fileName ? r->fileName : "", r->size,
                                r->size);
    TextureInfo info{};
    GRTexture* texture = Texture_CreateFromImage(r->bytes, r->size, &info, true);
    if (!texture) {
        FreeBytes(r);
        return nullptr;
    }
    r->bytes = nullptr;
    r->size = 0;
    TexturePage_SetLoadedTexture(r->page, texture, info.width, info.height);
    return texture;
}

// A cancelled request, or one whose page has its own texture by now, needs no bytes: they are freed
// and the request moves on -> true when it did.
bool SkipsLoad(TextureRequest* r, const TexturePage* page, int32_t afterLoad) {
    if (!r->cancelled && !OwnTexture(page)) return false;
    FreeBytes(r);
    r->state = r->cancelled ? kTextureCancelled : afterLoad;
    return true;
}

void StepTexture(TextureLoadManager& manager, TextureRequest* r, bool async) {
    TexturePage* page = TexturePage_Find(r->page);
    const int32_t afterLoad = r->prefetch ? kTexturePrefetch : kTextureDone;
    switch (r->state.load()) {
    case kTextureNew:
        r->state = page ? kTextureRead : kTextureNoPage;
        if (async) {
            std::lock_guard<Mutex> guard(TextureLoadMutex());
            manager.textureRequests.Append(r);
        }
        return;
    case kTextureRead: {
        if (SkipsLoad(r, page, afterLoad)) return;
        if (!page) {
            r->state = kTextureNoPage;
            return;
        }
        std::string name;
        if (!PageSource(r->page, page, &name, r)) {
            r->state = kTextureNoFile;
            return;
        }
        if (!name.empty()) {
            MemMgr_Free(r->fileName);
            r->fileName = CopyText(name);
            int32_t size = 0;
            if (SaveFileExists(name.c_str())) {
                r->bytes = ReadSaveFile(name.c_str(), &size);
            } else if (async) {
                std::lock_guard<Mutex> guard(TextureLoadMutex());
                r->state = kTextureWaitingForFile;
                ++r->jobsInFlight;
                if (!ReadBundleFileAsync(name.c_str(), OnFileRead, IdToUser(r->id))) {
                    --r->jobsInFlight;
                    r->state = kTextureNoFile;
                }
                return;
            } else {
                r->bytes = ReadBundleFile(name.c_str(), &size);
            }
            r->size = r->bytes ? static_cast<uint32_t>(size) : 0;
        }
        r->state = !r->bytes              ? kTextureNoFile
                   : async && r->prefetch ? kTextureChooseDecoder
                                          : kTextureFromBytes;
        return;
    }
    case kTextureChooseDecoder: {
        if (SkipsLoad(r, page, afterLoad)) return;
        if (!r->bytes) {
            r->state = kTextureNoFile;
            return;
        }
        std::lock_guard<Mutex> guard(TextureLoadMutex());
        r->state = kTextureDecoding;
        ++r->jobsInFlight;
        const int32_t kind = StartDecoder(r);
        if (kind) {
            r->decoder = kind;
            return;
        }
        // No decoder for these bytes, or none could start: the texture decodes them when it is drawn.
        --r->jobsInFlight;
        r->state = kTextureFromBytes;
        return;
    }
    case kTextureFromBytes:
        if (SkipsLoad(r, page, afterLoad)) return;
        if (!page) {
            FreeBytes(r);
            r->state = kTextureNoPage;
            return;
        }
        if (!r->bytes) {
            r->state = kTextureNoFile;
            return;
        }
        r->state = TextureFromBytes(r) ? afterLoad : kTextureDecodeFailed;
        return;
    case kTextureFromPixels: {
        if (r->cancelled || !page || OwnTexture(page)) {
            FreeBytes(r);
            FreePixels(r);
            r->state = r->cancelled ? kTextureCancelled : !page ? kTextureNoPage : kTextureDone;
            return;
        }
        GRTexture* texture = TextureFromBytes(r);
        if (texture) GR_Texture_PrefetchWithPixels(texture, r->pixels, r->width, r->height);
        FreePixels(r);
        r->state = texture ? kTextureDone : kTextureDecodeFailed;
        return;
    }
    case kTexturePrefetch:
        if (r->cancelled) {
            r->state = kTextureCancelled;
            return;
        }
        if (OwnTexture(page)) GR_Texture_Prefetch(page->texture);
        r->state = kTextureDone;
        return;
    case kTextureDone:
    case kTextureCancelled:
        TexturePage_UpdateGroupStatus(r->page);
        r->state = kTextureFinished;
        return;
    case kTextureNoFile:
    case kTextureDecodeFailed:
        // Marked here, on the main thread, whichever thread found the file missing or undecodable.
        MarkFailed(r->page);
        [[fallthrough]];
    case kTextureNoPage:
        TexturePage_UpdateGroupStatus(r->page);
        r->ok = 0;
        r->state = kTextureFinished;
        return;
    default: // waiting for a read or a decoder, or finished
        return;
    }
}

// ---- Group requests (main thread) ----

void StepGroup(TextureLoadManager& manager, GroupRequest* r, bool async) {
    const TextureGroup* group = TextureGroup_Get(r->group);
    switch (r->state.load()) {
    case kGroupNew:
        if (group) {
            // The page list is copied: a synchronous load below may change the group.
            const std::vector<int32_t> pages = group->textures;
            bool requested = false;
            for (int32_t page : pages) {
                if (page < 0) continue; // a list value that named no page of the file
                TextureRequest* t = manager.NewTextureRequest(page, r->prefetch);
                manager.ProcessTextureRequest(t, async);
                if (!async) manager.DeleteTextureRequest(t);
                requested = true;
            }
            // A group without pages has no page load to tell its status.
            if (!requested) TextureGroup_UpdateStatus(r->group);
            r->state = kGroupWaiting;
        } else {
            r->state = kGroupMissing;
        }
        if (async) {
            std::lock_guard<Mutex> guard(TextureLoadMutex());
            manager.groupRequests.Append(r);
        }
        return;
    case kGroupWaiting:
        if (r->cancelled) {
            r->state = kGroupCancelled;
        } else if (!group) {
            r->state = kGroupMissing;
        } else if (group->failed) {
            r->state = kGroupFailed;
        } else if (group->loaded && (!r->prefetch || group->fetched)) {
            r->state = kGroupLoaded;
        }
        return;
    case kGroupLoaded:
    case kGroupCancelled:
        r->state = kGroupFinished;
        return;
    case kGroupMissing:
    case kGroupFailed:
        r->ok = 0;
        r->state = kGroupFinished;
        return;
    default:
        return;
    }
}

} // namespace

bool TextureLoadManager::ProcessTextureRequest(TextureRequest* r, bool asyncStep) {
    if (asyncStep) {
        StepTexture(*this, r, true);
        return r->ok;
    }
    // To the end; a state that no step moves on (none, on this path) ends the run.
    for (int32_t state = r->state; state != kTextureFinished; state = r->state) {
        StepTexture(*this, r, false);
        if (r->state == state) break;
    }
    return r->ok;
}

bool TextureLoadManager::ProcessGroupRequest(GroupRequest* r, bool asyncStep) {
    if (asyncStep) {
        StepGroup(*this, r, true);
        return r->ok;
    }
    // To the end; a group that stays loaded but not yet on the GPU (no device) ends the run.
    for (int32_t state = r->state; state != kGroupFinished; state = r->state) {
        StepGroup(*this, r, false);
        if (r->state == state) break;
    }
    return r->ok;
}
