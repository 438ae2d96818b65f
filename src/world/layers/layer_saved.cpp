// A saved layer read back from a saved game's room entry. The record, through the buffer's typed
// values in order:
//   s32 id; string name; s32 depth; f32 x offset, y offset, hspeed, vspeed; s32 visible;
//   s32 automatic; s32 begin script; s32 end script; s32 effect; s32 shader;
//   s32 count, backgrounds {s32 visible, foreground, sprite, htiled, vtiled; f32 xscale, yscale;
//     s32 stretch, blend; f32 alpha, image index, image speed; s32 speed type};
//   s32 count, tilemaps {s32 tileset; string name; f32 x, y; s32 width W, height H; f32 frame;
//     W x H u32 cells; u32 mask};
//   s32 count, sprites {s32 sprite; f32 image speed; s32 speed type; f32 xscale, yscale, angle;
//     s32 blend; f32 alpha, x, y};
//   s32 count, tiles {s32 visible, sprite; f32 x, y; s32 width, height; f32 xscale, yscale, angle;
//     u32 blend; f32 alpha; s32 xo, yo}.
#include <cstring>
#include <set>
#include <string>

#include "base/memory_manager.h"
#include "io/buffer.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_records.h"
#include "world/layers/layer_room_data.h"
#include "world/layers/layer_runtime.h"
#include "world/layers/layer_script_instance.h"
#include "world/layers/layers.h"
#include "world/room.h"

namespace {

class SavedReader {
public:
    explicit SavedReader(IBuffer* buffer) : buffer_(buffer) {}
    int32_t S32() { return static_cast<int32_t>(Read(BUFFER_S32)); }
    uint32_t U32() { return static_cast<uint32_t>(Read(BUFFER_U32)); }
    float F32() {
        RValue r;
        RValue_InitUndefined(&r);
        if (failed_ || buffer_->Read(BUFFER_F32, &r) != 0) return failed_ = true, 0.0f;
        return static_cast<float>(r.val);
    }
    // A new copy of the string (null when none could be read).
    char* String() {
        if (failed_) return nullptr;
        char* block = buffer_->ReadString();
        if (!block) {
            failed_ = true;
            return nullptr;
        }
        const size_t length = strlen(block);
        char* copy = new char[length + 1];
        memcpy(copy, block, length + 1);
        MemMgr_Free(block);
        return copy;
    }
    // A count that the rest of the buffer can hold at `bytes` each.
    int32_t Count(uint64_t bytes) {
        const int32_t n = S32();
        if (n < 0 || static_cast<uint64_t>(n) * bytes > Remaining()) failed_ = true;
        return failed_ ? 0 : n;
    }
    uint64_t Remaining() const {
        return buffer_->position < buffer_->size ? buffer_->size - buffer_->position : 0;
    }
    bool failed() const { return failed_; }
    void Fail() { failed_ = true; }

private:
    int64_t Read(int type) {
        RValue r;
        RValue_InitUndefined(&r);
        if (failed_ || buffer_->Read(type, &r) != 0) return failed_ = true, 0;
        return r.kind == VALUE_INT64 ? r.v64 : r.kind == VALUE_INT32 ? r.v32 : static_cast<int64_t>(r.val);
    }
    IBuffer* buffer_;
    bool failed_ = false;
};

// Element names are never owned by their elements: a saved tilemap's name is kept once per text
// for the process.
const char* InternName(const char* text) {
    static auto* names = new std::set<std::string>();
    return names->insert(text ? text : "").first->c_str();
}

void Add(CRoom* room, RoomLayer* layer, LayerElement* element, bool start) {
    element->id = Layer_TakeElementId();
    Layer_InsertElement(room, layer, element, false);
    if (start) Layer_InitElementRuntime(room, layer, element);
}

} // namespace

