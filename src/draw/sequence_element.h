// Sequence elements of layers: a running sequence instance drawn track by track at its head, with
// the element's transform and the evaluation nodes the sequence code computed (graphic, nested
// sequence, instance, particle-system and text tracks, clip masks through the stencil).
//
// The sequence data lives in `sequence`, above this layer: the drawing reads it through
// g_SequenceDrawHooks, which Sequence_RegisterHooks fills. The pointers below are opaque here.
// Main thread only.
#pragma once

#include <cstdint>

class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class CTrackKeyBase;
class Keyframe;
class TrackEvalNode;
struct LayerSequenceElement;
struct Matrix44;
struct RoomLayer;

struct SequenceDrawInstance {
    CSequenceInstance* instance;
    const CSequence* sequence;
    const TrackEvalNode* firstNode;
    float head, lastHead, direction;
};
struct SequenceDrawInfo {
    float xorigin, yorigin, length, playbackSpeed;
    int32_t playbackSpeedType; // 0 per second, 1 per game frame
    int32_t loopmode;
    const CSequenceBaseTrack* firstTrack;
};
struct SequenceDrawTrack {
    int32_t type;
    bool invisible; // tag 1
    bool disabled;  // tag 2: no evaluation node
    const CSequenceBaseTrack* firstSubTrack;
    const CSequenceBaseTrack* nextTrack;
};
struct SequenceDrawNode {
    const Matrix44* matrix;
    const float* colormultiply; // 4: red, green, blue, alpha
    const float* coloradd;      // 4
    uint8_t valueFlags;         // 4 image speed (time) given, 8 image index given
    uint64_t setMask;           // bits 20 to 23: frame size and spacings given
    float imageindex, imagespeed, framePosition;
    float frameSizeX, frameSizeY, characterSpacing, lineSpacing, paragraphSpacing;
    const TrackEvalNode* firstChild;
    const TrackEvalNode* nextNode;
};
struct SequenceDrawKey {
    const Keyframe* keyframe;
    float frame;
    float length; // as the store gives it for the sequence's length (stretched keys to the next)
    const CTrackKeyBase* channel; // the first occupied channel's key, or null
};
struct SequenceDrawText {
    const char* text;
    int32_t fontIndex;
    int32_t alignment; // horizontal in the low 8 bits, vertical above
    bool wrap;
    int32_t wrapMode;
};

// What the drawing asks of the sequence code. A null field answers "none".
struct SequenceDrawHooks {
    // Brings the element's instance up to date for drawing -> false without it or its sequence.
    bool (*updateInstance)(LayerSequenceElement* element, SequenceDrawInstance* out) = nullptr;
    const CSequence* (*getSequence)(int32_t index) = nullptr;
    void (*sequenceInfo)(const CSequence* sequence, SequenceDrawInfo* out) = nullptr;
    void (*trackInfo)(const CSequenceBaseTrack* track, SequenceDrawTrack* out) = nullptr;
    void (*nodeInfo)(const TrackEvalNode* node, SequenceDrawNode* out) = nullptr;
    // The key of the track's store (links followed) at time t -> false when none holds it.
    bool (*keyAt)(const CSequenceBaseTrack* track, float t, float sequenceLength,
                  SequenceDrawKey* out) = nullptr;
    // The keyframe's i-th occupied channel in slot order, or null past the last.
    const CTrackKeyBase* (*keyChannel)(const Keyframe* keyframe, int32_t i) = nullptr;
    // The index a key holds: sprite (graphic), frame (sprite frames), sequence, object (instance).
    int32_t (*keyIndex)(const CTrackKeyBase* key) = nullptr;
    bool (*textKey)(const CTrackKeyBase* key, SequenceDrawText* out) = nullptr;
    // The draw stack (the track path's objects).
    void (*pathPush)(const void* object) = nullptr;
    void (*pathPop)() = nullptr;
    // By the current track path: the instance id its instance track made (-1 none) and the
    // particle system its particle track made (-1 none).
    int32_t (*trackInstance)(const CSequenceInstance* instance) = nullptr;
    int32_t (*trackParticleSystem)(const CSequenceInstance* instance) = nullptr;
    // Wraps a head by the sequence's loop mode, the direction changed when it bounces.
    void (*wrapHead)(const CSequence* sequence, float* head, float* direction) = nullptr;
};
extern SequenceDrawHooks g_SequenceDrawHooks;

// The Draw walk's entry for a sequence element.
void Layer_DrawSequenceElement(const RoomLayer* layer, LayerSequenceElement* element);
// One sequence: the origin shift unless nested, then its track list.
void Sequence_DrawTracks(const RoomLayer* layer, LayerSequenceElement* element, const TrackEvalNode* nodes,
                         float head, float lastHead, float direction, const CSequence* sequence, bool nested);
// One track list with the node list that goes with it.
void Sequence_DrawTrackList(const RoomLayer* layer, LayerSequenceElement* element, const TrackEvalNode* nodes,
                            float head, float lastHead, float direction, const CSequenceBaseTrack* tracks,
                            const CSequence* sequence);
// The clip masks being drawn (0 outside any).
int32_t Sequence_ClipMaskLevel();
