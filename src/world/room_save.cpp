// A room's entry in a saved game (the layout is in room.h).
#include <string>

#include "io/buffer_io.h"
#include "runtime/collector.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "world/collision_lists.h"
#include "world/instance.h"
#include "world/layers/layer_records.h"
#include "world/layers/layer_room_data.h"
#include "world/object_type.h"
#include "world/room.h"

namespace {

// The fixed part of an instance record: 47 four-byte values before its path record and variables.
constexpr uint32_t kInstanceRecordMinBytes = 47 * 4;

// The buffer writes a missing text as the one character 0x04: it reads back as missing.
char* CopyText(const std::string& text) {
    if (text == "\x04") return nullptr;
    char* copy = new char[text.size() + 1];
    text.copy(copy, text.size());
    copy[text.size()] = '\0';
    return copy;
}

// Frees an instance that was read and never entered anywhere but a room list and the container.
void Discard(CInstance* instance) {
    instance->DetachFromRoom();
    GlobalObjectContainer_Remove(instance);
    if (!GC_IsEnabled()) delete instance;
}

bool ReadInstances(CRoom* room, BufferReader& r, bool deactivated) {
    const int32_t count = r.S32();
    if (!r.CheckCount(count, kInstanceRecordMinBytes, deactivated ? "deactivated instance" : "instance"))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto* instance = new CInstance(0, 0, 0, Object_InternalIndex(), false);
        // Kept alive by the container while it lies outside every other root.
        if (GC_IsEnabled()) GlobalObjectContainer_Add(instance);
        const bool read = instance->Deserialise(r.buffer(), false);
        // Dormant: off the bounding-box and collision lists until its room is entered.
        Instance_RemoveFromCollisionTree(instance);
        if (!read) {
            Discard(instance);
            r.Fail(std::string("an instance record is damaged: ") + Instance_LastRecordError());
            return false;
        }
        if (deactivated)
            room->LinkDeactivated(instance);
        else
            room->LinkActive(instance);
    }
    return true;
}

} // namespace

void RoomView::Serialise(BufferWriter& w) const {
    w.Flag(visible);
    for (float f : {xview, yview, wview, hview}) w.S32(Real_TruncToInt32(f));
    for (int32_t i : {xport, yport, wport, hport}) w.S32(i);
    w.F32(angle);
    for (int32_t i : {hborder, vborder, hspeed, vspeed, object, surfaceId, cameraID}) w.S32(i);
}

void RoomView::Deserialise(BufferReader& r) {
    visible = r.Flag();
    for (float* f : {&xview, &yview, &wview, &hview}) *f = static_cast<float>(r.S32());
    for (int32_t* i : {&xport, &yport, &wport, &hport}) *i = r.S32();
    angle = r.F32();
    for (int32_t* i : {&hborder, &vborder, &hspeed, &vspeed, &object, &surfaceId, &cameraID}) *i = r.S32();
}

bool CRoom::Serialise(IBuffer* buffer) {
    if (m_pPhysicsWorld) {
        ReportRuntimeError("ERROR: game_save unavailable for rooms using physics");
        return false;
    }
    BufferWriter w(buffer);
    w.String(m_pCaption);
    w.S32(m_width);
    w.S32(m_height);
    w.S32(m_speed);
    w.Flag(m_persistent);
    w.String(m_pCreationCodeText);
    w.Flag(m_enableViews);
    for (const RoomView& view : m_views) view.Serialise(w);
    w.S32(m_layerCount);
    bool ok = w.ok();
    for (const RoomLayer* layer = m_layersFirst; layer; layer = layer->next)
        ok = layer->Serialise(buffer) && ok;
    for (const RoomInstanceList* list : {&m_active, &m_deactivated}) {
        BufferWriter count(buffer);
        count.S32(list->count);
        ok = count.ok() && ok;
        for (CInstance* instance = list->first; instance; instance = instance->m_pNext)
            ok = instance->Serialise(buffer) && ok;
    }
    return ok;
}

bool CRoom::Deserialise(BufferReader& r) {
    const std::string caption = r.String();
    const int32_t width = r.S32();
    const int32_t height = r.S32();
    const int32_t speed = r.S32();
    const bool persistent = r.Flag();
    const std::string creationCode = r.String();
    const bool enableViews = r.Flag();
    RoomView views[ROOM_VIEW_COUNT];
    for (RoomView& view : views) view.Deserialise(r);
    const int32_t layers = r.S32();
    if (!r.CheckCount(layers, LAYER_SAVED_RECORD_MIN_BYTES, "layer")) return false;

    delete[] m_pCaption;
    m_pCaption = CopyText(caption);
    m_width = width;
    m_height = height;
    m_speed = speed;
    m_persistent = persistent;
    delete[] m_pCreationCodeText;
    m_pCreationCodeText = CopyText(creationCode);
    m_enableViews = enableViews;
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) m_views[v] = views[v];
    for (int32_t i = 0; i < layers; ++i) {
        if (!Layer_ReadSaved(this, r.buffer()))
            return r.Fail(std::string("a layer record is damaged: ") + Layer_LastSavedError()), false;
    }
    return ReadInstances(this, r, false) && ReadInstances(this, r, true);
}

void CRoom::DiscardDormantInstances() {
    for (RoomInstanceList* list : {&m_active, &m_deactivated}) {
        while (CInstance* instance = list->first) {
            UnlinkFromList(instance);
            Discard(instance);
        }
    }
}
