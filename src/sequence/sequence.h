// Sequence assets and their running instances: collected objects scripts see as structs (class
// "Sequence", object kind 8; class "SequenceInstance", kind 9), kept by the sequence manager
// (sequence_manager.h).
//
// LEAST(sequence) until the sequence code lands: a sequence holds its playback settings, its
// length and a plain list of tracks (only sprite-frames tracks carry keyframes: key, length,
// stretch and the frame index of their first channel) and its eight event variables; an instance
// holds its play state. There are no script members, prototypes, keyframe stores, evaluation,
// playback, audio or track instances yet; the sequence loader and sequence_create will fill the
// table, and until then tests do.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/object_base.h"

// Track kinds used so far.
enum SequenceTrackKind : int32_t {
    SEQUENCE_TRACK_SPRITE_FRAMES = 13,
};

// One keyframe of a sprite-frames track, in frames of its sequence.
struct CSequenceSpriteFramesKey {
    float key;
    float length;
    bool stretch;
    int32_t frame; // the sprite frame its first channel shows
};

class CSequenceBaseTrack {
public:
    explicit CSequenceBaseTrack(int32_t type) : m_type(type) {}
    virtual ~CSequenceBaseTrack() = default;
    // The keyframes of the track (none for a track without a keyframe store).
    virtual int32_t GetKeyframeCount() const { return 0; }

    int32_t m_type;
    std::unique_ptr<CSequenceBaseTrack> m_nextTrack; // the owner's list
};

// Keyframes in key order.
class CSequenceSpriteFramesTrack : public CSequenceBaseTrack {
public:
    CSequenceSpriteFramesTrack() : CSequenceBaseTrack(SEQUENCE_TRACK_SPRITE_FRAMES) {}
    int32_t GetKeyframeCount() const override { return static_cast<int32_t>(m_keys.size()); }

    std::vector<CSequenceSpriteFramesKey> m_keys;
};

class CSequence : public BRObjectBase {
public:
    // Its defaults, and the eight event variables ("event_create" ... "event_broadcast_message")
    // each holding the number -1.
    CSequence();
    ~CSequence() override;

    // Appends a track to the top-level list -> the track.
    CSequenceBaseTrack* AddTrack(std::unique_ptr<CSequenceBaseTrack> track);
    void SetName(const char* name); // a copy; null: none

    int32_t m_index = 0; // slot in the sequence table
    char* m_name = nullptr;
    int32_t m_loopmode = 0; // 0 one-shot, 1 loop, 2 ping-pong
    float m_playbackSpeed = 30;
    int32_t m_playbackSpeedType = 0; // 0 frames per second, 1 frames per game frame
    float m_length = 0;              // frames
    float m_xorigin = 0, m_yorigin = 0;
    float m_volume = 1;
    std::unique_ptr<CSequenceBaseTrack> m_firstTrack;
};

class CSequenceInstance : public BRObjectBase {
public:
    CSequenceInstance();

    // Sets paused (nothing when it is set already); tracks that play would be paused too.
    void Pause();
    // Clears paused (nothing when it is clear).
    void Play();

    int32_t m_index = -1;    // slot in the instance table
    int32_t m_sequence = -1; // the sequence played
    float m_headPosition = 0;
    float m_lastHeadPosition = 0;
    float m_headDirection = 1;
    float m_speedScale = 1;
    float m_volume = 1;
    bool m_paused = false;
    bool m_finished = false;
    bool m_started = false;
    bool m_wrapped = false;
    int32_t m_elementID = -1; // the layer element playing it
};
