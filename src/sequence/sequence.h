// Sequence assets and their running instances: collected objects scripts see as structs (class
// "Sequence", object kind 8; class "SequenceInstance", kind 9), kept by the sequence manager
// (sequence_manager.h).
//
// LEAST(sequence) until the sequence code lands: a sequence holds its playback settings, its
// length, its broadcast-message keyframes, its track list (sequence_track.h: plain records it owns) and its
// eight event variables; an instance holds its play state, the evaluation nodes a caller built
// (track_eval_node.h) and the instances and particle systems its tracks made, by track path. There are no
// script members, prototypes, playback, evaluation, audio or track-instance creation yet; the sequence loader
// and sequence_create will fill the table, and until then tests do.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "runtime/object_base.h"
#include "sequence/object_path_stack.h"
#include "sequence/sequence_track.h"
#include "sequence/track_eval_node.h"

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
    float m_width = 0, m_height = 0; // design size
    // Broadcast-message keyframes, each with one CMessageEventKey on channel 0.
    std::unique_ptr<CKeyFrameStore> m_messageEventKeyframes = std::make_unique<CKeyFrameStore>();
    std::unique_ptr<CSequenceBaseTrack> m_firstTrack;
    CSequenceBaseTrack* m_lastTrack = nullptr;
};

// An entry of an instance's TrackInstanceMap: the instance a key of an instance track made.
struct SequenceTrackInstance {
    TrackPath path;
    const CTrackKeyBase* key = nullptr;
    int32_t overrideObject = -1;
    int32_t instanceID = -1;
    bool owned = false; // the sequence made it and destroys it
};
// An entry of its ParticleKeyMap: the particle system a particle track made.
struct SequenceParticleKey {
    const CTrackKeyBase* key = nullptr;
    int32_t particleSystemID = -1;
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
    int32_t m_elementID = -1;                      // the layer element playing it
    std::unique_ptr<TrackEvalNode> m_activeTracks; // the top level's first evaluation node
    // By track path: the track-instance map compares whole paths; the particle key map only hashes.
    std::unordered_multimap<uint32_t, SequenceTrackInstance> m_trackInstanceMap;
    std::unordered_map<uint32_t, SequenceParticleKey> m_particleKeyMap;

    // The entry for the path, or null.
    const SequenceTrackInstance* FindTrackInstance(const TrackPath& path) const;
    // Inserts or replaces the entry of its path.
    void SetTrackInstance(SequenceTrackInstance entry);
};
