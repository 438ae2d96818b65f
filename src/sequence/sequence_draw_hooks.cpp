// What the drawing of sequence elements reads of sequences (draw/sequence_element.h).
#include "draw/sequence_element.h"
#include "sequence/sequence.h"
#include "sequence/sequence_hooks.h"
#include "sequence/sequence_manager.h"
#include "sequence/sequence_playback.h"
#include "world/layers/layer_records.h"

namespace {

bool UpdateInstance(LayerSequenceElement* element, SequenceDrawInstance* out) {
    CSequenceInstance* instance = SequenceManager::GetInstance(element->instance);
    if (!instance) return false;
    const CSequence* sequence = SequenceManager::GetSequence(instance->m_sequence);
    if (!sequence) return false;
    // LEAST(sequence): the instance is not evaluated again before drawing; its nodes are drawn as
    // they stand.
    *out = {instance,
            sequence,
            instance->m_activeTracks.get(),
            instance->m_headPosition,
            instance->m_lastHeadPosition,
            instance->m_headDirection};
    return true;
}

void SequenceInfo(const CSequence* s, SequenceDrawInfo* out) {
    *out = {s->m_xorigin,           s->m_yorigin,  s->m_length,          s->m_playbackSpeed,
            s->m_playbackSpeedType, s->m_loopmode, s->m_firstTrack.get()};
}

void TrackInfo(const CSequenceBaseTrack* t, SequenceDrawTrack* out) {
    *out = {t->m_type, !t->IsVisible(), !t->IsEnabled(), t->m_firstSubTrack.get(), t->m_nextTrack.get()};
}

void NodeInfo(const TrackEvalNode* node, SequenceDrawNode* out) {
    const TrackEvalValues& v = node->m_values;
    *out = {&v.matrix,
            v.colormultiply,
            v.coloradd,
            v.valueFlags,
            v.setMask,
            v.imageindex,
            v.imagespeed,
            v.framePosition,
            v.frameSizeX,
            v.frameSizeY,
            v.characterSpacing,
            v.lineSpacing,
            v.paragraphSpacing,
            node->m_firstChild.get(),
            node->m_nextNode.get()};
}

bool KeyAt(const CSequenceBaseTrack* track, float t, float length, SequenceDrawKey* out) {
    const CKeyFrameStore* store = GetTrackKeyframeStore(track);
    if (!store) return false;
    const int32_t index = store->FindKeyAt(t, length);
    const Keyframe* keyframe = store->GetKeyframe(index);
    if (!keyframe) return false;
    *out = {keyframe, keyframe->m_frame, store->GetKeyLength(index, length), keyframe->GetFirstChannel()};
    return true;
}

const CTrackKeyBase* KeyChannel(const Keyframe* keyframe, int32_t i) {
    const auto& channels = keyframe->Channels();
    return i >= 0 && static_cast<size_t>(i) < channels.size() ? channels[static_cast<size_t>(i)].get()
                                                              : nullptr;
}

int32_t KeyIndex(const CTrackKeyBase* key) {
    if (const auto* k = dynamic_cast<const CGraphicTrackKey*>(key)) return k->m_spriteIndex;
    if (const auto* k = dynamic_cast<const CSpriteFramesTrackKey*>(key)) return k->m_imageIndex;
    if (const auto* k = dynamic_cast<const CSequenceTrackKey*>(key)) return k->m_sequence;
    if (const auto* k = dynamic_cast<const CInstanceTrackKey*>(key)) return k->m_objectIndex;
    if (const auto* k = dynamic_cast<const CParticleTrackKey*>(key)) return k->m_particleSystemIndex;
    return -1;
}

bool TextKey(const CTrackKeyBase* key, SequenceDrawText* out) {
    const auto* k = dynamic_cast<const CTextTrackKey*>(key);
    if (!k) return false;
    *out = {k->m_text.c_str(), k->m_fontIndex, k->m_alignment, k->m_wrap, k->m_wrapMode};
    return true;
}

int32_t TrackInstance(const CSequenceInstance* instance) {
    const SequenceTrackInstance* entry = instance->FindTrackInstance(ObjectPathStack_Copy());
    return entry ? entry->instanceID : -1;
}

int32_t TrackParticleSystem(const CSequenceInstance* instance) {
    const auto it = instance->m_particleKeyMap.find(ObjectPathStack_Hash());
    return it == instance->m_particleKeyMap.end() ? -1 : it->second.particleSystemID;
}

void WrapHead(const CSequence* sequence, float* head, float* direction) {
    bool finished = false, wrapped = false;
    Sequence_WrapHeadPosition(sequence, head, direction, &finished, &wrapped);
}

} // namespace

void Sequence_RegisterDrawHooks() {
    SequenceDrawHooks& h = g_SequenceDrawHooks;
    h.updateInstance = UpdateInstance;
    h.getSequence = [](int32_t index) -> const CSequence* { return SequenceManager::GetSequence(index); };
    h.sequenceInfo = SequenceInfo;
    h.trackInfo = TrackInfo;
    h.nodeInfo = NodeInfo;
    h.keyAt = KeyAt;
    h.keyChannel = KeyChannel;
    h.keyIndex = KeyIndex;
    h.textKey = TextKey;
    h.pathPush = ObjectPathStack_Push;
    h.pathPop = ObjectPathStack_Pop;
    h.trackInstance = TrackInstance;
    h.trackParticleSystem = TrackParticleSystem;
    h.wrapHead = WrapHead;
}
