#include "runner/layer_hooks.h"

#include "draw/room_draw_state.h"
#include "motion/particle_systems.h"
#include "sequence/sequence_manager.h"

void Runner_RegisterLayerHooks() {
    Draw_RegisterLayerHooks();
    SequenceManager_RegisterLayerHooks();
    ParticleSystems_RegisterLayerHooks();
}
