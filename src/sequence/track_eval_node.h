// Evaluation nodes: what evaluating a track of a sequence instance at its head gave, one node per
// enabled track that is not a parameter track, in track order, with a child list for sub-tracks.
// The drawing of sequence elements reads them.
//
// LEAST(sequence): nodes are plain records owned by their instance (a node owns its next node and
// its children); nothing evaluates tracks yet, so nodes are what a caller built.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/matrix.h"

class CSequence;
class CSequenceBaseTrack;

// Bits of TrackEvalValues::valueFlags.
enum TrackEvalValueFlag : uint8_t {
    EVAL_XORIGIN_SET = 1,
    EVAL_YORIGIN_SET = 2,
    EVAL_IMAGE_SPEED_GIVEN = 4,
    EVAL_IMAGE_INDEX_GIVEN = 8,
};

// Parameter numbers: the bits of setMask.
enum TrackEvalParameter : int32_t {
    EVAL_PARAM_FRAME_SIZE = 20,
    EVAL_PARAM_CHARACTER_SPACING = 21,
    EVAL_PARAM_LINE_SPACING = 22,
    EVAL_PARAM_PARAGRAPH_SPACING = 23,
};

struct TrackEvalValues {
    Matrix44 matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; // local transform, row vectors
    float lastEvalPosition = -1;
    uint8_t valueFlags = 0;
    uint64_t appliedOnceMask = 0;
    uint64_t setMask = 0; // bit n: parameter n was given
    float posx = 0, posy = 0;
    float rotation = 0; // degrees
    float scalex = 1, scaley = 1;
    float colormultiply[4] = {1, 1, 1, 1}; // red, green, blue, alpha
    float coloradd[4] = {0, 0, 0, 0};
    float xorigin = 0, yorigin = 0;
    float gain = 1, pitch = 1;
    float falloffRef = 100, falloffMax = 10000, falloffFactor = 1;
    float imageindex = 0;
    float imagespeed = 1;
    float framePosition = 0; // frames since the current key began; -1 none
    // By track kind: text tracks' sizes, the graphic track's sprite, the instance, particle system
    // and nested sequence of their tracks.
    float frameSizeX = 0, frameSizeY = 0, characterSpacing = 0, lineSpacing = 0, paragraphSpacing = 0;
    int32_t spriteIndex = 0;
    int32_t instanceID = 0;
    int32_t particleSystemID = 0;
    CSequence* sequence = nullptr;
    int32_t sequenceID = 0;
};

class TrackEvalNode {
public:
    TrackEvalNode() = default;
    ~TrackEvalNode();
    TrackEvalNode(const TrackEvalNode&) = delete;
    TrackEvalNode& operator=(const TrackEvalNode&) = delete;

    // Appends a child node -> it.
    TrackEvalNode* AddChild();

    const CSequenceBaseTrack* m_track = nullptr;
    TrackEvalValues m_values;
    std::unique_ptr<TrackEvalNode> m_nextNode;
    TrackEvalNode* m_parent = nullptr;
    std::unique_ptr<TrackEvalNode> m_firstChild;
};

// Frees a chain of nodes one by one.
void TrackEvalNode_FreeList(std::unique_ptr<TrackEvalNode>& first);
