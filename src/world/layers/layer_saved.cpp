// A room's layers in a saved game: RoomLayer::Serialise writes a layer's record, Layer_ReadSaved
// reads it back. The record, through the buffer's typed values in order:
//   s32 id; string name; s32 depth; f32 x offset, y offset, hspeed, vspeed; s32 visible;
//   s32 automatic; s32 begin script; s32 end script; s32 effect; s32 shader;
//   s32 count, backgrounds {s32 visible, foreground, sprite, htiled, vtiled; f32 xscale, yscale;
//     s32 stretch, blend; f32 alpha, image index, image speed; s32 speed type};
//   s32 count, tilemaps {s32 tileset; string name; f32 x, y; s32 width W, height H; f32 frame;
//     W x H u32 cells; u32 mask};
//   s32 count, sprites {s32 sprite; f32 image speed; s32 speed type; f32 xscale, yscale, angle;
//     u32 blend; f32 alpha, x, y};
//   s32 count, tiles {s32 visible, sprite; f32 x, y; s32 width, height; f32 xscale, yscale, angle;
//     u32 blend; f32 alpha; s32 xo, yo}.
// Each group lists the layer's elements of its type in element-list order; instance, particle,
// sequence, text and legacy tile-list elements are not written. Element ids are not written
// either: every element read takes a new one. Read back, the elements of one kind keep their saved
// order among themselves.
#include <set>
#include <string>
#include <vector>

#include "io/buffer_io.h"
#include "runtime/conversions.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_records.h"
#include "world/layers/layer_room_data.h"
#include "world/layers/layer_runtime.h"
#include "world/layers/layer_script_instance.h"
#include "world/layers/layers.h"
#include "world/room.h"

namespace {

// The fewest bytes of each element record, for the counts a saved game gives.
constexpr uint32_t kBackgroundBytes = 13 * 4;
constexpr uint32_t kTilemapMinBytes = 4 + 1 + 4 * 5 + 4;
constexpr uint32_t kSpriteBytes = 10 * 4;
constexpr uint32_t kTileBytes = 13 * 4;

std::string g_LastError;

// A script or effect value as the record keeps it: its number, -1 for a method, struct or anything
// else without one.
int32_t SavedNumber(const RValue& v) {
    switch (v.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Real_TruncToInt32(v.val);
    case VALUE_INT32:
        return v.v32;
    case VALUE_INT64:
        return static_cast<int32_t>(v.v64);
    case VALUE_REF:
        return RValue_RefIndex(v);
    default:
        return -1;
    }
}

template <typename Visit>
void ForEachOfType(const RoomLayer* layer, uint32_t type, Visit visit) {
    for (const LayerElement* e = layer->first; e; e = e->next) {
        if (e->type == type) visit(e);
    }
}

// The buffer writes a missing text as the one character 0x04: it reads back as missing.
const char* MissingOr(const std::string& text) {
    return text == "\x04" ? nullptr : text.c_str();
}

// Element names are never owned by their elements: a saved tilemap's name is kept once per text
// for the process.
const char* InternName(const char* text) {
    if (!text) return nullptr;
    static auto* names = new std::set<std::string>();
    return names->insert(text).first->c_str();
}

// The elements of one group, each with the next element id as it is read, inserted once the group
// is read. An insertion puts an element in front of the layer's older ones, so they go in last to
// first and the group keeps its saved order (inserted as read, every load would reverse it). A
// group cut short by damage still goes into the room, which is then discarded.
class Group {
public:
    Group(CRoom* room, RoomLayer* layer) : room_(room), layer_(layer) {}
    ~Group() { Insert(false); }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    void Add(LayerElement* element) {
        element->id = Layer_TakeElementId();
        elements_.push_back(element);
    }
    // With start set, the elements get their run-time parts.
    void Insert(bool start) {
        for (auto e = elements_.rbegin(); e != elements_.rend(); ++e)
            Layer_InsertElement(room_, layer_, *e, false);
        if (start) {
            for (LayerElement* e : elements_) Layer_InitElementRuntime(room_, layer_, e);
        }
        elements_.clear();
    }

private:
    CRoom* room_;
    RoomLayer* layer_;
    std::vector<LayerElement*> elements_;
};

// The reason, with the element whose record failed when there is one.
bool Failed(BufferReader& in, const char* element = nullptr) {
    g_LastError = element ? std::string(element) + ": " + in.error() : in.error();
    return false;
}

} // namespace

