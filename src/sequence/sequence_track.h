// Tracks of sequences, their keyframe stores, keyframes and the key data of each channel.
//
// A track has a kind (`type`), a tag set (link, invisible, disable), a keyframe store when its kind
// has one, and a list of sub-tracks. A store keeps its keyframes sorted by `frame`, strictly
// increasing; a keyframe covers [frame, frame + length), or, stretched, up to the next keyframe's
// frame (the last one never ends). A keyframe holds one key per channel; its channel value is the
// key of its first occupied channel in slot order.
//
// LEAST(sequence): plain records, each owned by its owner (a sequence owns its tracks, a track its
// sub-tracks and store, a store its keyframes, a keyframe its keys); no collector, script members,
// curves, parameter values or track table; a link is the resolved track itself; channels keep the
// order they were added in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum SequenceTrackKind : int32_t {
    SEQUENCE_TRACK_GRAPHIC = 1,
    SEQUENCE_TRACK_AUDIO = 2,
    SEQUENCE_TRACK_REAL = 3,
    SEQUENCE_TRACK_COLOUR = 4,
    SEQUENCE_TRACK_BOOL = 5,
    SEQUENCE_TRACK_STRING = 6,
    SEQUENCE_TRACK_SEQUENCE = 7,
    SEQUENCE_TRACK_CLIP_MASK = 8,
    SEQUENCE_TRACK_CLIP_MASK_MASK = 9,
    SEQUENCE_TRACK_CLIP_MASK_SUBJECT = 10,
    SEQUENCE_TRACK_GROUP = 11,
    SEQUENCE_TRACK_SPRITE_FRAMES = 13,
    SEQUENCE_TRACK_INSTANCE = 14,
    SEQUENCE_TRACK_TEXT = 17,
    SEQUENCE_TRACK_PARTICLE = 18,
    SEQUENCE_TRACK_AUDIO_EFFECT = 19,
};

// Tag kinds: a track holds at most one of each.
enum TrackTagKind : int32_t {
    TRACK_TAG_LINK = 0,
    TRACK_TAG_INVISIBLE = 1, // evaluated but not drawn
    TRACK_TAG_DISABLE = 2,   // skipped by evaluation: no evaluation node
};

// ---- Key data of one channel ----

class CTrackKeyBase {
public:
    virtual ~CTrackKeyBase() = default;
    int32_t m_channel = -1; // the channel it sits under in its keyframe
};

class CGraphicTrackKey : public CTrackKeyBase {
public:
    int32_t m_spriteIndex = -1;
};
class CSpriteFramesTrackKey : public CTrackKeyBase {
public:
    int32_t m_imageIndex = 0;
};
class CInstanceTrackKey : public CTrackKeyBase {
public:
    int32_t m_objectIndex = -1;
};
class CParticleTrackKey : public CTrackKeyBase {
public:
    int32_t m_particleSystemIndex = -1;
};
class CSequenceTrackKey : public CTrackKeyBase {
public:
    int32_t m_sequence = -1;
};
// A broadcast-message key: the texts sent when the head passes its keyframe. A message given
// without text holds an empty one.
class CMessageEventKey : public CTrackKeyBase {
public:
    int32_t m_frame = 0; // the keyframe's position, truncated
    std::vector<std::string> m_messages;
};
class CTextTrackKey : public CTrackKeyBase {
public:
    std::string m_text;
    bool m_wrap = false;
    int32_t m_wrapMode = 0;
    int32_t m_alignment = 0; // alignmentH in the low 8 bits, alignmentV above
    int32_t m_origin = 0;
    int32_t m_fontIndex = -1;
};

// ---- Keyframes and stores ----

class Keyframe {
public:
    // Puts the key under the channel (replacing a key already there) -> the key.
    CTrackKeyBase* SetChannel(int32_t channel, std::unique_ptr<CTrackKeyBase> key);
    // The key of the first occupied channel, or null.
    CTrackKeyBase* GetFirstChannel() const;
    // The keys in channel order of their slots.
    const std::vector<std::unique_ptr<CTrackKeyBase>>& Channels() const { return m_channels; }

