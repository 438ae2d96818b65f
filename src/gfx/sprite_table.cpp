// The sprite table: stable indices, owned names with a hash index, and the sprites of the data file.
#include <cstring>
#include <vector>

#include "base/memory_manager.h"
#include "base/murmur_hash.h"
#include "base/open_hash_map.h"
#include "gfx/skeleton_instance.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "gfx/sprite_internal.h"
#include "gfx/texture_load_manager.h"

namespace {

// Keys are the table's own name texts: the index never owns them, and a name leaves the index
// before its text is freed.
struct SpriteNameTraits {
    static int32_t Hash(const char* const& name) {
        return static_cast<int32_t>(MurmurHash3(name, static_cast<int32_t>(strlen(name)), 0) & 0x7FFFFFFF);
    }
    static bool Equal(const char* const& a, const char* const& b) { return strcmp(a, b) == 0; }
};

struct SpriteTable {
    std::vector<CSprite*> sprites; // null: an empty slot
    std::vector<char*> names;      // memory manager; null with an empty slot
    // The data file's sprites as loaded, so a run-time texture group can give one back.
    int32_t dataFileCount = 0;
    std::vector<CSprite*> dataFileSprites;
    OpenHashMap<const char*, int32_t, SpriteNameTraits> index{8};
};

// The table lives for the process: sprites left at exit are not destroyed after the texture table
// and the loader they would free their pages through.
SpriteTable& Table() {
    static auto* table = new SpriteTable;
    return *table;
}

bool InRange(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(Table().sprites.size());
}

char* CopyName(const char* name) {
    const size_t length = strlen(name);
    auto* copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    memcpy(copy, name, length + 1);
    return copy;
}

// Takes the name out of the index (only where it maps to this slot) and frees it.
void DropName(int32_t slot) {
    SpriteTable& t = Table();
    char*& name = t.names[size_t(slot)];
    if (!name) return;
    if (const int32_t* found = t.index.Find(name); found && *found == slot) t.index.Remove(name);
    MemMgr_Free(name);
    name = nullptr;
}

void SetName(int32_t slot, const char* name) {
    SpriteTable& t = Table();
    DropName(slot);
    t.names[size_t(slot)] = CopyName(name);
    t.index.Insert(t.names[size_t(slot)], slot);
}

int32_t AppendSlot(CSprite* sprite, const char* name) {
    SpriteTable& t = Table();
    const auto slot = static_cast<int32_t>(t.sprites.size());
    t.sprites.push_back(sprite);
    t.names.push_back(nullptr);
    if (sprite) {
        char fallback[32];
        if (!name) {
            snprintf(fallback, sizeof fallback, "__newsprite%d", slot);
            name = fallback;
        }
        SetName(slot, name);
        sprite->name = t.names[size_t(slot)];
        sprite->index = slot;
    }
    return slot;
}

} // namespace

int32_t Sprite_AddNew(const char* name) {
    return AppendSlot(new CSprite, name);
}

void Sprite_AddLoaded(CSprite* sprite, const char* name) {
    SpriteTable& t = Table();
    AppendSlot(sprite, name);
    t.dataFileSprites.push_back(sprite);
    t.dataFileCount = static_cast<int32_t>(t.dataFileSprites.size());
}

void Sprite_SetSlot(int32_t index, CSprite* sprite, const char* name) {
    if (!InRange(index)) {
        delete sprite;
        return;
    }
    SpriteTable& t = Table();
    if (t.sprites[size_t(index)] != sprite) delete t.sprites[size_t(index)];
    t.sprites[size_t(index)] = sprite;
    if (!sprite) {
        DropName(index);
        return;
    }
    if (name || !t.names[size_t(index)]) {
        char fallback[32];
        snprintf(fallback, sizeof fallback, "__newsprite%d", index);
        // The name may be the slot's own text: copy it before the old one goes.
        char* copy = CopyName(name ? name : fallback);
        SetName(index, copy);
        MemMgr_Free(copy);
    }
    sprite->name = t.names[size_t(index)];
    sprite->index = index;
}

void Sprite_RestoreLoaded(int32_t index) {
    SpriteTable& t = Table();
    if (index < 0 || index >= t.dataFileCount) return;
    CSprite* loaded = t.dataFileSprites[size_t(index)];
    if (!loaded) {
        Sprite_Delete(index);
        return;
    }
    Sprite_SetSlot(index, loaded, nullptr);
}

void Sprite_DropLast(int32_t index) {
    SpriteTable& t = Table();
    if (index != static_cast<int32_t>(t.sprites.size()) - 1 || index < t.dataFileCount) return;
    DropName(index);
    delete t.sprites.back();
    t.sprites.pop_back();
    t.names.pop_back();
}

CSprite* Sprite_Get(int32_t index) {
    return InRange(index) ? Table().sprites[size_t(index)] : nullptr;
}

bool Sprite_Exists(int32_t index) {
    return Sprite_Get(index) != nullptr;
}

const char* Sprite_GetName(int32_t index) {
    if (!Sprite_Get(index)) return "<undefined>";
    const char* name = Table().names[size_t(index)];
    return name ? name : "<undefined>";
}

int32_t Sprite_FindByName(const char* name) {
    if (!name) return -1;
    const int32_t* found = Table().index.Find(name);
    return found ? *found : -1;
}

int32_t Sprite_CountLive() {
    int32_t count = 0;
    for (const CSprite* sprite : Table().sprites) count += sprite != nullptr;
    return count;
}

int32_t Sprite_Count() {
    return static_cast<int32_t>(Table().sprites.size());
}

void Sprite_CollectIds(std::vector<int32_t>& ids) {
    const auto& sprites = Table().sprites;
    for (size_t i = 0; i < sprites.size(); ++i)
        if (sprites[i]) ids.push_back(static_cast<int32_t>(i));
}

int32_t Sprite_DataFileCount() {
    return Table().dataFileCount;
}

CSprite* Sprite_GetDataFileSprite(int32_t index) {
    SpriteTable& t = Table();
    if (index < 0 || index >= t.dataFileCount) return nullptr;
    return t.dataFileSprites[size_t(index)];
}

bool Sprite_Delete(int32_t index) {
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return false;
    SpriteTable& t = Table();
    // An image request still loading for the slot ends without building it.
    TheTextureLoadManager().MarkSpriteDeleted(index);
    if (index < t.dataFileCount && t.dataFileSprites[size_t(index)] == sprite)
        t.dataFileSprites[size_t(index)] = nullptr;
    delete sprite;
    t.sprites[size_t(index)] = nullptr;
    DropName(index);
    return true;
}

void Sprite_Clear() {
    SpriteTable& t = Table();
    t.index.Destroy();
    for (CSprite* sprite : t.sprites) delete sprite;
    for (char* name : t.names) MemMgr_Free(name);
    t.sprites.clear();
    t.names.clear();
    t.dataFileSprites.clear();
    t.dataFileCount = 0;
}

void Sprite_FreeAll() {
    // Deleting a sprite releases its textures.
    Sprite_Clear();
}

int32_t Sprite_GetFrameCount(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) return 0;
    if (sprite->type != SPRITE_TYPE_SKELETON) return sprite->frameCount;
    // A skeleton sprite's frames are those of its default animation; the pose is not kept.
    if (!sprite->skeleton || !sprite->skeleton->data) return 1;
    const std::unique_ptr<CSkeletonInstance> skeleton(CSkeletonInstance_Init(sprite));
    const int32_t frames = static_cast<int32_t>(skeleton->GetTrackDurationFrames(sprite, 0));
    return frames > 0 ? frames : 1;
}
