// The texture load manager: its lists, lookups, cancelling, the per-frame update, group loads and
// unloads, and the waits for background work. The state machines are texture_requests.cpp.
#include "gfx/texture_load_manager.h"

#include <climits>
#include <mutex>
#include <vector>

#include "base/console.h"
#include "base/job_manager.h"
#include "base/memory_manager.h"
#include "base/timing.h"
#include "gfx/image/image_common.h"
#include "gfx/texture.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_pages.h"
#include "gfx/vertex_builder.h"

namespace {

TextureLoadManager* g_Manager = nullptr;

int32_t NextId(int32_t* counter) {
    const int32_t id = *counter;
    *counter = id == INT32_MAX ? 0 : id + 1;
    return id;
}

// A texture gained or lost its device objects: the group of its page may be fetched now, or no more.
void OnResidency(GRTexture* texture, bool) {
    if (texture && texture->id >= 0) TexturePage_UpdateGroupStatus(texture->id);
}

bool PageInGroup(int32_t page, const TextureGroup* group) {
    for (int32_t p : group->textures)
        if (p == page) return true;
    return false;
}

} // namespace

Mutex& TextureLoadMutex() {
    static Mutex* lock = new Mutex("TextureLoadMutex"); // made once, kept for the process
    return *lock;
}

void TextureLoadManager_Create() {
    if (g_Manager) return;
    g_Manager = new TextureLoadManager;
    g_Manager->Init();
}

TextureLoadManager& TheTextureLoadManager() {
    if (!g_Manager) TextureLoadManager_Create();
    return *g_Manager;
}

TextureLoadManager::TextureLoadManager() = default;

void TextureLoadManager_Init(TextureLoadManager* manager) {
    manager->textureRequests = {};
    manager->groupRequests = {};
    manager->imageRequests = {};
    manager->lock = nullptr;
}

void TextureLoadManager::Init() {
    if (!lock) lock = &TextureLoadMutex();
    GR_Texture_SetResidencyHook(OnResidency);
}

TextureRequest* TextureLoadManager::FindTextureRequest(int32_t id) {
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    for (TextureRequest* r = textureRequests.head; r; r = r->next)
        if (r->id == id) return r;
    return nullptr;
}

TextureRequest* TextureLoadManager::FindRequestForPage(int32_t page, bool prefetch) {
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    for (TextureRequest* r = textureRequests.head; r; r = r->next)
        if (r->page == page && (!prefetch || r->prefetch)) return r;
    return nullptr;
}

GroupRequest* TextureLoadManager::FindGroupRequest(int32_t group, bool prefetch) {
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    for (GroupRequest* r = groupRequests.head; r; r = r->next)
        if (r->group == group && (!prefetch || r->prefetch)) return r;
    return nullptr;
}

TextureRequest* TextureLoadManager::NewTextureRequest(int32_t page, bool prefetch) {
    auto* r = new TextureRequest;
    r->id = NextId(&nextTextureId_);
    r->page = page;
    r->prefetch = prefetch;
    return r;
}

GroupRequest* TextureLoadManager::NewGroupRequest(int32_t group, bool prefetch) {
    auto* r = new GroupRequest;
    r->id = NextId(&nextGroupId_);
    r->group = group;
    r->prefetch = prefetch;
    return r;
}

void TextureLoadManager::DeleteTextureRequest(TextureRequest* r) {
    if (!r) return;
    MemMgr_Free(r->fileName);
    MemMgr_Free(r->bytes);
    TextureBuffer_Free(r->pixels);
    delete r;
}

void TextureLoadManager::CancelGroupLoad(GroupRequest* request, bool alsoPages) {
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    request->cancelled = 1;
    const TextureGroup* record = alsoPages ? TextureGroup_Get(request->group) : nullptr;
    if (!record) return;
    for (TextureRequest* r = textureRequests.head; r; r = r->next)
        if (PageInGroup(r->page, record)) r->cancelled = 1;
}

void TextureLoadManager::CancelGroupLoads(int32_t group, bool alsoPages) {
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    for (GroupRequest* r = groupRequests.head; r; r = r->next)
        if (r->group == group) CancelGroupLoad(r, alsoPages);
}

void TextureLoadManager::CancelPageLoads(int32_t page, bool alsoGroup) {
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    for (TextureRequest* r = textureRequests.head; r; r = r->next)
        if (r->page == page) r->cancelled = 1;
    if (!alsoGroup) return;
    const TexturePage* record = TexturePage_Find(page);
    if (!record || record->group < 0) return;
    // The lock is taken again around the group pass.
    std::lock_guard<Mutex> again(TextureLoadMutex());
    for (GroupRequest* r = groupRequests.head; r; r = r->next)
        if (r->group == record->group) r->cancelled = 1;
}

