// The particle-system element built-ins: the placement of a particle system on a layer (position,
// scale, angle, colour, alpha), the running system it shows and the asset it came from, and the
// element of a name on a layer.
//
// Setters and getters act only on an element whose whole type word is 6 (a pending removal is no
// match) and are silent otherwise. The particle system is not told of a change: it reads its
// element's placement when it updates and draws.

#include "runtime/ref_type.h"
#include "world/layers/layer_builtin_functions.h"
#include "world/layers/layer_builtin_rules.h"
#include "world/layers/layer_hooks.h"
#include "world/layers/layer_ids.h"
#include "world/room.h"

using namespace layer_builtin;

namespace {

LayerParticleElement* ParticleArg(const RValue* args) {
    return FindElement<LayerParticleElement>(Layer_GetTargetRoom(), args, 0);
}

// Setters: the result -1, the count, then the field of a type-6 element.
template <typename Store>
void Set(RValue& result, int32_t argc, RValue* args, const char* name, Store store) {
    SetReal(result, -1);
    if (!CountIsFor(argc, 2, name)) return;
    if (LayerParticleElement* e = ParticleArg(args)) store(e, args);
}

// Number getters: -1 before the count check, the default after it, the field when found.
template <typename Read>
void Get(RValue& result, int32_t argc, RValue* args, const char* name, double fallback, Read read) {
    SetReal(result, -1);
    if (!CountIsFor(argc, 1, name)) return;
    SetReal(result, fallback);
    if (const LayerParticleElement* e = ParticleArg(args)) SetReal(result, read(e));
}

} // namespace

// A float field's setter and getter, named layer_particle_<name> and layer_particle_get_<name>.
#define PARTICLE_FLOAT(Setter, Getter, name, field, fallback)                                                \
    void Setter(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {                  \
        Set(result, argc, args, "layer_particle_" #name,                                                     \
            [](LayerParticleElement* e, const RValue* a) { e->field = Arg_GetFloat(a, 1); });                \
    }                                                                                                        \
    void Getter(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {                  \
        Get(result, argc, args, "layer_particle_get_" #name, fallback,                                       \
            [](const LayerParticleElement* e) -> double { return e->field; });                               \
    }

PARTICLE_FLOAT(F_LayerParticleX, F_LayerParticleGetX, x, x, 0)
PARTICLE_FLOAT(F_LayerParticleY, F_LayerParticleGetY, y, y, 0)
PARTICLE_FLOAT(F_LayerParticleXScale, F_LayerParticleGetXScale, xscale, xscale, 1)
PARTICLE_FLOAT(F_LayerParticleYScale, F_LayerParticleGetYScale, yscale, yscale, 1)
PARTICLE_FLOAT(F_LayerParticleAngle, F_LayerParticleGetAngle, angle, angle, 0)
// Not clamped: a script may store 2 and read 2 back.
PARTICLE_FLOAT(F_LayerParticleAlpha, F_LayerParticleGetAlpha, alpha, alpha, 0)

// The colour is stored whole, all 32 bits.
void F_LayerParticleBlend(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    Set(result, argc, args, "layer_particle_blend", [](LayerParticleElement* e, const RValue* a) {
        e->blend = static_cast<uint32_t>(Arg_GetInt32(a, 1));
    });
}
void F_LayerParticleGetBlend(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    Get(result, argc, args, "layer_particle_get_blend", 0,
        [](const LayerParticleElement* e) -> double { return static_cast<int32_t>(e->blend); });
}

// The handle of the element's running system as a particle-system instance reference, -1 included.
void F_LayerParticleGetInstance(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetRef(result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, -1);
    if (!CountIsFor(argc, 1, "layer_particle_get_instance")) return;
    if (const LayerParticleElement* e = ParticleArg(args))
        SetRef(result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, e->system);
}

// The asset the element's running system was made from, as an asset reference.
void F_LayerParticleGetSystem(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetRef(result, REFTYPE_PARTICLE_SYSTEM_RESOURCE, -1);
    if (!CountIsFor(argc, 1, "layer_particle_get_system")) return;
    const LayerParticleElement* e = ParticleArg(args);
    if (!e || e->system == -1 || !g_LayerHooks.particleSystemExists ||
        !g_LayerHooks.particleSystemExists(e->system))
        return;
    const int32_t asset = g_LayerHooks.particleSystemAsset ? g_LayerHooks.particleSystemAsset(e->system) : -1;
    SetRef(result, REFTYPE_PARTICLE_SYSTEM_RESOURCE, asset);
}

// The first element of the layer whose name matches (ignoring case) ends the walk: its id when it
// is a particle-system element, else -1.
void F_LayerParticleGetId(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIsFor(argc, 2, "layer_particle_get_id")) return;
    const RoomLayer* layer = FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    const char* name = Arg_GetString(args, 1);
    if (!name) return;
    const LayerElement* e = ElementNamed(layer, name);
    if (e && e->type == LAYER_ELEMENT_PARTICLE) SetReal(result, e->id);
}
