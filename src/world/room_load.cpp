// A room definition from its ROOM record. Every word is a little-endian 32-bit word; "offset" is a
// file offset, 0 for none:
//   0 name   4 caption   8 width   12 height   16 speed   20 persistent   24, 28 not read
//   32 creation code index (-1 none)
//   36 flags: bit 0 enableViews, bit 1 clearViewportBackground, bit 2 the display buffer is NOT
//      cleared; bits 16..31 (signed) the record's level
//   40 background list (must be empty)   44 view list: count, offsets of 14-word view records
//   48 instance list: count, offsets of 48-byte instance records   52 tile list (must be empty)
//   56 creation order: count, instance ids (level 4 and above)
//   format 6 and above: 60 physics world flag, 64..76 not read, 80 gravity x, 84 gravity y,
//      88 pixels-to-metres (floats)
//   92 layer list (level 2 and above; world/layers/layer_room_data.h)   96 sequence list (level 3
//      and above)
// A view record: enabled, view x, y, w, h, port x, y, w, h, hborder, vborder, hspeed, vspeed,
// object.
//
// Instance records are copied out of the file (with their code indices turned into code-table
// positions) rather than patched in place, so a damaged file cannot make the loader rewrite bytes
// that other loaders already checked.
#include <cinttypes>
#include <cstring>

#include "base/data_file.h"
#include "runtime/code_entry.h"
#include "world/frame_timing.h"
#include "world/layers/layer_room_data.h"
#include "world/motion_hooks.h"
#include "world/room.h"
#include "world/room_camera_hooks.h"
#include "world/room_sequence_hooks.h"

namespace {

// A list at a file offset (0: empty): its count and the offset of its first entry -> false
// (reported) when the count or its entries lie outside the file.
bool ReadList(const FileView& view, uint64_t at, uint64_t entryBytes, const char* room, const char* what,
              uint32_t* count, uint64_t* first) {
    *count = 0;
    *first = at + 4;
    if (at == 0) return true;
    if (!view.Has(at, 4)) return DataFile_Error("the %s of room \"%s\" lies outside the file", what, room);
    *count = view.U32(at);
    if (!view.Has(at + 4, entryBytes * *count))
        return DataFile_Error("the %s of room \"%s\" lists %u entries past the end of the file", what, room,
                              *count);
    return true;
}

// The code-table position of a new entry for a code index (an empty entry for -1).
int32_t CodePosition(int32_t index) {
    return Code_Add(index, 0);
}

} // namespace

