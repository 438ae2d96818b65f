#include "sequence/sequence_track.h"

#include <limits>

CTrackKeyBase* Keyframe::SetChannel(int32_t channel, std::unique_ptr<CTrackKeyBase> key) {
    key->m_channel = channel;
    for (std::unique_ptr<CTrackKeyBase>& slot : m_channels) {
        if (slot->m_channel == channel) {
            slot = std::move(key);
            return slot.get();
        }
    }
    m_channels.push_back(std::move(key));
    return m_channels.back().get();
}

CTrackKeyBase* Keyframe::GetFirstChannel() const {
    return m_channels.empty() ? nullptr : m_channels.front().get();
}

Keyframe* CKeyFrameStore::GetKeyframe(int32_t index) const {
    return index >= 0 && index < GetKeyframeCount() ? m_keyframes[static_cast<size_t>(index)].get() : nullptr;
}

Keyframe* CKeyFrameStore::AddKeyframe(float frame, float length, bool stretch) {
    size_t at = 0;
    while (at < m_keyframes.size() && m_keyframes[at]->m_frame < frame) ++at;
    if (at < m_keyframes.size() && m_keyframes[at]->m_frame == frame) return nullptr;
    auto keyframe = std::make_unique<Keyframe>();
    keyframe->m_frame = frame;
    keyframe->m_length = length;
    keyframe->m_stretch = stretch;
    return m_keyframes.insert(m_keyframes.begin() + static_cast<std::ptrdiff_t>(at), std::move(keyframe))
        ->get();
}

float CKeyFrameStore::SpanEnd(int32_t index) const {
    const Keyframe& k = *m_keyframes[static_cast<size_t>(index)];
    if (!k.m_stretch) return k.m_frame + k.m_length;
    if (index + 1 < GetKeyframeCount()) return m_keyframes[static_cast<size_t>(index) + 1]->m_frame;
    return std::numeric_limits<float>::infinity();
}

int32_t CKeyFrameStore::FindKeyAt(float p, float endPosition) const {
    const int32_t n = GetKeyframeCount();
    if (n == 0) return -1;
    auto inSpan = [&](int32_t i) {
        return m_keyframes[static_cast<size_t>(i)]->m_frame <= p && p < SpanEnd(i);
    };
    int32_t lo = 0, hi = n, mid = n / 2;
    while (mid != lo) {
        if (inSpan(mid)) return mid;
        if (m_keyframes[static_cast<size_t>(mid)]->m_frame <= p)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    if (inSpan(mid)) return mid;
    if (mid == n - 1 && p == endPosition && SpanEnd(mid) == endPosition) return mid;
    return -1;
}

float CKeyFrameStore::GetKeyLength(int32_t index, float endPosition) const {
    const Keyframe* k = GetKeyframe(index);
    if (!k) return 0;
    if (!k->m_stretch) return k->m_length;
    const Keyframe* next = GetKeyframe(index + 1);
    return (next ? next->m_frame : endPosition) - k->m_frame - 1;
}

bool SequenceTrack_HasKeyframeStore(int32_t type) {
    switch (type) {
    case SEQUENCE_TRACK_GRAPHIC:
    case SEQUENCE_TRACK_AUDIO:
    case SEQUENCE_TRACK_REAL:
    case SEQUENCE_TRACK_COLOUR:
    case SEQUENCE_TRACK_BOOL:
    case SEQUENCE_TRACK_STRING:
    case SEQUENCE_TRACK_SEQUENCE:
    case SEQUENCE_TRACK_SPRITE_FRAMES:
    case SEQUENCE_TRACK_INSTANCE:
    case SEQUENCE_TRACK_TEXT:
    case SEQUENCE_TRACK_PARTICLE:
    case SEQUENCE_TRACK_AUDIO_EFFECT:
        return true;
    default:
        return false;
    }
}

bool SequenceTrack_IsParameterKind(int32_t type) {
    return (type >= SEQUENCE_TRACK_REAL && type <= SEQUENCE_TRACK_STRING) ||
           type == SEQUENCE_TRACK_AUDIO_EFFECT;
}

CSequenceBaseTrack::CSequenceBaseTrack(int32_t type) : m_type(type) {
    if (SequenceTrack_HasKeyframeStore(type)) m_keyframeStore = std::make_unique<CKeyFrameStore>();
}

CSequenceBaseTrack::~CSequenceBaseTrack() {
    SequenceTrack_FreeList(m_firstSubTrack);
    SequenceTrack_FreeList(m_nextTrack);
}

CSequenceBaseTrack* CSequenceBaseTrack::AddTrack(std::unique_ptr<CSequenceBaseTrack> track) {
    track->m_parent = this;
    std::unique_ptr<CSequenceBaseTrack>& end = m_lastSubTrack ? m_lastSubTrack->m_nextTrack : m_firstSubTrack;
    end = std::move(track);
    m_lastSubTrack = end.get();
    return m_lastSubTrack;
}

void CSequenceBaseTrack::SetLinkedTrack(CSequenceBaseTrack* track) {
    m_linkedTrack = track;
    SetTag(TRACK_TAG_LINK, track != nullptr);
}

CKeyFrameStore* GetTrackKeyframeStore(const CSequenceBaseTrack* track) {
    if (!track) return nullptr;
    // A chain longer than this has come back on itself.
    constexpr int kMaxLinks = 1024;
    for (int step = 0; step < kMaxLinks; ++step) {
        const CSequenceBaseTrack* next = track->GetLinkedTrack();
        if (!next) break;
        track = next;
    }
    return track->GetKeyframeStore();
}

void SequenceTrack_FreeList(std::unique_ptr<CSequenceBaseTrack>& first) {
    while (first) first = std::move(first->m_nextTrack);
}
