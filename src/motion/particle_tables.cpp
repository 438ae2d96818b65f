#include "motion/particle_tables.h"

#include <algorithm>

#include "base/memory_manager.h"

ParticleSystemTable g_ParticleSystemTable;
std::vector<CParticleType*> g_ParticleTypes;
std::vector<CParticleEmitter*> g_EmitterDefinitions;

CParticleSystem* ParticleSystemTable::Get(int32_t id) {
    const ParticleSystemTable& t = g_ParticleSystemTable;
    if (id < 0) return nullptr;
    if (id > 0x7fffff) {
        const auto found = std::lower_bound(t.byId.begin(), t.byId.end(), id,
                                            [](const CParticleSystem* s, int32_t i) { return s->m_id < i; });
        return found != t.byId.end() && (*found)->m_id == id ? *found : nullptr;
    }
    return static_cast<size_t>(id) < t.byIndex.size() ? t.byIndex[static_cast<size_t>(id)] : nullptr;
}

int32_t ParticleSystemTable::Add(CParticleSystem* system, int32_t requestedId) {
    ParticleSystemTable& t = g_ParticleSystemTable;
    if (requestedId >= 0) {
        system->m_id = requestedId;
        const auto place = std::lower_bound(t.byId.begin(), t.byId.end(), requestedId,
                                            [](const CParticleSystem* s, int32_t i) { return s->m_id < i; });
        t.byId.insert(place, system);
        return requestedId;
    }
    auto slot = std::find(t.byIndex.begin(), t.byIndex.end(), nullptr);
    if (slot == t.byIndex.end()) slot = t.byIndex.insert(slot, nullptr);
    *slot = system;
    system->m_id = static_cast<int32_t>(slot - t.byIndex.begin());
    return system->m_id;
}

void CParticleEmitter::Reset() {
    destroyed = false;
    name = nullptr;
    enabled = true;
    mode = -1;
    number = 0;
    relative = false;
    delayMin = delayMax = delay = 0;
    delayUnit = 1;
    intervalMin = intervalMax = interval = 0;
    intervalUnit = 1;
    xMin = xMax = yMin = yMax = 0;
    distribution = 0;
    shape = 0;
    particleType = 0;
}

void ParticleType_Destroy(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_ParticleTypes.size()) return;
    CParticleType*& slot = g_ParticleTypes[static_cast<size_t>(index)];
    if (!slot) return;
    slot->Reset();
    delete slot;
    slot = nullptr;
}

int32_t EmitterDefinition_Add() {
    auto* emitter = new CParticleEmitter();
    emitter->Reset();
    for (size_t i = 0; i < g_EmitterDefinitions.size(); ++i) {
        if (!g_EmitterDefinitions[i]) {
            g_EmitterDefinitions[i] = emitter;
            return static_cast<int32_t>(i);
        }
    }
    g_EmitterDefinitions.push_back(emitter);
    return static_cast<int32_t>(g_EmitterDefinitions.size() - 1);
}

void EmitterDefinition_Delete(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_EmitterDefinitions.size()) return;
    CParticleEmitter*& slot = g_EmitterDefinitions[static_cast<size_t>(index)];
    if (!slot) return;
    if (slot->name) MemMgr_Free(slot->name);
    delete slot;
    slot = nullptr;
}

int32_t ParticleSystem_CountUsed(int32_t* highest, int32_t* allocated) {
    const ParticleSystemTable& t = g_ParticleSystemTable;
    const auto indexed = static_cast<int32_t>(t.byIndex.size());
    const int32_t total = indexed + static_cast<int32_t>(t.byId.size());
    *highest = -1;
    *allocated = total;
    int32_t n = 0;
    for (int32_t i = 0; i < total; ++i) {
        const CParticleSystem* entry =
            i < indexed ? t.byIndex[static_cast<size_t>(i)] : t.byId[static_cast<size_t>(i - indexed)];
        if (!entry) continue;
        *highest = i;
        ++n;
    }
    return n;
}

int32_t ParticleType_CountUsed(int32_t* highest, int32_t* allocated) {
    const auto slots = static_cast<int32_t>(g_ParticleTypes.size());
    *highest = -1;
    *allocated = slots;
    int32_t n = 0;
    for (int32_t i = 0; i < slots; ++i) {
        if (!g_ParticleTypes[static_cast<size_t>(i)]) continue;
        *highest = i;
        ++n;
    }
    return n;
}

void ParticleTables_Reset() {
    for (int32_t i = 0; i < static_cast<int32_t>(g_EmitterDefinitions.size()); ++i)
        EmitterDefinition_Delete(i);
    g_EmitterDefinitions.clear();
    for (int32_t i = 0; i < static_cast<int32_t>(g_ParticleTypes.size()); ++i) ParticleType_Destroy(i);
    g_ParticleTypes.clear();
    // LEAST(motion): the live systems are destroyed here as the particle code destroys them.
    for (CParticleSystem* system : g_ParticleSystemTable.byIndex) delete system;
    for (CParticleSystem* system : g_ParticleSystemTable.byId) delete system;
    g_ParticleSystemTable = ParticleSystemTable();
}
