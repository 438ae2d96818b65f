#include "draw/effects/effect_instance.h"

#include "draw/effects/effect_type.h"
#include "gfx/sprite.h"
#include "runtime/array.h"
#include "runtime/calls.h"
#include "runtime/collector.h"
#include "runtime/js_object.h"
#include "runtime/object_table.h"
#include "runtime/variable_names.h"

namespace {

constexpr uint32_t kVariableFlags = 7; // enumerable, configurable, writable

uint32_t g_NextEffectId = 0;

// The prototype of the parameter structs, kept by the global object container; made again when
// that container was replaced (a new game).
BRObjectBase* g_ParameterPrototype = nullptr;

BRObjectBase* ParameterPrototype() {
    GCObjectContainer* container = GlobalObjectContainer();
    if (!g_ParameterPrototype || !container->Contains(g_ParameterPrototype)) {
        BRObjectBase* p = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_PROTOTYPE);
        p->m_prototype = StructPrototype();
        GC_WriteBarrier(p, p->m_prototype);
        p->m_className = "[[EffectParameterObject]]";
        JS_SetDefaultHooks(p);
        container->Add(p);
        g_ParameterPrototype = p;
    }
    return g_ParameterPrototype;
}

void SetInt(RValue* v, int32_t n) {
    v->kind = VALUE_INT32;
    v->flags = 0;
    v->v64 = 0;
    v->v32 = n;
}

// Value k of raw data of the kind, as the host keeps it.
void ReadRaw(RValue* v, int32_t kind, const void* data, int32_t k) {
    switch (kind) {
    case EFFECT_VALUE_FLOAT:
        RValue_InitReal(v, static_cast<const float*>(data)[k]);
        break;
    case EFFECT_VALUE_INT:
        SetInt(v, static_cast<const int32_t*>(data)[k]);
        break;
    case EFFECT_VALUE_BOOL:
        SetInt(v, static_cast<const uint8_t*>(data)[k] ? 1 : 0);
        break;
    case EFFECT_VALUE_SAMPLER: {
        const char* name = static_cast<const char* const*>(data)[k];
        SetInt(v, name ? Sprite_FindByName(name) : -1);
        break;
    }
    default:
        RValue_InitUndefined(v);
        break;
    }
}

// One value, or an array of them, into the host variable.
void StoreRaw(BRObjectBase* host, const char* name, int32_t kind, int32_t count, const void* data) {
    if (!host || !name || !data || count <= 0 || kind < EFFECT_VALUE_FLOAT || kind > EFFECT_VALUE_SAMPLER)
        return;
    RValue value;
    if (count < 2) {
        ReadRaw(&value, kind, data, 0);
    } else {
        value.flags = 0;
        value.kind = VALUE_ARRAY;
        value.pArray = Array_Create();
        Array_SetLength(value.pArray, count);
        for (int32_t k = 0; k < count; ++k) ReadRaw(&value.pArray->items[k], kind, data, k);
    }
    host->AddValueByName(name, &value, kVariableFlags);
    RValue_Release(&value);
}

} // namespace

EffectInstance::EffectInstance(BRObjectBase* host, const EffectType* type)
    : BRObjectBase(0, VALUE_UNSET), m_host(host), m_type(type), m_id(g_NextEffectId++) {
    BRObjectBase_Register(this, OBJECT_KIND_EFFECT_INSTANCE);
    if (host) GC_WriteBarrier(this, host);
}

bool EffectInstance::Mark(uint32_t* markBitmap, uint32_t bitmapBits) {
    if (!BRObjectBase::Mark(markBitmap, bitmapBits)) return false;
    if (m_host) {
        RValue v;
        v.kind = VALUE_OBJECT;
        v.flags = 0;
        v.pObj = m_host;
        GC_MarkValue(&v, this);
    }
    return true;
}

void EffectInstance::Free(bool reuse) {
    m_host = nullptr;
    BRObjectBase::Free(reuse);
}

void EffectInstance::DetachWeakRefs() {
    m_host = nullptr;
    BRObjectBase::DetachWeakRefs();
}

void EffectInstance::ApplyDefaults() {
    if (!m_type) return;
    for (const EffectParameter& p : m_type->parameters) {
        if (p.name.empty() || !p.defaults.present) continue;
        const EffectValues& d = p.defaults;
        const int32_t count = p.ValueCount();
        std::vector<const char*> names;
        const void* data = nullptr;
        switch (p.valueKind) {
        case EFFECT_VALUE_FLOAT:
            data = d.floats.data();
            break;
        case EFFECT_VALUE_INT:
            data = d.ints.data();
            break;
        case EFFECT_VALUE_BOOL:
            data = d.bools.data();
            break;
        case EFFECT_VALUE_SAMPLER:
            for (const std::string& n : d.names) names.push_back(n.c_str());
            data = names.data();
            break;
        default:
            break;
        }
        StoreRaw(m_host, p.name.c_str(), p.valueKind, count, data);
    }
}

void EffectInstance::SetParameterRaw(const char* name, int32_t valueKind, int32_t count, const void* data) {
    StoreRaw(m_host, name, valueKind, count, data);
}

