// OBJT: object types. Offsets from the start of the chunk data:
//   0 u32 count   4 + 4i: file offset of object i's record, 0 for no object at that index
// Record (32-bit words):
//   0 name   4 sprite index (written as given: no marker bit)   8 visible   12 managed
//   16 solid   20 depth   24 persistent   28 parent index (-1 none)   32 mask sprite (-1 none)
//   version 6 and above: 36 uses physics, 40 sensor, 44 shape, 48 density (f32),
//     52 restitution (f32), 56 group, 60 linear damping (f32), 64 angular damping (f32),
//     68 vertex count n; version 9 and above: 72 friction (f32), 76 awake, 80 kinematic;
//     then n vertices as (x, y) f32 pairs
//   then the event list: u32 count N (15, or one past the highest type used), N offsets; list t
//   is {u32 count M, M offsets of event records} for event type t; an event record is its u32
//   event number followed by its action list {u32 count 1, offset of the action record} and the
//   36-byte action record (zero but for the code index at 32).
// Events keep the order given within their type.
#include <algorithm>

#include "chunks.h"

namespace datafile {

static void WriteObject(BuildContext& ctx, const ObjectDef& o) {
    ByteWriter& out = ctx.out;
    const std::string where = "object \"" + o.name + "\"";
    ctx.Str(o.name);
    out.I32(o.sprite);
    out.U32(o.visible);
    out.U32(o.managed);
    out.U32(o.solid);
    out.I32(o.depth);
    out.U32(o.persistent);
    out.I32(ctx.ObjectIndex(o.parent, where + " parent"));
    out.I32(o.mask);
    if (ctx.version >= 6) {
        const ObjectPhysics& p = o.physics;
        out.U32(p.enabled);
        out.U32(p.sensor);
        out.I32(p.shape);
        out.F32(p.density);
        out.F32(p.restitution);
        out.I32(p.group);
        out.F32(p.linearDamping);
        out.F32(p.angularDamping);
        out.U32(static_cast<uint32_t>(p.vertices.size()));
        if (ctx.version >= 9) {
            out.F32(p.friction);
            out.U32(p.awake);
            out.U32(p.kinematic);
        }
        for (const auto& [x, y] : p.vertices) {
            out.F32(x);
            out.F32(y);
        }
    }

    int32_t typeCount = kEventTypeCount;
    for (const ObjectEvent& e : o.events) {
        if (e.type < 0) ctx.Fail(where + ": event type " + std::to_string(e.type) + " is negative");
        typeCount = std::max(typeCount, e.type + 1);
    }
    out.U32(static_cast<uint32_t>(typeCount));
    const uint32_t typeTable = out.Pos();
    out.Zeros(4 * static_cast<size_t>(typeCount));
    for (int32_t t = 0; t < typeCount; ++t) {
        out.Patch32(typeTable + 4 * t, out.Pos());
        std::vector<const ObjectEvent*> events;
        for (const ObjectEvent& e : o.events)
            if (e.type == t) events.push_back(&e);
        out.U32(static_cast<uint32_t>(events.size()));
        const uint32_t eventTable = out.Pos();
        out.Zeros(4 * events.size());
        for (size_t k = 0; k < events.size(); ++k) {
            const ObjectEvent& e = *events[k];
            std::string eventWhere = where + " event " + std::to_string(t);
            int32_t number = e.number.index;
            if (!e.number.name.empty()) {
                if (t == kEventCollision)
                    number = ctx.ObjectIndex(e.number, eventWhere);
                else
                    ctx.Fail(eventWhere + ": only collision events take an object name as their number");
            }
            out.Patch32(eventTable + 4 * static_cast<uint32_t>(k), out.Pos());
            out.I32(number);
            ctx.ActionList(ctx.CodeIndex(e.code, eventWhere + "," + std::to_string(number)));
        }
    }
}

void WriteObjt(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const auto& objects = ctx.game.objects;
    out.U32(static_cast<uint32_t>(objects.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]) continue;
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        WriteObject(ctx, *objects[i]);
    }
}

} // namespace datafile
