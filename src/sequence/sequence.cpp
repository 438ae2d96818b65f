#include "sequence/sequence.h"

#include <cstring>

#include "base/memory_manager.h"
#include "runtime/object_table.h"

namespace {

constexpr const char* kEventVariables[] = {"event_create",       "event_destroy",          "event_clean_up",
                                           "event_step",         "event_step_begin",       "event_step_end",
                                           "event_async_system", "event_broadcast_message"};

} // namespace

CSequence::CSequence() : BRObjectBase(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET) {
    BRObjectBase_Register(this, OBJECT_KIND_SEQUENCE);
    BRObjectBase_SetClassName(this, "Sequence");
    for (const char* name : kEventVariables) AddRealByName(name, -1, 0);
}

CSequence::~CSequence() {
    SetName(nullptr);
    SequenceTrack_FreeList(m_firstTrack);
}

CSequenceBaseTrack* CSequence::AddTrack(std::unique_ptr<CSequenceBaseTrack> track) {
    track->m_parent = this;
    std::unique_ptr<CSequenceBaseTrack>& end = m_lastTrack ? m_lastTrack->m_nextTrack : m_firstTrack;
    end = std::move(track);
    m_lastTrack = end.get();
    return m_lastTrack;
}

void CSequence::SetName(const char* name) {
    MemMgr_Free(m_name);
    m_name = nullptr;
    if (!name) return;
    const size_t size = strlen(name) + 1;
    m_name = static_cast<char*>(MemMgr_Alloc(size));
    memcpy(m_name, name, size);
}

CSequenceInstance::CSequenceInstance() : BRObjectBase(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET) {
    BRObjectBase_Register(this, OBJECT_KIND_SEQUENCE_INSTANCE);
    BRObjectBase_SetClassName(this, "SequenceInstance");
}

void CSequenceInstance::Pause() {
    m_paused = true;
}

void CSequenceInstance::Play() {
    m_paused = false;
}

const SequenceTrackInstance* CSequenceInstance::FindTrackInstance(const TrackPath& path) const {
    auto [first, last] = m_trackInstanceMap.equal_range(path.Hash());
    for (auto it = first; it != last; ++it) {
        if (it->second.path == path) return &it->second;
    }
    return nullptr;
}

void CSequenceInstance::SetTrackInstance(SequenceTrackInstance entry) {
    const uint32_t hash = entry.path.Hash();
    auto [first, last] = m_trackInstanceMap.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (it->second.path == entry.path) {
            it->second = std::move(entry);
            return;
        }
    }
    m_trackInstanceMap.emplace(hash, std::move(entry));
}
