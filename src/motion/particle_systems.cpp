#include "motion/particle_systems.h"

#include <map>

namespace {

struct Tables {
    int32_t assets = 0;
    std::map<int32_t, RunningParticleSystem> running;
};

Tables& T() {
    static auto* tables = new Tables(); // lives for the process
    return *tables;
}

} // namespace

int32_t ParticleSystemAsset::Count() {
    return T().assets;
}
bool ParticleSystemAsset::Exists(int32_t index) {
    return index >= 0 && index < T().assets;
}
int32_t ParticleSystemAsset::Add() {
    return T().assets++;
}

void ParticleSystemAsset::Instantiate(int32_t asset, int32_t layerId, int32_t, LayerElement* element,
                                      int32_t handle) {
    if (!Exists(asset)) return;
    T().running[handle] = RunningParticleSystem{handle, asset, layerId, element};
}

RunningParticleSystem* ParticleSystemTable::Get(int32_t handle) {
    auto it = T().running.find(handle);
    return it == T().running.end() ? nullptr : &it->second;
}
int32_t ParticleSystemTable::Count() {
    return static_cast<int32_t>(T().running.size());
}

void ParticleSystems_Reset() {
    T() = Tables();
}