void EffectInstance::GetParameterNames(RValue* out) const {
    RValue_Release(out);
    if (!m_type || m_type->parameters.empty()) {
        RValue_InitUndefined(out);
        return;
    }
    out->flags = 0;
    out->kind = VALUE_ARRAY;
    out->pArray = Array_Create();
    const int32_t count = static_cast<int32_t>(m_type->parameters.size());
    Array_SetLength(out->pArray, count);
    for (int32_t k = 0; k < count; ++k) {
        RValue_InitUndefined(&out->pArray->items[k]);
        RValue_SetString(&out->pArray->items[k], m_type->parameters[static_cast<size_t>(k)].name.c_str());
    }
}

bool EffectInstance::GetParameter(const char* name, RValue* out) const {
    if (!m_type || !m_type->FindParameter(name) || !m_host) return false;
    bool found = false;
    const RValue* v = Struct_GetVariableIfPresent(m_host, name, &found);
    if (!found) return false;
    RValue_Assign(out, v);
    return true;
}

void EffectInstance::GetParameters(RValue* out) const {
    BRObjectBase* object = JS_NewObject();
    object->m_className = "EffectParameterObject";
    object->m_prototype = ParameterPrototype();
    GC_WriteBarrier(object, object->m_prototype);
    RValue_Release(out);
    out->flags = 0;
    out->kind = VALUE_OBJECT;
    out->pObj = object;
    if (!m_type || !m_host) return;
    for (const EffectParameter& p : m_type->parameters) {
        bool found = false;
        const RValue* v = Struct_GetVariableIfPresent(m_host, p.name.c_str(), &found);
        if (!found) continue;
        // An array is copied, so changing the struct leaves the effect alone.
        if ((v->kind & KIND_MASK) == VALUE_ARRAY && v->pArray) {
            const RValueArray* source = v->pArray;
            RValue copy;
            copy.flags = 0;
            copy.kind = VALUE_ARRAY;
            copy.pArray = Array_Create();
            Array_SetLength(copy.pArray, source->length);
            for (int32_t k = 0; k < source->length; ++k)
                RValue_CopyInit(&copy.pArray->items[k], &source->items[k]);
            object->AddValueByName(p.name.c_str(), &copy, kVariableFlags);
            RValue_Release(&copy);
        } else {
            object->AddValueByName(p.name.c_str(), v, kVariableFlags);
        }
    }
}

bool EffectInstance::SetParameter(const char* name, const RValue* value) {
    if (!m_type || !m_type->FindParameter(name) || !m_host) return false;
    m_host->AddValueByName(name, value, kVariableFlags);
    return true;
}

bool EffectInstance::SetParameters(BRObjectBase* values) {
    if (!m_type || m_type->parameters.empty()) return false;
    if (!values || !m_host) return true;
    for (const EffectParameter& p : m_type->parameters) {
        bool found = false;
        const RValue* v = Struct_GetVariableIfPresent(values, p.name.c_str(), &found);
        if (found) m_host->AddValueByName(p.name.c_str(), v, kVariableFlags);
    }
    return true;
}

bool EffectInstance::GetSingleLayer(RValue* out) const {
    bool found = false;
    const RValue* v =
        m_host ? Struct_GetVariableIfPresent(m_host, "txAffectsSingleLayerOnly", &found) : nullptr;
    if (!found) return false;
    RValue_Assign(out, v);
    return true;
}

void EffectInstance::SetSingleLayer(bool single) {
    if (!m_host) return;
    RValue v;
    SetInt(&v, single ? 1 : 0);
    m_host->AddValueByName("txAffectsSingleLayerOnly", &v, kVariableFlags);
}

EffectInstance* EffectInstance_FromValue(const RValue* value) {
    if (!value || (value->kind & KIND_MASK) != VALUE_OBJECT || !value->pObj ||
        value->pObj->m_objectKind != OBJECT_KIND_EFFECT_INSTANCE)
        return nullptr;
    return static_cast<EffectInstance*>(value->pObj);
}

BRObjectBase* Layer_GetEffectHost(const RValue* effect) {
    const EffectInstance* instance = EffectInstance_FromValue(effect);
    return instance ? instance->Host() : nullptr;
}

void Struct_CallMethodByName(BRObjectBase* object, const char* name, int32_t argc, RValue* args) {
    if (!object) return;
    const int32_t id = Variable_FindId(name);
    if (id < 0) return;
    const RValue* cell = nullptr;
    for (const BRObjectBase* o = object; o && !cell; o = o->m_prototype) cell = o->FindVar(id);
    if (!cell || (cell->kind & KIND_MASK) != VALUE_OBJECT || !cell->pObj ||
        cell->pObj->m_objectKind != OBJECT_KIND_SCRIPTREF)
        return;
    const RValue method = *cell; // the cell may be replaced while the method runs
    ScopedRValue result;
    Method_Invoke(object, &result, &method, argc, args);
}

RValue* Struct_GetVariableIfPresent(BRObjectBase* object, const char* name, bool* found) {
    *found = false;
    if (!object || !name) return nullptr;
    const int32_t id = Variable_FindId(name);
    RValue* cell = id >= 0 ? object->FindVar(id) : nullptr;
    if (!cell) return nullptr;
    const uint32_t kind = cell->kind & KIND_MASK;
    if (kind == VALUE_UNSET) return nullptr;
    *found = true;
    return cell;
}
