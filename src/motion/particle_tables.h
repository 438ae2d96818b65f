// The particle tables the particle-system assets and the resource counts work on: particle types,
// emitter records (the emitter definitions that systems made from an asset copy), and the live
// particle systems.
//
// LEAST(motion) until particles land: the records hold the fields the asset helpers and the colour
// computation read or set; a particle type is its colour settings; a live system only records what
// it was made from (ParticleSystemAsset::Instantiate for the layers' particle-system elements) and
// neither updates nor draws. The particle code makes and runs them.
#pragma once

#include <cstdint>
#include <vector>

// A particle type: the colour settings particles copy at birth (part_type_colour1 mode 0,
// part_type_colour2 1, part_type_colour3 2, part_type_colour_rgb 3, part_type_colour_hsv 4,
// part_type_colour_mix 5, their arguments in order).
struct CParticleType {
    int32_t colourMode = 0;
    int32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
    // The defaults of a new type.
    void Reset() { *this = CParticleType(); }
};

// An emitter record, shared by the emitters of live systems and the emitter definitions.
struct CParticleEmitter {
    bool inUse;
    bool destroyed;
    char* name; // owned, through the memory manager
    bool enabled;
    int32_t mode; // -1, 0 (stream) or 1
    int32_t number;
    bool relative;
    double delayMin, delayMax, delay;
    int32_t delayUnit; // 0 seconds, 1 steps
    double intervalMin, intervalMax, interval;
    int32_t intervalUnit;
    float xMin, xMax, yMin, yMax; // the region
    int32_t distribution;
    int32_t shape;
    int32_t particleType;

    // The default state of everything from the destroyed flag on: not destroyed, no name, enabled,
    // mode -1, number 0, not relative, delays and intervals 0 in steps, an empty region,
    // distribution, shape and particle type 0. Applied to zero-filled records: no name is freed.
    void Reset();
};

// A live particle system. LEAST(motion): its id and what it was made from; emitters, particles,
// the matrix and the drawing state come with the particle code.
class CParticleSystem {
public:
    int32_t m_id = -1;
    int32_t m_asset = -1;   // the particle-system asset it was made from, -1: none
    int32_t m_layerId = -1; // the layer it was made on, -1: none
    int32_t m_element = -1; // the id of its particle-system layer element, -1: none
};

// The live systems: one array by index (systems made without a requested id: the id is the slot),
// one sorted by id (systems made with one); entries may be null.
struct ParticleSystemTable {
    std::vector<CParticleSystem*> byIndex;
    std::vector<CParticleSystem*> byId;

    // The system of an id, or null: none for a negative id; above 0x7fffff the sorted list (by
    // bisection); else the slot list's entry when the id is below its size.
    static CParticleSystem* Get(int32_t id);
    // Puts a new system in the table: without a requested id (negative) in the first empty slot
    // (one appended when none is empty), its id the slot's index; with one in the sorted list at
    // its place -> the system's id.
    static int32_t Add(CParticleSystem* system, int32_t requestedId);
};
extern ParticleSystemTable g_ParticleSystemTable;

// The particle types by index (an empty slot null), and the emitter definitions.
extern std::vector<CParticleType*> g_ParticleTypes;
extern std::vector<CParticleEmitter*> g_EmitterDefinitions;

// part_type_destroy: a type whose index lies in the table and whose slot is occupied is reset to
// its defaults, freed, and its slot emptied; anything else does nothing.
void ParticleType_Destroy(int32_t index);
// A new definition (zero-filled, then Reset) in the first empty slot or appended -> its index.
int32_t EmitterDefinition_Add();
// Frees a definition's name and record and empties its slot.
void EmitterDefinition_Delete(int32_t index);

// For debug_event's "ResourceCounts": the occupied entries; *highest the last occupied position
// (-1 when none), *allocated the positions looked at.
int32_t ParticleSystem_CountUsed(int32_t* highest, int32_t* allocated);
int32_t ParticleType_CountUsed(int32_t* highest, int32_t* allocated);

// Every table emptied (a new data file, shut-down).
void ParticleTables_Reset();
