#include "sequence/sprite_sequence.h"

#include <memory>
#include <utility>

#include "draw/sprite_definition.h"
#include "gfx/sprite.h"
#include "runtime/collector.h"
#include "runtime/conversions.h"
#include "runtime/object_base.h"
#include "sequence/sequence.h"

void Sequence_BuildForSprite(CSprite* sprite, const std::vector<SpriteMessageDefinition>& messages,
                             const std::vector<SpriteFrameInfoDefinition>& frameInfo) {
    auto* sequence = new CSequence();
    sequence->m_loopmode = 1;
    sequence->m_playbackSpeed = sprite->playbackSpeed;
    sequence->m_playbackSpeedType = sprite->playbackSpeedType;
    sequence->m_length = static_cast<float>(sprite->frameCount);
    sequence->m_xorigin = static_cast<float>(sprite->xOrigin);
    sequence->m_yorigin = static_cast<float>(sprite->yOrigin);
    sequence->m_width = static_cast<float>(sprite->width);
    sequence->m_height = static_cast<float>(sprite->height);

    // Runs of adjacent messages at one frame share a key; the store refuses a second keyframe at a
    // position, so a later run there is lost.
    for (size_t i = 0; i < messages.size();) {
        size_t end = i + 1;
        while (end < messages.size() && messages[end].frame == messages[i].frame) ++end;
        const float frame = static_cast<float>(messages[i].frame);
        if (Keyframe* keyframe = sequence->m_messageEventKeyframes->AddKeyframe(frame, 0, false)) {
            auto key = std::make_unique<CMessageEventKey>();
            key->m_channel = 0;
            key->m_frame = Real_TruncToInt32(messages[i].frame);
            for (size_t m = i; m < end; ++m) key->m_messages.push_back(messages[m].text);
            keyframe->SetChannel(0, std::move(key));
        }
        i = end;
    }

    // LEAST(sequence): a plain track of the sprite-frames kind; the track class with its script
    // member "keyframes" comes with the tracks' script side.
    auto track = std::make_unique<CSequenceBaseTrack>(SEQUENCE_TRACK_SPRITE_FRAMES);
    CKeyFrameStore* store = track->GetKeyframeStore();
    auto addKey = [store](float frame, float length, int32_t imageIndex) {
        if (Keyframe* keyframe = store->AddKeyframe(frame, length, false)) {
            auto key = std::make_unique<CSpriteFramesTrackKey>();
            key->m_channel = 0;
            key->m_imageIndex = imageIndex;
            keyframe->SetChannel(0, std::move(key));
        }
    };
    if (!frameInfo.empty()) {
        for (const SpriteFrameInfoDefinition& info : frameInfo)
            addKey(static_cast<float>(info.frame), static_cast<float>(info.duration), info.imageIndex);
    } else {
        for (int32_t k = 0; k < sprite->frameCount; ++k) addKey(static_cast<float>(k), 1, k);
    }
    sequence->AddTrack(std::move(track));

    GlobalObjectContainer_Add(sequence);
    if (sprite->sequence) Sequence_ReleaseSpriteSequence(sprite->sequence);
    sprite->sequence = sequence;
}

void Sequence_ReleaseSpriteSequence(CSequence* sequence) {
    GlobalObjectContainer_Remove(sequence);
    if (!GC_IsEnabled()) delete sequence;
}
