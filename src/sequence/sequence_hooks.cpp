#include "sequence/sequence_hooks.h"

#include "sequence/sequence_manager.h"
#include "sequence/sequences.h"
#include "world/layers/layer_hooks.h"
#include "world/room_sequence_hooks.h"

void Sequence_RegisterHooks() {
    g_RoomSequenceHooks.loadRoomSequences = SequenceManager_LoadRoomSequences;
    // The sequence instances of the layers' sequence elements.
    g_LayerHooks.sequenceNewInstance = [](int32_t sequence, float headPosition, float speedScale) {
        CSequenceInstance* instance = SequenceManager::NewInstance();
        if (!instance) return -1;
        instance->sequence = sequence;
        instance->headPosition = headPosition;
        if (SequenceManager::SequenceExists(sequence)) instance->speedScale = speedScale;
        return instance->id;
    };
    g_LayerHooks.sequenceInstanceEvent = [](int32_t id, int32_t kind) {
        if (CSequenceInstance* instance = SequenceManager::GetInstance(id))
            SequenceManager::PerformInstanceEvent(instance, kind);
    };
    g_LayerHooks.sequenceFreeInstance = [](int32_t id) { SequenceManager::FreeInstance(id); };
}
