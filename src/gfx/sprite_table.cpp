// The sprite table: stable indices, names, and the sprites of the data file.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/skeleton_instance.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "gfx/sprite_internal.h"

namespace {

struct SpriteSlot {
    std::unique_ptr<CSprite> sprite; // null: an empty slot
    std::string name;
};
// Slots are held by pointer so that a sprite's name stays put while the table grows. The table
// lives for the process: sprites left at exit are not destroyed after the texture table and the
// loader they would free their pages through.
std::vector<std::unique_ptr<SpriteSlot>>& Table() {
    static auto* table = new std::vector<std::unique_ptr<SpriteSlot>>;
    return *table;
}

SpriteSlot* Slot(int32_t index) {
    auto& table = Table();
    if (index < 0 || index >= static_cast<int32_t>(table.size())) return nullptr;
    return table[static_cast<size_t>(index)].get();
}

} // namespace

int32_t Sprite_AddNew(const char* name) {
    auto& table = Table();
    const auto index = static_cast<int32_t>(table.size());
    auto slot = std::make_unique<SpriteSlot>();
    slot->sprite = std::make_unique<CSprite>();
    slot->name = name ? name : "__newsprite" + std::to_string(index);
    slot->sprite->name = slot->name.c_str();
    slot->sprite->index = index;
    table.push_back(std::move(slot));
    return index;
}

// Places a sprite of the data file at the next index (null: an empty slot).
void Sprite_AddLoaded(CSprite* sprite, const char* name) {
    auto& table = Table();
    auto slot = std::make_unique<SpriteSlot>();
    if (sprite) {
        slot->sprite.reset(sprite);
        slot->name = name;
        sprite->name = slot->name.c_str();
        sprite->index = static_cast<int32_t>(table.size());
    }
    table.push_back(std::move(slot));
}

CSprite* Sprite_Get(int32_t index) {
    SpriteSlot* slot = Slot(index);
    return slot ? slot->sprite.get() : nullptr;
}

bool Sprite_Exists(int32_t index) {
    return Sprite_Get(index) != nullptr;
}

const char* Sprite_GetName(int32_t index) {
    const SpriteSlot* slot = Slot(index);
    return slot && slot->sprite ? slot->name.c_str() : "<undefined>";
}

int32_t Sprite_FindByName(const char* name) {
    auto& table = Table();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i]->sprite && table[i]->name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Sprite_CountLive() {
    int32_t count = 0;
    for (const auto& slot : Table()) count += slot->sprite != nullptr;
    return count;
}

int32_t Sprite_Count() {
    return static_cast<int32_t>(Table().size());
}

bool Sprite_Delete(int32_t index) {
    SpriteSlot* slot = Slot(index);
    if (!slot || !slot->sprite) return false;
    slot->sprite.reset();
    slot->name.clear();
    return true;
}

void Sprite_FreeAll() {
    Table().clear();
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
