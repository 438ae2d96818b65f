#include "motion/particle_assets.h"

#include <cinttypes>
#include <cstring>

#include "base/data_file.h"
#include "base/memory_manager.h"
#include "builtins/asset_lookup.h"
#include "motion/particle_tables.h"
#include "runtime/asset_names.h"
#include "world/layers/layer_records.h"

std::vector<ParticleSystemAsset*> g_ParticleSystemAssets;

namespace {

constexpr int32_t kAssetKindParticleSystem = 11;
constexpr uint64_t kEntryBytes = 24;

} // namespace

ParticleSystemAsset::~ParticleSystemAsset() {
    if (m_pName) MemMgr_Free(m_pName);
    m_pName = nullptr;
    if (m_assetIndex >= 0 && static_cast<size_t>(m_assetIndex) < g_ParticleSystemAssets.size())
        g_ParticleSystemAssets[static_cast<size_t>(m_assetIndex)] = nullptr;
    for (int32_t index : m_ownedEmitterDefinitions) EmitterDefinition_Delete(index);
    for (int32_t index : m_ownedParticleTypes) ParticleType_Destroy(index);
    for (std::vector<int32_t>* list : {&m_ownedEmitterDefinitions, &m_ownedParticleTypes, &m_emitters}) {
        list->clear();
        list->shrink_to_fit();
    }
}

int32_t ParticleSystemAsset::Instantiate(int32_t asset, int32_t layerId, int32_t, LayerElement* element,
                                         int32_t requestedId) {
    if (!ParticleSystemAsset_Get(asset)) return -1;
    auto* system = new CParticleSystem();
    system->m_asset = asset;
    system->m_layerId = layerId;
    system->m_element = element ? element->id : -1;
    return ParticleSystemTable::Add(system, requestedId);
}

ParticleSystemAsset* ParticleSystemAsset_LoadEntry(const FileView& view, uint64_t entry) {
    auto* asset = new ParticleSystemAsset();
    asset->m_assetIndex = static_cast<int32_t>(g_ParticleSystemAssets.size());
    g_ParticleSystemAssets.push_back(asset);
    if (const uint32_t nameOffset = view.U32(entry)) {
        const char* name = view.Text(nameOffset);
        const size_t length = strlen(name);
        asset->m_pName = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
        memcpy(asset->m_pName, name, length + 1);
    }
    asset->m_originX = view.I32(entry + 4);
    asset->m_originY = view.I32(entry + 8);
    asset->m_drawOrder = view.I32(entry + 12);
    asset->m_globalSpace = view.U32(entry + 16) != 0;
    const int32_t emitters = view.I32(entry + 20);
    for (int32_t i = 0; i < emitters; ++i)
        asset->m_emitters.push_back(view.I32(entry + 24 + 4 * static_cast<uint64_t>(i)));
    return asset;
}

bool ParticleSystems_LoadChunk(const DataChunk& chunk) {
    const FileView& view = g_DataFile.view;
    if (chunk.size < 8) return DataFile_Error("PSYS at offset %" PRIu64 " is too short", chunk.header);
    const int32_t count = view.I32(chunk.offset + 4);
    if (count < 0 || 8 + 4 * static_cast<uint64_t>(count) > chunk.size)
        return DataFile_Error("PSYS lists %d particle systems, more than its chunk holds", count);
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t entry = view.U32(chunk.offset + 8 + 4 * static_cast<uint64_t>(i));
        if (entry == 0) {
            g_ParticleSystemAssets.push_back(nullptr);
            continue;
        }
        if (!view.Has(entry, kEntryBytes))
            return DataFile_Error("PSYS: particle system %d at %" PRIu64 " lies outside the file", i, entry);
        const int32_t emitters = view.I32(entry + 20);
        if (emitters > 0 && !view.Has(entry + kEntryBytes, 4 * static_cast<uint64_t>(emitters)))
            return DataFile_Error("PSYS: the %d emitters of particle system %d run past the file", emitters,
                                  i);
        const uint32_t name = view.U32(entry);
        if (name != 0 && !view.Text(name))
            return DataFile_Error(
                "PSYS: the name of particle system %d at offset %u is not a text inside the file", i, name);
        ParticleSystemAsset_LoadEntry(view, entry);
    }
    return true;
}

ParticleSystemAsset* ParticleSystemAsset_Get(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < g_ParticleSystemAssets.size()
               ? g_ParticleSystemAssets[static_cast<size_t>(index)]
               : nullptr;
}

int32_t ParticleSystemAsset_Count() {
    return static_cast<int32_t>(g_ParticleSystemAssets.size());
}

int32_t ParticleSystemAsset_Find(const char* name) {
    for (const ParticleSystemAsset* asset : g_ParticleSystemAssets) {
        if (asset && asset->m_pName && name && strcmp(asset->m_pName, name) == 0) return asset->m_assetIndex;
    }
    return -1;
}

void ParticleSystemAssets_Reset() {
    // Each destructor empties its own slot.
    for (size_t i = 0; i < g_ParticleSystemAssets.size(); ++i) delete g_ParticleSystemAssets[i];
    g_ParticleSystemAssets.clear();
    ParticleTables_Reset();
}

void ParticleSystemAssets_RegisterLookups() {
    Asset_RegisterFinder(kAssetKindParticleSystem, ParticleSystemAsset_Find);
    Asset_RegisterNameLookup(kAssetKindParticleSystem, [](int32_t index) -> const char* {
        const ParticleSystemAsset* asset = ParticleSystemAsset_Get(index);
        return asset ? asset->m_pName : nullptr;
    });
}
