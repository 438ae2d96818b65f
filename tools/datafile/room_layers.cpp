// A room's layer list (the word at 92 of its record points at it):
//   u32 count N, N file offsets of layer records.
// Layer record: 0 name   4 id   8 type   12 depth   16 x offset f32   20 y offset f32
//   24 horizontal speed f32   28 vertical speed f32   32 visible   36 effect enabled
//   40 effect type name (0: no effect)   44 effect parameter count P
//   48: P entries of {i32 value type, offset of the name, offset of the value text}
//   D = 48 + 12P: the type's data:
//     1 background: visible, foreground, sprite, htiled, vtiled, stretch, colour u32,
//       image index f32, image speed f32, speed type
//     2 instances: count C, C instance ids
//     3 assets: offsets of the legacy-tile, sprite, sequence, particle-system and text lists
//       (0 for an empty list); each list is a count and that many record offsets
//     4 tiles: tileset, width, height, then the coded cells (tile_cells.h)
//     6 effect and any other type: nothing
// Every record starts on a 4-byte boundary.
#include <algorithm>

#include "chunks.h"
#include "tile_cells.h"

namespace datafile {

// A list of fixed records: count, offsets, the records; 0 in the list word when empty.
template <class T, class WriteOne>
static void WriteAssetList(BuildContext& ctx, uint32_t listWord, const std::vector<T>& items, WriteOne one) {
    if (items.empty()) return;
    ByteWriter& out = ctx.out;
    out.Patch32(listWord, out.Pos());
    out.U32(static_cast<uint32_t>(items.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        one(items[i]);
    }
}

static void WriteAssets(BuildContext& ctx, const LayerAssetsDef& a) {
    ByteWriter& out = ctx.out;
    uint32_t words[5];
    for (uint32_t& w : words) w = out.Reserve32();
    WriteAssetList(ctx, words[0], a.tiles, [&](const LegacyTileDef& t) {
        for (int32_t v : {t.x, t.y, t.sprite, t.left, t.top, t.width, t.height, t.word28, t.word32})
            out.I32(v);
        out.F32(t.xscale);
        out.F32(t.yscale);
        out.U32(t.colour);
    });
    WriteAssetList(ctx, words[1], a.sprites, [&](const SpriteElementDef& s) {
        ctx.Str(s.name);
        out.I32(s.sprite);
        out.I32(s.x);
        out.I32(s.y);
        out.F32(s.xscale);
        out.F32(s.yscale);
        out.U32(s.colour);
        out.F32(s.imageSpeed);
        out.I32(s.speedType);
        out.F32(s.imageIndex);
        out.F32(s.angle);
    });
    WriteAssetList(ctx, words[2], a.sequences, [&](const SequenceElementDef& s) {
        ctx.Str(s.name);
        out.I32(s.sequence);
        out.I32(s.x);
        out.I32(s.y);
        out.F32(s.xscale);
        out.F32(s.yscale);
        out.U32(s.colour);
        out.F32(s.speedScale);
        out.I32(s.speedType);
        out.F32(s.headPosition);
        out.F32(s.angle);
    });
    WriteAssetList(ctx, words[3], a.particleSystems, [&](const ParticleSystemElementDef& p) {
        ctx.Str(p.name);
        out.I32(p.handle);
        out.I32(p.system);
        out.I32(p.x);
        out.I32(p.y);
        out.F32(p.xscale);
        out.F32(p.yscale);
        out.U32(p.colour);
        out.F32(p.angle);
    });
    WriteAssetList(ctx, words[4], a.texts, [&](const TextElementDef& t) {
        ctx.Str(t.name);
        out.I32(t.x);
        out.I32(t.y);
        out.I32(t.font);
        out.F32(t.xscale);
        out.F32(t.yscale);
        out.F32(t.angle);
        out.U32(t.colour);
        out.F32(t.xorigin);
        out.F32(t.yorigin);
        ctx.Str(t.text);
        out.U32(t.alignment);
        out.F32(t.charSpacing);
        out.F32(t.lineSpacing);
        out.F32(t.paragraphSpacing);
        out.F32(t.frameWidth);
        out.F32(t.frameHeight);
        out.U32(t.wrap);
        out.I32(t.wrapMode);
        out.I32(t.origin);
    });
}

static void WriteLayer(BuildContext& ctx, size_t r, size_t l) {
    ByteWriter& out = ctx.out;
    const RoomLayerDef& layer = ctx.game.rooms[r]->layers[l];
    ctx.Str(layer.name);
    out.I32(ctx.layerIds[r][l]);
    out.I32(layer.type);
    out.I32(layer.depth);
    out.F32(layer.xoffset);
    out.F32(layer.yoffset);
    out.F32(layer.hspeed);
    out.F32(layer.vspeed);
    out.U32(layer.visible);
    out.U32(layer.effectEnabled);
    ctx.OptStr(layer.effectType);
    out.U32(static_cast<uint32_t>(layer.effectParams.size()));
    for (const LayerEffectParam& p : layer.effectParams) {
        out.I32(p.valueType);
        ctx.Str(p.name);
        ctx.Str(p.value);
    }
    switch (layer.type) {
    case kLayerBackground: {
        const LayerBackgroundDef& b = layer.background;
        out.U32(b.visible);
        out.U32(b.foreground);
        out.I32(b.sprite);
        out.U32(b.htiled);
        out.U32(b.vtiled);
        out.U32(b.stretch);
        out.U32(b.colour);
        out.F32(b.imageIndex);
        out.F32(b.imageSpeed);
        out.I32(b.speedType);
        break;
    }
    case kLayerInstances: {
        const std::vector<int32_t>& ids = ctx.layerInstances[r][l];
        out.U32(static_cast<uint32_t>(ids.size()));
        for (int32_t id : ids) out.I32(id);
        break;
    }
    case kLayerAssets:
        WriteAssets(ctx, layer.assets);
        break;
    case kLayerTiles: {
        const LayerTilesDef& t = layer.tiles;
        size_t cellCount =
            static_cast<size_t>(std::max(t.width, 0)) * static_cast<size_t>(std::max(t.height, 0));
        std::vector<uint32_t> cells = t.cells;
        if (cells.empty()) cells.assign(cellCount, 0);
        if (cells.size() != cellCount)
            ctx.Fail("room \"" + ctx.game.rooms[r]->name + "\" layer \"" + layer.name +
                     "\": " + std::to_string(t.cells.size()) + " tile cells for " + std::to_string(t.width) +
                     " x " + std::to_string(t.height));
        out.I32(t.tileset);
        out.I32(t.width);
        out.I32(t.height);
        std::vector<uint8_t> coded = EncodeTileCells(cells);
        out.Bytes(coded.data(), coded.size());
        break;
    }
    default:
        break;
    }
}

void WriteRoomLayers(BuildContext& ctx, size_t r) {
    ByteWriter& out = ctx.out;
    const RoomDef& room = *ctx.game.rooms[r];
    out.U32(static_cast<uint32_t>(room.layers.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * room.layers.size());
    for (size_t l = 0; l < room.layers.size(); ++l) {
        out.Align(4);
        out.Patch32(table + 4 * static_cast<uint32_t>(l), out.Pos());
        WriteLayer(ctx, r, l);
    }
    out.Align(4);
}

} // namespace datafile
