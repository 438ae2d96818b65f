// ROOM: room definitions. Offsets from the start of the chunk data:
//   0 u32 slot count n   4 + 4i: file offset of room i's record, 0 for an empty slot
// Record (100 bytes of 32-bit words; "offset" is a file offset):
//   0 name   4 caption   8 width   12 height   16 speed   20 persistent   24, 28 zero
//   32 creation code index (-1 none)
//   36 flags: bit 0 enableViews, bit 1 clearViewportBackground, bit 2 set when the display
//      buffer is NOT cleared; bits 16..31 the level (signed 16)
//   40 offset of the background list (always written empty: a zero count)
//   44 offset of the view list: count, then an offset per view record of 14 words
//      {enabled, view x, y, w, h, port x, y, w, h, hborder, vborder, hspeed, vspeed, object}
//   48 offset of the instance list: count, then an offset per 48-byte instance record
//      {x, y, object_index, id, creation_code, xscale f32, yscale f32, image_speed f32,
//       image_index, colour u32, angle f32, pre_creation_code}
//   52 offset of the tile list (always written empty: a zero count)
//   56 level 4 and above: offset of the creation-order list (count, then instance ids); else 0
//   60 physics world flag   64..79 zero   80 gravity x f32   84 gravity y f32
//   88 pixels-to-metres f32
//   92 level 2 and above: offset of the layer list (room_layers.cpp); else 0
//   96 level 3 and above: offset of the sequence list, written empty (a zero count); else 0
// The lists follow the record in that order. An empty list is an offset to a zero count, never 0,
// so that a reader may take every present list word as a list.
#include "chunks.h"

namespace datafile {

void WriteRoomLayers(BuildContext& ctx, size_t room); // room_layers.cpp

static void WriteRoomRecord(BuildContext& ctx, size_t r) {
    ByteWriter& out = ctx.out;
    const RoomDef& room = *ctx.game.rooms[r];
    const std::string where = "room \"" + room.name + "\"";

    ctx.Str(room.name);
    ctx.Str(room.caption);
    out.I32(room.width);
    out.I32(room.height);
    out.I32(room.speed);
    out.U32(room.persistent);
    out.Zeros(8);
    out.I32(ctx.CodeIndex(room.creationCode, where + " creation code"));
    uint32_t flags = (room.enableViews ? 1u : 0u) | (room.clearViewportBackground ? 2u : 0u) |
                     (room.clearDisplayBuffer ? 0u : 4u) |
                     static_cast<uint32_t>(static_cast<uint16_t>(room.level)) << 16;
    out.U32(flags);
    const uint32_t backgroundWord = out.Reserve32();
    const uint32_t viewWord = out.Reserve32();
    const uint32_t instanceWord = out.Reserve32();
    const uint32_t tileWord = out.Reserve32();
    const uint32_t orderWord = out.Reserve32();
    out.U32(room.physicsWorld);
    out.Zeros(16);
    out.F32(room.gravityX);
    out.F32(room.gravityY);
    out.F32(room.pixToMeters);
    const uint32_t layerWord = out.Reserve32();
    const uint32_t sequenceWord = out.Reserve32();

    out.Patch32(backgroundWord, out.Pos());
    out.U32(0);

    out.Patch32(viewWord, out.Pos());
    out.U32(static_cast<uint32_t>(room.views.size()));
    uint32_t table = out.Pos();
    out.Zeros(4 * room.views.size());
    for (size_t v = 0; v < room.views.size(); ++v) {
        const RoomViewDef& view = room.views[v];
        out.Patch32(table + 4 * static_cast<uint32_t>(v), out.Pos());
        out.U32(view.visible);
        for (int32_t word : {view.xview, view.yview, view.wview, view.hview, view.xport, view.yport,
                             view.wport, view.hport, view.hborder, view.vborder, view.hspeed, view.vspeed})
            out.I32(word);
        out.I32(ctx.ObjectIndex(view.object, where + " view " + std::to_string(v)));
    }

    out.Patch32(instanceWord, out.Pos());
    out.U32(static_cast<uint32_t>(room.instances.size()));
    table = out.Pos();
    out.Zeros(4 * room.instances.size());
    for (size_t i = 0; i < room.instances.size(); ++i) {
        const RoomInstanceDef& inst = room.instances[i];
        const std::string instWhere = where + " instance " + std::to_string(ctx.instanceIds[r][i]);
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        out.I32(inst.x);
        out.I32(inst.y);
        out.I32(ctx.ObjectIndex(inst.object, instWhere));
        out.I32(ctx.instanceIds[r][i]);
        out.I32(ctx.CodeIndex(inst.creationCode, instWhere + " creation code"));
        out.F32(inst.xscale);
        out.F32(inst.yscale);
        out.F32(inst.imageSpeed);
        out.I32(inst.imageIndex);
        out.U32(inst.colour);
        out.F32(inst.angle);
        out.I32(ctx.CodeIndex(inst.preCreationCode, instWhere + " pre-creation code"));
    }

    out.Patch32(tileWord, out.Pos());
    out.U32(0);

    if (room.level >= 4) {
        out.Patch32(orderWord, out.Pos());
        const std::vector<int32_t>& order = room.creationOrder ? *room.creationOrder : ctx.instanceIds[r];
        out.U32(static_cast<uint32_t>(order.size()));
        for (int32_t id : order) out.I32(id);
    }
    if (room.level >= 2) {
        out.Patch32(layerWord, out.Pos());
        WriteRoomLayers(ctx, r);
    }
    if (room.level >= 3) {
        out.Patch32(sequenceWord, out.Pos());
        out.U32(0);
    }
}

void WriteRoom(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const auto& rooms = ctx.game.rooms;
    out.U32(static_cast<uint32_t>(rooms.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * rooms.size());
    for (size_t r = 0; r < rooms.size(); ++r) {
        if (!rooms[r]) continue;
        out.Patch32(table + 4 * static_cast<uint32_t>(r), out.Pos());
        WriteRoomRecord(ctx, r);
    }
}

} // namespace datafile
