// The OBJT chunk: a count, then one file offset per object index (0: no object there).
//
// Record (32-bit words): 0 name, 4 sprite (bit 31 a marker when bits 28..30 are clear),
// 8 visible, 12 managed, 16 solid, 20 depth, 24 persistent, 28 parent (-1 none), 32 mask;
// format 6 and above: 36 uses physics, 40 sensor, 44 shape, 48 density, 52 restitution, 56 group,
// 60 linear damping, 64 angular damping (floats where named), 68 vertex count n; format 9 and
// above: 72 friction, 76 awake, 80 kinematic; then n (x, y) float pairs. Then the event list: a
// count N and N offsets; list t holds the events of type t: a count M and M offsets of event
// records {event number, action list}.
#include <cinttypes>

#include "base/data_file.h"
#include "world/object_type.h"

namespace {

bool OutsideRecord(uint64_t record, const char* what) {
    return DataFile_Error("the object record at offset %" PRIu64 " has its %s outside the file", record,
                          what);
}

} // namespace

bool CObjectType::Load(const FileView& view, uint64_t record, uint8_t version) {
    Clear();
    const uint64_t fixed = version >= 6 ? 72 : 36;
    if (!view.Has(record, fixed)) return OutsideRecord(record, "fields");
    uint32_t sprite = view.U32(record + 4);
    if ((sprite & 0x70000000u) == 0) sprite &= 0x7FFFFFFFu;
    m_spriteIndex = static_cast<int32_t>(sprite);
    m_flags = OBJECT_FLAG_COLLISIONS;
    if (view.U32(record + 16)) m_flags |= OBJECT_FLAG_SOLID;
    if (view.U32(record + 8)) m_flags |= OBJECT_FLAG_VISIBLE;
    if (view.U32(record + 24)) m_flags |= OBJECT_FLAG_PERSISTENT;
    m_depth = view.I32(record + 20);
    m_parentIndex = view.I32(record + 28);
    m_maskIndex = view.I32(record + 32);
    if (view.U32(record + 12)) {
        m_flags |= OBJECT_FLAG_MANAGED;
        Object_SetHasManagedObjects();
    }

    uint64_t events = record + 36;
    if (version >= 6) {
        m_usesPhysics = view.U32(record + 36) != 0;
        m_physicsSensor = view.U32(record + 40) != 0;
        m_physicsShape = view.I32(record + 44);
        m_physicsDensity = view.F32(record + 48);
        m_physicsRestitution = view.F32(record + 52);
        m_physicsGroup = view.I32(record + 56);
        m_physicsLinearDamping = view.F32(record + 60);
        m_physicsAngularDamping = view.F32(record + 64);
        const uint32_t n = view.U32(record + 68);
        uint64_t vertices = record + 72;
        if (version >= 9) {
            if (!view.Has(record + 72, 12)) return OutsideRecord(record, "physics fields");
            m_physicsFriction = view.F32(record + 72);
            m_physicsAwake = view.U32(record + 76) != 0;
            m_physicsKinematic = view.U32(record + 80) != 0;
            vertices = record + 84;
        } else {
            m_physicsFriction = 0.2f;
            m_physicsAwake = true;
            m_physicsKinematic = false;
        }
        if (!view.Has(vertices, 8ull * n)) return OutsideRecord(record, "physics vertices");
        m_physicsVertexCount = static_cast<int32_t>(n);
        m_physicsVertices.resize(n);
        for (uint32_t k = 0; k < n; ++k)
            m_physicsVertices[k] =
                PhysicsPoint{view.F32(vertices + 8ull * k), view.F32(vertices + 8ull * k + 4)};
        events = vertices + 8ull * n;
    }

    if (!view.Has(events, 4)) return OutsideRecord(record, "event list");
    const uint32_t typeCount = view.U32(events);
    if (!view.Has(events + 4, 4ull * typeCount)) return OutsideRecord(record, "event list");
    for (uint32_t t = 0; t < typeCount; ++t) {
        const uint32_t list = view.U32(events + 4 + 4ull * t);
        if (!view.Has(list, 4)) return OutsideRecord(record, "lists of events");
        const uint32_t count = view.U32(list);
        if (!view.Has(list + 4, 4ull * count)) return OutsideRecord(record, "lists of events");
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t entry = view.U32(list + 4 + 4ull * k);
            if (!view.Has(entry, 8)) return OutsideRecord(record, "event records");
            CEvent* event = AddOwnEvent(static_cast<int32_t>(t), view.I32(entry));
            if (!event->Load(view, entry + 4)) return false;
        }
    }
    return true;
}

bool Object_Load(const DataChunk& chunk) {
    const FileView& view = g_DataFile.view;
    if (chunk.size < 4)
        return DataFile_Error("OBJT at offset %" PRIu64 " is too short for its count", chunk.header);
    const uint32_t count = view.U32(chunk.offset);
    if (count > (chunk.size - 4) / 4)
        return DataFile_Error("OBJT at offset %" PRIu64 " lists %u objects but holds room for %u",
                              chunk.header, count, (chunk.size - 4) / 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = view.U32(chunk.offset + 4 + 4ull * i);
        if (record == 0) continue;
        auto* object = new CObjectType(static_cast<int32_t>(i));
        const char* name = nullptr;
        if (!object->Load(view, record, g_DataFile.version) ||
            !DataFile_ReadText(record, "an object's name", &name)) {
            delete object;
            return false;
        }
        object->SetName(name);
        Object_Insert(object);
    }
    if (!Object_CompleteTables()) return false;
    Object_AddInternalObject(static_cast<int32_t>(count));
    return true;
}
