// The texture-group table: lookups, status, run-time groups. The TGIN loader and the page mapping
// are texture_groups_load.cpp.
#include "gfx/texture_groups.h"

#include <strings.h>

#include <mutex>

#include "base/console.h"
#include "gfx/background.h"
#include "gfx/font/font_table.h"
#include "gfx/sprite.h"
#include "gfx/texture.h"
#include "gfx/texture_groups_internal.h"
#include "gfx/texture_load_manager.h"
#include "gfx/texture_pages.h"
#include "gfx/vertex_builder.h"
#include "io/buffer.h"

namespace texture_group_detail {

GroupTable& Groups() {
    static GroupTable* table = new GroupTable; // lives for the process
    return *table;
}

} // namespace texture_group_detail

using namespace texture_group_detail;

namespace {

constexpr int32_t kGrowBy = 5;

bool OwnTexture(const TexturePage* page) {
    return page && page->texture && !page->borrowed;
}

} // namespace

void TextureGroup_FreeAll() {
    GroupTable& t = Groups();
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    for (TextureGroup* group : t.records) delete group;
    t.records.clear();
    t.idStack.clear();
    t.inUse = 0;
}

TextureGroup* TextureGroup_Get(int32_t index) {
    const GroupTable& t = Groups();
    if (index < 0 || index >= static_cast<int32_t>(t.records.size())) return nullptr;
    TextureGroup* group = t.records[index];
    return group->inUse ? group : nullptr;
}

int32_t TextureGroup_Count() {
    return static_cast<int32_t>(Groups().records.size());
}

TextureGroup* TextureGroup_FindByName(const char* name, int32_t* index) {
    if (!name) return nullptr;
    const GroupTable& t = Groups();
    for (size_t i = 0; i < t.records.size(); ++i) {
        TextureGroup* group = t.records[i];
        if (!group->inUse || strcasecmp(group->name.c_str(), name) != 0) continue;
        if (index) *index = static_cast<int32_t>(i);
        return group;
    }
    return nullptr;
}

TextureGroup* TextureGroup_FindByFont(int32_t font) {
    for (TextureGroup* group : Groups().records) {
        if (!group->inUse) continue;
        for (int32_t f : group->fonts)
            if (f == font) return group;
    }
    return nullptr;
}

void TextureGroup_UpdateStatus(int32_t index) {
    TextureGroup* group = TextureGroup_Get(index);
    if (!group) return;
    group->loaded = group->fetched = true;
    group->failed = false;
    for (int32_t pageIndex : group->textures) {
        if (pageIndex < 0) continue; // a list value that named no page of the file
        const TexturePage* page = TexturePage_Find(pageIndex);
        if (page && page->failed) group->failed = true;
        if (!OwnTexture(page)) {
            group->loaded = group->fetched = false;
            break;
        }
        if (!(page->texture->flags & kTexResident)) group->fetched = false;
    }
}

int32_t TextureGroup_GetStatus(int32_t index) {
    const TextureGroup* group = TextureGroup_Get(index);
    if (!group) return -1;
    if (group->fetched) return 3;
    bool pending;
    {
        std::lock_guard<Mutex> guard(TextureLoadMutex());
        pending = TheTextureLoadManager().FindGroupRequest(index, false) != nullptr;
    }
    if (pending) return group->loaded ? 2 : 1;
    return group->loaded ? 2 : 0;
}

TextureGroup* TextureGroup_Alloc(int32_t* id) {
    GroupTable& t = Groups();
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    for (;;) {
        if (t.inUse == static_cast<int32_t>(t.records.size())) {
            const auto capacity = static_cast<int32_t>(t.records.size());
            for (int32_t i = 0; i < kGrowBy; ++i) {
                t.records.push_back(new TextureGroup);
                t.idStack.push_back(capacity + i);
            }
        }
        const int32_t next = t.idStack[t.inUse++];
        TextureGroup* group = t.records[next];
        if (group->inUse) {
            // The id stays among those in use (it is); the next free one is taken instead.
            g_pDebugConsole->Output("Trying to reuse texture group ID %d which is still in use!\n", next);
            continue;
        }
        *group = TextureGroup{};
        group->type = TEXGROUP_ADDED;
        group->inUse = true;
        if (id) *id = next;
        return group;
    }
}

bool TextureGroup_Delete(int32_t index) {
    TextureGroup* group = TextureGroup_Get(index);
    if (!group || group->type != TEXGROUP_ADDED) return false;
    TextureLoadManager& manager = TheTextureLoadManager();
    manager.CancelGroupLoads(index, true);
    // Reads and decodes of its pages report before anything of the group goes.
    manager.WaitForJobs(index);
    VertexBuilder_Flush();
    for (int32_t pageIndex : group->textures) {
        TexturePage* page = TexturePage_Find(pageIndex);
        if (!page) continue;
        TexturePage_Unload(pageIndex);
        // The page keeps its slot; it no longer names the group, whose id goes to the next one.
        if ((page = TexturePage_Find(pageIndex))) page->group = -1;
    }
    // The reference texturegroup_add took on each buffer goes. LEAST(io): the buffer table does not
    // yet refuse to delete a buffer whose count is above zero (no script can delete one yet).
    for (IBuffer* buffer : group->buffers) {
        if (!buffer) continue;
        if (--buffer->asyncUseCount < 0) {
            g_pDebugConsole->Output("Decrementing buffer ref count to less than zero\n");
            buffer->asyncUseCount = 0;
        }
    }
    group->buffers.clear();
    group->files.clear();
    TextureGroup_UpdateStatus(index);
    GroupTable& t = Groups();
    std::lock_guard<Mutex> guard(TextureLoadMutex());
    t.idStack[--t.inUse] = index;
    group->name.clear();
    group->extension.clear();
    // Each listed font of the data file gets its FONT-chunk font back; each added one is deleted.
    for (int32_t font : group->fonts) {
        if (font < Font_GetLoadedCount())
            Font_RestoreLoaded(font);
        else
            Font_Delete(font);
    }
    // Each listed tileset likewise.
    for (int32_t tileset : group->tilesets) {
        if (tileset < Background_GetOriginalCount())
            Background_Restore(tileset);
        else
            Background_Delete(tileset);
    }
    // And each listed sprite.
    for (int32_t sprite : group->sprites) {
        if (sprite < Sprite_DataFileCount())
            Sprite_RestoreLoaded(sprite);
        else
            Sprite_Delete(sprite);
    }
    group->sprites.clear();
    group->fonts.clear();
    group->tilesets.clear();
    group->inUse = false;
    return true;
}