bool CRoom::LoadFromChunk(const FileView& view, uint64_t record) {
    ResetToDefaults();
    if (!view.Has(record, 60))
        return DataFile_Error("the room record at offset %" PRIu64 " lies outside the file", record);
    const uint32_t flags = view.U32(record + 36);
    const int32_t level = static_cast<int16_t>(flags >> 16);
    const uint8_t version = g_DataFile.version;
    const uint64_t needed = level >= 3 ? 100 : level >= 2 ? 96 : version >= 6 ? 92 : 60;
    if (!view.Has(record, needed))
        return DataFile_Error("the room record at offset %" PRIu64 " lies outside the file", record);

    auto kept = std::make_shared<RoomRecord>();
    kept->fileOffset = record;
    kept->level = level;
    const char* name = nullptr;
    const char* caption = nullptr;
    if (!DataFile_ReadText(record, "a room's name", &name) ||
        !DataFile_ReadText(record + 4, "a room's caption", &caption))
        return false;
    const char* roomName = name ? name : "";
    delete[] m_pName;
    m_pName = new char[strlen(roomName) + 1];
    memcpy(m_pName, roomName, strlen(roomName) + 1);
    SetCaption(caption ? caption : "");
    m_width = view.I32(record + 8);
    m_height = view.I32(record + 12);
    m_speed = view.I32(record + 16);
    kept->speed = m_speed;
    m_persistent = view.U32(record + 20) != 0;

    m_pCreationCodeText = new char[1]{0};
    const int32_t creationCode = view.I32(record + 32);
    m_pCreationCode = creationCode == -1 ? nullptr : Code_GetEntry(CodePosition(creationCode));

    m_enableViews = flags & 1;
    m_clearViewportBackground = flags & 2;
    m_clearDisplayBuffer = !(flags & 4);

    if (version >= 6) {
        m_physicsWorld = view.U32(record + 60) != 0;
        m_physicsGravityX = static_cast<int32_t>(view.F32(record + 80));
        m_physicsGravityY = static_cast<int32_t>(view.F32(record + 84));
        m_physicsPixToMeters = view.F32(record + 88);
        if (m_physicsWorld && g_MotionHooks.createWorld) {
            m_pPhysicsWorld = g_MotionHooks.createWorld(
                m_physicsPixToMeters, static_cast<int32_t>(Timing_GetFPS()),
                static_cast<float>(m_physicsGravityX), static_cast<float>(m_physicsGravityY));
        }
    }

    uint32_t count;
    uint64_t first;
    if (!ReadList(view, view.U32(record + 40), 4, roomName, "background list", &count, &first)) return false;
    if (count != 0) return DataFile_Error("room \"%s\": Background found", roomName);

    if (!ReadList(view, view.U32(record + 44), 4, roomName, "view list", &count, &first)) return false;
    if (count > ROOM_VIEW_COUNT)
        return DataFile_Error("room \"%s\" lists %u views, more than 8", roomName, count);
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t at = view.U32(first + 4ull * n);
        if (!view.Has(at, 56))
            return DataFile_Error("a view record of room \"%s\" lies outside the file", roomName);
        int32_t w[14];
        for (int k = 0; k < 14; ++k) w[k] = view.I32(at + 4ull * k);
        RoomView& v = m_views[n];
        v.visible = w[0] != 0;
        v.xview = static_cast<float>(w[1]);
        v.yview = static_cast<float>(w[2]);
        v.wview = static_cast<float>(w[3]);
        v.hview = static_cast<float>(w[4]);
        v.xport = w[5];
        v.yport = w[6];
        v.wport = w[7];
        v.hport = w[8];
        v.angle = 0;
        v.hborder = w[9];
        v.vborder = w[10];
        v.hspeed = w[11];
        v.vspeed = w[12];
        v.object = w[13];
        // Every view record gets a camera, visible or not.
        const CameraViewRecord camera{w[1], w[2], w[3], w[4], w[9], w[10], w[11], w[12], w[13]};
        v.cameraID = g_RoomCameraHooks.createFromView ? g_RoomCameraHooks.createFromView(camera) : -1;
    }

    if (!ReadList(view, view.U32(record + 48), 4, roomName, "instance list", &count, &first)) return false;
    if (count > 0) {
        auto defs = std::make_shared<RoomInstanceDefs>();
        defs->defs.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t at = view.U32(first + 4ull * i);
            if (!view.Has(at, sizeof(RoomInstanceDef)))
                return DataFile_Error("an instance record of room \"%s\" lies outside the file", roomName);
            RoomInstanceDef& def = defs->defs[i];
            memcpy(&def, view.Base() + at, sizeof def);
            def.creation_code = CodePosition(def.creation_code);
            def.pre_creation_code = CodePosition(def.pre_creation_code);
        }
        kept->instanceList = view.U32(record + 48);
        m_pInstanceDefs = std::move(defs);
    }

    if (!ReadList(view, view.U32(record + 52), 4, roomName, "tile list", &count, &first)) return false;
    if (count != 0) return DataFile_Error("room \"%s\": Room tiles found", roomName);

    if (level >= 4) {
        if (!ReadList(view, view.U32(record + 56), 4, roomName, "creation order", &count, &first))
            return false;
        for (uint32_t i = 0; i < count; ++i)
            AddCreationOrderId(view.I32(first + 4ull * i), static_cast<int32_t>(count));
    }
    if (level >= 2) {
        kept->layerList = view.U32(record + 92);
        if (!Layer_LoadRoomLayers(this, view, kept->layerList, roomName)) return false;
    }
    if (level >= 3) kept->sequenceList = view.U32(record + 96);
    m_pRecord = kept;
    if (level >= 3 && g_RoomSequenceHooks.loadRoomSequences)
        g_RoomSequenceHooks.loadRoomSequences(this, kept->sequenceList);
    return true;
}
