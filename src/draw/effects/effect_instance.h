// EffectInstance: the collected struct (object kind 22) a layer's effect value and `fx_create`
// hand out. It holds its host (a FilterHost, or the struct a constructor script made) by a collector
// reference and its type; the host's variables are the effect's parameters and
// "txAffectsSingleLayerOnly".
//
// Also the struct helpers the effect code calls hosts through.
#pragma once

#include <cstdint>

#include "runtime/object_base.h"

struct EffectType;

class EffectInstance : public BRObjectBase {
public:
    // Registers the object (kind 22), takes the next id (wrapping from the largest 32-bit value to
    // 0) and holds the host with the write barrier.
    EffectInstance(BRObjectBase* host, const EffectType* type);

    bool Mark(uint32_t* markBitmap, uint32_t bitmapBits) override; // base, then the host
    void Free(bool reuse) override;                                // host link cleared, base free
    void DetachWeakRefs() override;                                // host link cleared, base

    BRObjectBase* Host() const { return m_host; }
    const EffectType* Type() const { return m_type; }
    uint32_t Id() const { return m_id; }

    // The host variable of every parameter that has a name and defaults: fewer than 2 values a
    // single value (float as a number; int, bool (1 or 0) and sampler (the sprite index of the
    // name) as 32-bit values), else a new array of them.
    void ApplyDefaults();
    // The same from raw data: value kind 1 floats, 2 ints, 3 bytes, 4 sprite names (char*).
    void SetParameterRaw(const char* name, int32_t valueKind, int32_t count, const void* data);
    // An array of the parameter names; undefined when the type has none.
    void GetParameterNames(RValue* out) const;
    // A copy of the host variable when the name is a parameter -> false (out untouched) otherwise.
    bool GetParameter(const char* name, RValue* out) const;
    // A new "EffectParameterObject" struct (prototype "[[EffectParameterObject]]") holding a copy of
    // every parameter variable the host has.
    void GetParameters(RValue* out) const;
    // Stores the value when the name is a parameter -> whether it is one.
    bool SetParameter(const char* name, const RValue* value);
    // Stores every member of the struct whose name is a parameter -> whether the type has parameters.
    bool SetParameters(BRObjectBase* values);
    // The host's "txAffectsSingleLayerOnly" -> false when it has none.
    bool GetSingleLayer(RValue* out) const;
    void SetSingleLayer(bool single);

    int64_t m_lastStepFrame = -1; // the manager's frame counter at its last "step"

private:
    BRObjectBase* m_host;
    const EffectType* m_type;
    uint32_t m_id;
};

// The effect instance a value holds, or null.
EffectInstance* EffectInstance_FromValue(const RValue* value);
// The host struct of a layer's effect value, or null.
BRObjectBase* Layer_GetEffectHost(const RValue* effect);
// Calls the struct's member `name` (own or through its prototypes) when it is a method; otherwise
// nothing. Its result is dropped.
void Struct_CallMethodByName(BRObjectBase* object, const char* name, int32_t argc, RValue* args);
// The struct's own variable of that name when it holds a value, else null (found says which).
RValue* Struct_GetVariableIfPresent(BRObjectBase* object, const char* name, bool* found);