bool LayerBackground::Serialise(IBuffer* buffer) const {
    BufferWriter w(buffer);
    w.Flag(visible);
    w.Flag(foreground);
    w.S32(sprite_index);
    w.Flag(htiled);
    w.Flag(vtiled);
    w.F32(xscale);
    w.F32(yscale);
    w.Flag(stretch);
    w.S32(static_cast<int32_t>(blendColour));
    w.F32(blendAlpha);
    w.F32(image_index);
    w.F32(image_speed);
    w.S32(speed_type);
    return w.ok();
}

bool RoomLayer::Serialise(IBuffer* buffer) const {
    BufferWriter w(buffer);
    w.S32(id);
    w.String(name);
    w.S32(depth);
    w.F32(xoffset);
    w.F32(yoffset);
    w.F32(hspeed);
    w.F32(vspeed);
    w.Flag(visible);
    w.Flag(automatic);
    w.S32(SavedNumber(beginScript));
    w.S32(SavedNumber(endScript));
    w.S32(SavedNumber(effect));
    w.S32(shaderID);

    int32_t counts[4] = {};
    constexpr uint32_t kGroups[4] = {LAYER_ELEMENT_BACKGROUND, LAYER_ELEMENT_TILEMAP, LAYER_ELEMENT_SPRITE,
                                     LAYER_ELEMENT_TILE};
    for (const LayerElement* e = first; e; e = e->next) {
        for (int g = 0; g < 4; ++g) counts[g] += e->type == kGroups[g];
    }
    bool ok = true;
    w.S32(counts[0]);
    ForEachOfType(this, LAYER_ELEMENT_BACKGROUND, [&](const LayerElement* e) {
        const LayerBackground* b = static_cast<const LayerBackgroundElement*>(e)->background;
        const LayerBackground none{};
        ok = (b ? b : &none)->Serialise(buffer) && ok;
    });
    w.S32(counts[1]);
    ForEachOfType(this, LAYER_ELEMENT_TILEMAP, [&](const LayerElement* e) {
        const auto* t = static_cast<const TilemapElement*>(e);
        w.S32(t->tileset_index);
        w.String(t->name);
        w.F32(t->x);
        w.F32(t->y);
        w.S32(t->width);
        w.S32(t->height);
        w.F32(t->animationFrame);
        const uint64_t cells = static_cast<uint64_t>(t->width > 0 ? t->width : 0) *
                               static_cast<uint64_t>(t->height > 0 ? t->height : 0);
        for (uint64_t c = 0; c < cells; ++c) w.U32(t->cells ? t->cells[c] : 0);
        w.U32(t->data_mask);
    });
    w.S32(counts[2]);
    ForEachOfType(this, LAYER_ELEMENT_SPRITE, [&](const LayerElement* e) {
        const auto* s = static_cast<const LayerSpriteElement*>(e);
        w.S32(s->sprite_index);
        w.F32(s->image_speed);
        w.S32(s->speed_type);
        w.F32(s->image_xscale);
        w.F32(s->image_yscale);
        w.F32(s->image_angle);
        w.U32(s->image_blend);
        w.F32(s->image_alpha);
        w.F32(s->x);
        w.F32(s->y);
    });
    w.S32(counts[3]);
    ForEachOfType(this, LAYER_ELEMENT_TILE, [&](const LayerElement* e) {
        const auto* t = static_cast<const LayerTileElement*>(e);
        w.Flag(t->visible);
        w.S32(t->sprite_index);
        w.F32(t->x);
        w.F32(t->y);
        w.S32(t->width);
        w.S32(t->height);
        w.F32(t->image_xscale);
        w.F32(t->image_yscale);
        w.F32(t->image_angle);
        w.U32(t->image_blend);
        w.F32(t->image_alpha);
        w.S32(t->xo);
        w.S32(t->yo);
    });
    return w.ok() && ok;
}

const char* Layer_LastSavedError() {
    return g_LastError.c_str();
}

