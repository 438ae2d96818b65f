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
    // A long list is unlinked one track at a time rather than by recursion.
    while (m_firstTrack) m_firstTrack = std::move(m_firstTrack->m_nextTrack);
}

CSequenceBaseTrack* CSequence::AddTrack(std::unique_ptr<CSequenceBaseTrack> track) {
    std::unique_ptr<CSequenceBaseTrack>* end = &m_firstTrack;
    while (*end) end = &(*end)->m_nextTrack;
    *end = std::move(track);
    return end->get();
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
