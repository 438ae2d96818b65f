#include "sequence/sequence_hooks.h"

#include "draw/sprite_definition.h"
#include "gfx/sprite_hooks.h"
#include "sequence/sequence.h"
#include "sequence/sequence_manager.h"
#include "sequence/sequences.h"
#include "sequence/sprite_sequence.h"
#include "world/layers/layer_hooks.h"
#include "world/room_sequence_hooks.h"

namespace {

CSequenceInstance* Instance(int32_t index) {
    return SequenceManager::GetInstance(index);
}

} // namespace

void Sequence_RegisterHooks() {
    g_RoomSequenceHooks.loadRoomSequences = SequenceManager_LoadRoomSequences;
    Sequence_RegisterDrawHooks();
    // The sequences of sprites that texture-group styles define, and their release with the sprite.
    g_SpriteDefinitionHooks.buildSequence = Sequence_BuildForSprite;
    g_SpriteHooks.releaseSequence = Sequence_ReleaseSpriteSequence;
    // The sequence instances of the layers' sequence elements.
    LayerHooks& h = g_LayerHooks;
    h.sequenceNewInstance = [](int32_t sequence, float headPosition, float speedScale) {
        CSequenceInstance* instance = SequenceManager::CreateInstance();
        if (!instance) return -1;
        instance->m_sequence = sequence;
        instance->m_headPosition = headPosition;
        if (SequenceManager::GetSequence(sequence)) instance->m_speedScale = speedScale;
        return instance->m_index;
    };
    h.sequenceInstanceEvent = [](int32_t index, int32_t type) {
        if (CSequenceInstance* instance = Instance(index))
            SequenceManager::PerformInstanceEvent(instance, type);
    };
    h.sequenceFreeInstance = [](int32_t index) { SequenceManager::DestroyInstance(Instance(index)); };
    h.sequenceGetState = [](int32_t index, SequencePlayState* state) {
        const CSequenceInstance* instance = Instance(index);
        if (!instance) return false;
        *state = {instance->m_sequence,      instance->m_headPosition, instance->m_lastHeadPosition,
                  instance->m_headDirection, instance->m_speedScale,   instance->m_paused,
                  instance->m_finished};
        return true;
    };
    h.sequenceSetState = [](int32_t index, const SequencePlayState* state) {
        CSequenceInstance* instance = Instance(index);
        if (!instance) return;
        instance->m_headPosition = state->headPosition;
        instance->m_lastHeadPosition = state->lastHeadPosition;
        instance->m_headDirection = state->headDirection;
        instance->m_speedScale = state->speedScale;
        instance->m_finished = state->finished;
    };
    h.sequencePause = [](int32_t index) {
        if (CSequenceInstance* instance = Instance(index)) instance->Pause();
    };
    h.sequencePlay = [](int32_t index) {
        if (CSequenceInstance* instance = Instance(index)) instance->Play();
    };
    h.sequenceInstanceStruct = [](int32_t index) -> BRObjectBase* { return Instance(index); };
    // The sequence assets.
    h.sequenceCount = SequenceManager::SequenceCount;
    h.sequenceStruct = [](int32_t index) -> BRObjectBase* { return SequenceManager::GetSequence(index); };
    h.sequenceLength = [](int32_t index, float* length) {
        const CSequence* sequence = SequenceManager::GetSequence(index);
        if (sequence) *length = sequence->m_length;
        return sequence != nullptr;
    };
    h.sequenceFind = [](const char* name) {
        const CSequence* sequence = SequenceManager::FindSequenceByName(name);
        return sequence ? sequence->m_index : -1;
    };
    h.sequenceIndexOfStruct = [](const BRObjectBase* object) {
        return SequenceManager::IsSequence(object) ? static_cast<const CSequence*>(object)->m_index : -1;
    };
}
