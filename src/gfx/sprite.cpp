#include "gfx/sprite.h"

#include <cmath>
#include <memory>
#include <string>

namespace {
struct SpriteSlot {
    std::unique_ptr<CSprite> sprite;
    std::string name;
};
// Slots are held by pointer so that a sprite's name stays put while the table grows.
std::vector<std::unique_ptr<SpriteSlot>>& Table() {
    static std::vector<std::unique_ptr<SpriteSlot>> table;
    return table;
}
} // namespace

const SpriteMaskRect* CSprite::FrameMask(int32_t frame) const {
    if (masks.empty()) return nullptr;
    if (!masksPerFrame || masks.size() == 1) return &masks[0];
    int32_t n = static_cast<int32_t>(masks.size());
    int32_t i = frame % n;
    if (i < 0) i += n;
    return &masks[static_cast<size_t>(i)];
}

bool CSprite::PointInMask(int32_t frame, float lx, float ly, bool floor) const {
    if (floor) {
        lx = std::floor(lx);
        ly = std::floor(ly);
    }
    // Truncation as the mask rows are indexed; values far outside cannot be solid anyway.
    if (!(lx > -1e9f && lx < 1e9f && ly > -1e9f && ly < 1e9f)) return false;
    int32_t px = static_cast<int32_t>(lx);
    int32_t py = static_cast<int32_t>(ly);
    if (px < bboxLeft || px > bboxRight || py < bboxTop || py > bboxBottom) return false;
    const SpriteMaskRect* mask = FrameMask(frame);
    if (!mask) return true;
    return px >= mask->left && px <= mask->right && py >= mask->top && py <= mask->bottom;
}

int32_t Sprite_AddNew(const char* name) {
    auto& table = Table();
    int32_t index = static_cast<int32_t>(table.size());
    auto slot = std::make_unique<SpriteSlot>();
    slot->sprite = std::make_unique<CSprite>();
    slot->name = name ? name : "__newsprite" + std::to_string(index);
    slot->sprite->name = slot->name.c_str();
    slot->sprite->index = index;
    table.push_back(std::move(slot));
    return index;
}

CSprite* Sprite_Get(int32_t index) {
    auto& table = Table();
    if (index < 0 || index >= static_cast<int32_t>(table.size())) return nullptr;
    return table[static_cast<size_t>(index)]->sprite.get();
}

bool Sprite_Exists(int32_t index) {
    return Sprite_Get(index) != nullptr;
}

int32_t Sprite_CountLive() {
    int32_t count = 0;
    for (const auto& slot : Table()) count += slot->sprite != nullptr;
    return count;
}

void Sprite_FreeAll() {
    Table().clear();
}
