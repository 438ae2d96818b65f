// The sequence a sprite defined by a texture group's style carries: broadcast messages and frame
// timing. The sprite holds it (sprite->sequence) in the global object container until it lets go.
#pragma once

#include <vector>

class CSprite;
class CSequence;
struct SpriteMessageDefinition;
struct SpriteFrameInfoDefinition;

// Makes the sprite's sequence (a sequence it held before is released): playback mode 1, the
// sprite's speed, frame count, origin and size; each run of adjacent messages with one frame as a
// broadcast-message keyframe (a run at a frame that already has one is dropped); a sprite-frames
// track with one key per frame-info definition, or one per frame without them.
void Sequence_BuildForSprite(CSprite* sprite, const std::vector<SpriteMessageDefinition>& messages,
                             const std::vector<SpriteFrameInfoDefinition>& frameInfo);
// Lets go of a sprite's sequence: out of the global object container, deleted at once while the
// collector is off.
void Sequence_ReleaseSpriteSequence(CSequence* sequence);
