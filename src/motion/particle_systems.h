// Particle systems as the layers see them: the asset table and the running systems by handle.
//
// LEAST(motion): a running system only records what it was made from (asset, layer, element); it
// neither updates nor draws. The asset table is filled by the loader of particle system assets
// (none yet) or by tests.
#pragma once

#include <cstdint>

struct LayerElement;

struct RunningParticleSystem {
    int32_t handle = -1;
    int32_t asset = -1; // the particle system asset it was made from
    int32_t layerId = -1;
    LayerElement* element = nullptr;
};

namespace ParticleSystemAsset {
int32_t Count();
bool Exists(int32_t index);
// Appends an asset -> its index.
int32_t Add();
// Makes a running system from the asset on the layer for the element under the handle.
void Instantiate(int32_t asset, int32_t layerId, int32_t flags, LayerElement* element, int32_t handle);
} // namespace ParticleSystemAsset

namespace ParticleSystemTable {
// The running system of the handle, or null.
RunningParticleSystem* Get(int32_t handle);
int32_t Count();
} // namespace ParticleSystemTable

// Forgets every asset and running system (a new game data file).
void ParticleSystems_Reset();