bool Layer_ReadSaved(CRoom* room, IBuffer* buffer) {
    g_LastError.clear();
    if (!room || !buffer) return false;
    BufferReader in(buffer);
    RoomLayer* layer = LayerPool::Take();
    layer->id = in.S32();
    layer->name = LayerText_Copy(MissingOr(in.String()));
    layer->depth = in.S32();
    layer->xoffset = in.F32();
    layer->yoffset = in.F32();
    layer->hspeed = in.F32();
    layer->vspeed = in.F32();
    layer->visible = in.Flag();
    layer->automatic = in.Flag();
    RValue value;
    RValue_InitReal(&value, in.S32());
    layer->SetBeginScript(&value);
    RValue_InitReal(&value, in.S32());
    layer->SetEndScript(&value);
    RValue_InitInt32(&value, in.S32());
    layer->SetEffect(&value);
    layer->shaderID = in.S32();
    // In the room from here on: whatever is read below belongs to it, and goes with it when the
    // record turns out damaged.
    Layer_LinkLayer(room, layer);
    if (in.failed()) return Failed(in);
    if (layer->HasBeginScript() || layer->HasEndScript()) Layer_EnsureScriptInstance();
    const bool start = room == CurrentRoom;

    const int32_t backgrounds = in.S32();
    if (!in.CheckCount(backgrounds, kBackgroundBytes, "background")) return Failed(in);
    Group backgroundGroup(room, layer);
    for (int32_t i = 0; i < backgrounds; ++i) {
        auto* b = new LayerBackground{};
        b->visible = in.Flag();
        b->foreground = in.Flag();
        b->sprite_index = in.S32();
        b->htiled = in.Flag();
        b->vtiled = in.Flag();
        b->xscale = in.F32();
        b->yscale = in.F32();
        b->stretch = in.Flag();
        b->blendColour = static_cast<uint32_t>(in.S32());
        b->blendAlpha = in.F32();
        b->image_index = in.F32();
        b->image_speed = in.F32();
        b->speed_type = in.S32();
        auto* e = ElementPool::Take<LayerBackgroundElement>();
        e->background = b;
        backgroundGroup.Add(e);
    }
    backgroundGroup.Insert(start && !in.failed());
    if (in.failed()) return Failed(in, "a background");

    const int32_t tilemaps = in.S32();
    if (!in.CheckCount(tilemaps, kTilemapMinBytes, "tilemap")) return Failed(in);
    Group tilemapGroup(room, layer);
    for (int32_t i = 0; i < tilemaps; ++i) {
        const int32_t tileset = in.S32();
        const std::string name = in.String();
        const float x = in.F32();
        const float y = in.F32();
        const int32_t width = in.S32();
        const int32_t height = in.S32();
        const float frame = in.F32();
        if (in.failed()) return Failed(in, "a tilemap");
        // 64 bits: a damaged size must not wrap into a small grid.
        const uint64_t cells =
            static_cast<uint64_t>(width < 0 ? 0 : width) * static_cast<uint64_t>(height < 0 ? 0 : height);
        if (width < 0 || height < 0 || cells * 4 + 4 > in.Remaining()) {
            in.Fail("its grid of " + std::to_string(width) + " x " + std::to_string(height) +
                    " cells does not fit");
            return Failed(in, "a tilemap");
        }
        auto* e = ElementPool::Take<TilemapElement>();
        e->tileset_index = tileset;
        e->name = InternName(MissingOr(name));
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
        tilemapGroup.Add(e);
    }
    tilemapGroup.Insert(start && !in.failed());
    if (in.failed()) return Failed(in, "a tilemap");

    const int32_t sprites = in.S32();
    if (!in.CheckCount(sprites, kSpriteBytes, "sprite")) return Failed(in);
    Group spriteGroup(room, layer);
    for (int32_t i = 0; i < sprites; ++i) {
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
        spriteGroup.Add(e);
    }
    spriteGroup.Insert(start && !in.failed());
    if (in.failed()) return Failed(in, "a sprite");

    const int32_t tiles = in.S32();
    if (!in.CheckCount(tiles, kTileBytes, "tile")) return Failed(in);
    Group tileGroup(room, layer);
    for (int32_t i = 0; i < tiles; ++i) {
        auto* e = ElementPool::Take<LayerTileElement>();
        e->visible = in.Flag();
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
        tileGroup.Add(e);
    }
    tileGroup.Insert(false);
    if (in.failed()) return Failed(in, "a tile");
    return true;
}