void TextureLoadManager::WaitForJobs(int32_t group) {
    for (;;) {
        bool busy = false;
        {
            std::lock_guard<Mutex> guard(TextureLoadMutex());
            const TextureGroup* record = group >= 0 ? TextureGroup_Get(group) : nullptr;
            for (TextureRequest* r = textureRequests.head; r && !busy; r = r->next)
                busy = r->jobsInFlight > 0 && (group < 0 || (record && PageInGroup(r->page, record)));
            for (ImageLoadRequest* r = imageRequests.head; r && !busy && group < 0; r = r->next)
                busy = r->jobsInFlight > 0;
        }
        if (!busy) return;
        // Until the worker pool exists the jobs are the main thread's own; then they run elsewhere.
        if (!g_pJobManager || g_pJobManager->QueuedMainThreadJobs() == 0) {
            Timing_Sleep(1000, false);
        } else {
            g_pJobManager->RunMainThreadJobs(0);
        }
    }
}

void TextureLoadManager::Clear() {
    {
        std::lock_guard<Mutex> guard(TextureLoadMutex());
        for (TextureRequest* r = textureRequests.head; r; r = r->next) r->cancelled = 1;
        for (GroupRequest* r = groupRequests.head; r; r = r->next) r->cancelled = 1;
        for (ImageLoadRequest* r = imageRequests.head; r; r = r->next) r->cancelled = 1;
    }
    WaitForJobs(-1);
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    while (TextureRequest* r = textureRequests.head) {
        textureRequests.Unlink(r);
        DeleteTextureRequest(r);
    }
    while (GroupRequest* r = groupRequests.head) {
        groupRequests.Unlink(r);
        delete r;
    }
    while (ImageLoadRequest* r = imageRequests.head) {
        imageRequests.Unlink(r);
        ImageLoadRequest_Destroy(r);
    }
}

void TextureLoadManager::Update() {
    {
        std::lock_guard<Mutex> guard(TextureLoadMutex());
        for (TextureRequest *r = textureRequests.head, *next; r; r = next) {
            next = r->next;
            if (r->state == kTextureFinished) {
                textureRequests.Unlink(r);
                DeleteTextureRequest(r);
            } else {
                ProcessTextureRequest(r, true);
            }
        }
    }
    {
        // Image requests build their sprites here; the lock is re-entrant, so the build may cancel.
        // Their Image Loaded events are posted after the lock is let go: posting takes the request
        // lock, which the async delivery holds while it takes this one. A finished request stays
        // listed until the next step, so the ones gathered here live until then.
        std::vector<ImageLoadRequest*> done;
        {
            std::lock_guard<Mutex> guard(TextureLoadMutex());
            for (ImageLoadRequest *r = imageRequests.head, *next; r; r = next) {
                next = r->next;
                if (r->state == kImageFinished && r->jobsInFlight == 0) {
                    imageRequests.Unlink(r);
                    ImageLoadRequest_Destroy(r);
                } else {
                    ProcessImageRequest(r, true);
                    if (r->donePending) {
                        r->donePending = 0;
                        done.push_back(r);
                    }
                }
            }
        }
        for (ImageLoadRequest* r : done)
            if (imageDone) imageDone(*r, r->doneStatus);
    }
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    for (GroupRequest *r = groupRequests.head, *next; r; r = next) {
        next = r->next;
        if (r->state == kGroupFinished) {
            groupRequests.Unlink(r);
            delete r;
        } else {
            ProcessGroupRequest(r, true);
        }
    }
}

bool TextureLoadManager::LoadGroup(int32_t group, bool prefetch, bool asyncLoad) {
    const TextureGroup* g = TextureGroup_Get(group);
    if (!g) {
        g_pDebugConsole->Output("TextureLoadManager::LoadGroup(): Texture group with index %d not found\n",
                                group);
        return false;
    }
    if (g->type == TEXGROUP_DEFAULT) {
        g_pDebugConsole->Output("TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with "
                                "texturegroup_load() - \"%s\" is of type Default\n",
                                g->name.c_str());
        return true;
    }
    if (g->loaded && (!prefetch || g->fetched)) return true;
    if (FindGroupRequest(group, prefetch)) return false;
    GroupRequest* request = NewGroupRequest(group, prefetch);
    const bool result = ProcessGroupRequest(request, asyncLoad);
    if (asyncLoad) return result;
    delete request;
    g = TextureGroup_Get(group);
    return g && g->loaded && (!prefetch || g->fetched);
}

bool TextureLoadManager::UnloadGroup(int32_t group) {
    TextureGroup* g = TextureGroup_Get(group);
    if (!g) {
        g_pDebugConsole->Output("TextureLoadManager::UnloadGroup(): Texture group with index %d not found\n",
                                group);
        return false;
    }
    if (g->type == TEXGROUP_DEFAULT) {
        g_pDebugConsole->Output(
            "TextureLoadManager::UnloadGroup(): Texture group %s is in WAD and can't be unloaded\n",
            g->name.c_str());
        return false;
    }
    CancelGroupLoads(group, true);
    // No pending draw may use the textures that go now.
    VertexBuilder_Flush();
    for (int32_t page : g->textures) TexturePage_Unload(page);
    TextureGroup_UpdateStatus(group);
    return true;
}
