// Particle-system assets: the PSYS chunk's entries (and the assets particle_add makes), kept in the
// asset table by asset index. Slots are only appended; destroying an asset empties its slot, and
// asset indices are never reused. Main thread only.
//
// PSYS chunk data (offsets from the chunk data): 0 u32 not read; 4 s32 count; 8 + 4i u32 file
// offset of entry i (0: an empty slot).
// Entry (at its file offset): 0 u32 offset of the name (0: none); 4 s32 origin x; 8 s32 origin y;
// 12 s32 draw order; 16 u32 global space (non-zero: true); 20 s32 emitter count n (0 or less:
// none); 24 + 4i s32 emitter i, an index into the emitter definitions.
#pragma once

#include <cstdint>
#include <vector>

class FileView;
struct DataChunk;
struct LayerElement;

class ParticleSystemAsset {
public:
    ParticleSystemAsset() = default;
    // In order: the name freed; the asset's slot emptied (when it has one); each owned emitter
    // definition's name and record freed and its slot emptied; each owned particle type destroyed
    // as part_type_destroy does (indices outside the type table or empty slots skipped); the three
    // lists released. The emitter definitions it only lists stay.
    ~ParticleSystemAsset();
    ParticleSystemAsset(const ParticleSystemAsset&) = delete;
    ParticleSystemAsset& operator=(const ParticleSystemAsset&) = delete;

    // A live system made from an asset for a layer element (the element's system handle as the
    // requested id; -1: none) -> its id, -1 when the asset does not exist. LEAST(motion): the
    // system records the asset, the layer and the element; it takes no emitters, is not placed on
    // a layer without an element and leaves persistence to the particle code.
    static int32_t Instantiate(int32_t asset, int32_t layerId, int32_t persistent, LayerElement* element,
                               int32_t requestedId);

    char* m_pName = nullptr; // owned copy through the memory manager; null: no name
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int32_t m_drawOrder = 0; // 0: particles drawn old to new; any other value: new to old
    bool m_globalSpace = false;
    std::vector<int32_t> m_ownedEmitterDefinitions; // made by particle_add for this asset
    std::vector<int32_t> m_ownedParticleTypes;      // made by particle_add for this asset
    int32_t m_assetIndex = -1;
    std::vector<int32_t> m_emitters; // indices into the emitter definitions, in order
};

// The asset table: null for an empty slot.
extern std::vector<ParticleSystemAsset*> g_ParticleSystemAssets;

// One PSYS entry at a file offset the loader has checked (the entry and its emitter list inside
// the file, the name a text inside it): a new asset appended to the table at the next slot.
ParticleSystemAsset* ParticleSystemAsset_LoadEntry(const FileView& view, uint64_t entry);
// The PSYS loader: one asset per non-zero entry offset, an empty slot per zero -> false
// (DataFile_Error) when the table, an entry, its emitter list or its name lies outside the file.
bool ParticleSystems_LoadChunk(const DataChunk& chunk);

// The asset of an index, or null.
ParticleSystemAsset* ParticleSystemAsset_Get(int32_t index);
int32_t ParticleSystemAsset_Count();
// The first asset with the name -> its index, -1 when none (the asset search by name).
int32_t ParticleSystemAsset_Find(const char* name);
// Every asset destroyed and the particle tables emptied (a new data file, shut-down).
void ParticleSystemAssets_Reset();
// The asset search and the asset names find particle-system assets (start-up).
void ParticleSystemAssets_RegisterLookups();