bool Layer_ReadSaved(CRoom* room, IBuffer* buffer) {
    if (!room || !buffer) return false;
    SavedReader in(buffer);
    RoomLayer* layer = LayerPool::Take();
    layer->id = in.S32();
    layer->name = in.String();
    layer->depth = in.S32();
    layer->xoffset = in.F32();
    layer->yoffset = in.F32();
    layer->hspeed = in.F32();
    layer->vspeed = in.F32();
    layer->visible = in.S32() != 0;
    layer->automatic = in.S32() != 0;
    RValue value;
    RValue_InitReal(&value, in.S32());
    layer->SetBeginScript(&value);
    RValue_InitReal(&value, in.S32());
    layer->SetEndScript(&value);
    RValue_InitInt32(&value, in.S32());
    layer->SetEffect(&value);
    if (layer->HasBeginScript() || layer->HasEndScript()) Layer_EnsureScriptInstance();
    layer->shaderID = in.S32();
    // In the room from here on: whatever is read below belongs to it.
    Layer_LinkLayer(room, layer);
    const bool start = room == CurrentRoom;

    const int32_t backgrounds = in.Count(52);
    for (int32_t i = 0; i < backgrounds && !in.failed(); ++i) {
        auto* b = new LayerBackground{};
        b->visible = in.S32() != 0;
        b->foreground = in.S32() != 0;
        b->sprite_index = in.S32();
        b->htiled = in.S32() != 0;
        b->vtiled = in.S32() != 0;
        b->xscale = in.F32();
        b->yscale = in.F32();
        b->stretch = in.S32() != 0;
        b->blendColour = static_cast<uint32_t>(in.S32());
        b->blendAlpha = in.F32();
        b->image_index = in.F32();
        b->image_speed = in.F32();
        b->speed_type = in.S32();
        auto* e = ElementPool::Take<LayerBackgroundElement>();
        e->background = b;
        Add(room, layer, e, start);
    }
    const int32_t tilemaps = in.Count(29);
    for (int32_t i = 0; i < tilemaps && !in.failed(); ++i) {
        const int32_t tileset = in.S32();
        char* name = in.String();
        const float x = in.F32();
        const float y = in.F32();
        const int32_t width = in.S32();
        const int32_t height = in.S32();
        const float frame = in.F32();
        const uint64_t cells =
            static_cast<uint64_t>(width > 0 ? width : 0) * static_cast<uint64_t>(height > 0 ? height : 0);
        if (width < 0 || height < 0 || cells * 4 > in.Remaining()) in.Fail();
        if (in.failed()) {
            delete[] name;
            break;
        }
        auto* e = ElementPool::Take<TilemapElement>();
        e->tileset_index = tileset;
        e->name = InternName(name);
        delete[] name;
        e->x = x;
        e->y = y;
        e->width = width;
        e->height = height;
        e->animationFrame = frame;
        if (cells > 0) {
            e->cells = new uint32_t[cells]();
            for (uint64_t c = 0; c < cells; ++c) e->cells[c] = in.U32();
        }
        e->data_mask = in.U32();
        Add(room, layer, e, start);
    }
    const int32_t sprites = in.Count(40);
    for (int32_t i = 0; i < sprites && !in.failed(); ++i) {
        auto* e = ElementPool::Take<LayerSpriteElement>();
        e->sprite_index = in.S32();
        e->image_speed = in.F32();
        e->speed_type = in.S32();
        e->image_xscale = in.F32();
        e->image_yscale = in.F32();
        e->image_angle = in.F32();
        e->image_blend = static_cast<uint32_t>(in.S32());
        e->image_alpha = in.F32();
        e->x = in.F32();
        e->y = in.F32();
        Add(room, layer, e, start);
    }
    const int32_t tiles = in.Count(52);
    for (int32_t i = 0; i < tiles && !in.failed(); ++i) {
        auto* e = ElementPool::Take<LayerTileElement>();
        e->visible = in.S32() != 0;
        e->sprite_index = in.S32();
        e->x = in.F32();
        e->y = in.F32();
        e->width = in.S32();
        e->height = in.S32();
        e->image_xscale = in.F32();
        e->image_yscale = in.F32();
        e->image_angle = in.F32();
        e->image_blend = in.U32();
        e->image_alpha = in.F32();
        e->xo = in.S32();
        e->yo = in.S32();
        Add(room, layer, e, false);
    }
    return !in.failed();
}