    float m_frame = 0;
    float m_length = 0;
    bool m_stretch = false; // lasts until the next keyframe
    bool m_disabled = false;

private:
    std::vector<std::unique_ptr<CTrackKeyBase>> m_channels;
};

class CKeyFrameStore {
public:
    int32_t GetKeyframeCount() const { return static_cast<int32_t>(m_keyframes.size()); }
    Keyframe* GetKeyframe(int32_t index) const;
    // A new keyframe in frame order -> it, or null when a keyframe already starts at that frame.
    Keyframe* AddKeyframe(float frame, float length, bool stretch);
    // The keyframe whose span holds position p, or -1; when none does, the last keyframe when p
    // equals the end position and its span ends exactly there.
    int32_t FindKeyAt(float p, float endPosition) const;
    // 0 outside the store; the own length, or for a stretched keyframe the distance to the next
    // keyframe (the end position for the last) less 1.
    float GetKeyLength(int32_t index, float endPosition) const;

private:
    // Where keyframe i's span ends (infinite for a stretched last one).
    float SpanEnd(int32_t index) const;

    std::vector<std::unique_ptr<Keyframe>> m_keyframes;
};

// ---- Tracks ----

class CSequenceBaseTrack {
public:
    // A track of the kind, with a keyframe store when its kind has one.
    explicit CSequenceBaseTrack(int32_t type);
    ~CSequenceBaseTrack();
    CSequenceBaseTrack(const CSequenceBaseTrack&) = delete;
    CSequenceBaseTrack& operator=(const CSequenceBaseTrack&) = delete;

    // Appends a sub-track -> it.
    CSequenceBaseTrack* AddTrack(std::unique_ptr<CSequenceBaseTrack> track);
    CKeyFrameStore* GetKeyframeStore() const { return m_keyframeStore.get(); }

    bool HasTag(int32_t kind) const { return (m_tags >> kind) & 1u; }
    void SetTag(int32_t kind, bool on) { m_tags = on ? m_tags | 1u << kind : m_tags & ~(1u << kind); }
    bool IsVisible() const { return !HasTag(TRACK_TAG_INVISIBLE); }
    bool IsEnabled() const { return !HasTag(TRACK_TAG_DISABLE); }
    // Links the track to another whose keyframes it uses (null: unlinked).
    void SetLinkedTrack(CSequenceBaseTrack* track);
    CSequenceBaseTrack* GetLinkedTrack() const { return HasTag(TRACK_TAG_LINK) ? m_linkedTrack : nullptr; }

    int32_t m_type;
    std::string m_name;
    int32_t m_subType = 0;
    int32_t m_traits = 0;
    uint32_t m_tags = 0;      // bit k: a tag of kind k
    void* m_parent = nullptr; // the sequence or track whose list holds it
    std::unique_ptr<CSequenceBaseTrack> m_firstSubTrack;
    CSequenceBaseTrack* m_lastSubTrack = nullptr;
    std::unique_ptr<CSequenceBaseTrack> m_nextTrack; // the owner's list

private:
    CSequenceBaseTrack* m_linkedTrack = nullptr;
    std::unique_ptr<CKeyFrameStore> m_keyframeStore;
};

// Whether tracks of the kind carry a keyframe store.
bool SequenceTrack_HasKeyframeStore(int32_t type);
// Whether the kind gives values to its parent's node instead of having one of its own.
bool SequenceTrack_IsParameterKind(int32_t type);
// The store the track's keys are in: the last track of its chain of links (a chain that comes back
// on itself ends where it does), its store or null.
CKeyFrameStore* GetTrackKeyframeStore(const CSequenceBaseTrack* track);
// Frees a list of tracks one by one rather than by recursion along it.
void SequenceTrack_FreeList(std::unique_ptr<CSequenceBaseTrack>& first);
