#include "draw/effects/effects_manager.h"

#include <cstring>
#include <string>

#include "base/console.h"
#include "base/timing.h"
#include "draw/effects/effect_instance.h"
#include "draw/effects/effect_type.h"
#include "draw/effects/filter_host.h"
#include "draw/shader_table.h"
#include "draw/surface_table.h"
#include "gfx/texture.h"
#include "runtime/calls.h"
#include "runtime/collector.h"
#include "runtime/js_object.h"
#include "runtime/script_ref.h"
#include "runtime/scripts/script.h"
#include "world/instance.h"
#include "world/layers/layer_records.h"
#include "world/layers/layers.h"
#include "world/object_type.h"
#include "world/room.h"
#include "world/room_table.h"

EffectsManager g_EffectsManager;

namespace {

constexpr uint32_t kHiddenFlags = 6;

bool NamedForEffect(const char* name) {
    return name && (strncmp(name, "effect_", 7) == 0 || strncmp(name, "filter_", 7) == 0);
}

// "@@Dispose@@" of script effects: the struct's own "cleanup", when it has one.
void M_DisposeCallsCleanup(RValue&, BRObjectBase* self, BRObjectBase*, int32_t, RValue*) {
    Struct_CallMethodByName(self, "cleanup", 0, nullptr);
}

void StoreEffect(CRoom* room, RoomLayer* layer, EffectInstance* effect) {
    RValue value;
    value.flags = 0;
    value.kind = VALUE_OBJECT;
    value.pObj = effect;
    layer->SetEffect(&value);
    room->AddEffectLayer(layer->id);
}

template <typename F>
void ForEachRoomLayer(F f) {
    for (int32_t i = 0; i < Room_Number(); ++i) {
        CRoom* room = Room_Data(i);
        if (!room) continue;
        for (RoomLayer* layer = room->m_layersFirst; layer; layer = layer->next) f(room, layer);
    }
}

} // namespace

int64_t EffectsManager::Now() const {
    return m_clock ? m_clock() : Timing_Time();
}

EffectInstance* EffectsManager::CreateEffect(const char* typeName) {
    const EffectType* type = m_types.Find(typeName);
    BRObjectBase* host = nullptr;
    if (type->kind == EFFECT_KIND_SCRIPT) {
        const int32_t script = Script_Find(type->hostName.c_str());
        if (script < 0) return nullptr;
        RValue constructor;
        RValue_InitReal(&constructor, script);
        ScopedRValue made;
        BRObjectBase* self = ConstructorHost();
        F_NewTXLObject(made, self, self, 1, &constructor);
        if ((made.kind & KIND_MASK) != VALUE_OBJECT || !made.pObj) return nullptr;
        host = made.pObj;
        host->AddObjectByName("@@Dispose@@", JS_CreateFunctionObject(M_DisposeCallsCleanup, 0, false),
                              kHiddenFlags);
        auto* effect = new EffectInstance(host, type);
        effect->ApplyDefaults();
        effect->SetSingleLayer(false);
        return effect;
    }
    if (type->kind != EFFECT_KIND_FILTER) return nullptr;
    const int32_t shader = GR_Shader_FindByName(type->hostName.c_str());
    if (shader < 0) return nullptr;
    host = new FilterHost(shader, type);
    auto* effect = new EffectInstance(host, type);
    effect->ApplyDefaults();
    effect->SetSingleLayer(false);
    return effect;
}

void EffectsManager::ReleaseConstructorHost() {
    CInstance* instance = m_constructorHost;
    if (!instance) return;
    m_constructorHost = nullptr;
    GlobalObjectContainer_Remove(instance);
    instance->DetachFromRoom();
    if (!GC_IsEnabled()) delete instance;
}

CInstance* EffectsManager::ConstructorHost() {
    // Made on first use rather than at every game start: games without script effects keep no
    // extra instance of the internal object.
    if (!m_constructorHost) {
        m_constructorHost = new CInstance(0, 0, 0, Object_InternalIndex(), false);
        GlobalObjectContainer_Add(m_constructorHost);
    }
    return m_constructorHost;
}

void EffectsManager::Reset() {
    ReleaseConstructorHost();
    for (const TempSurfaceEntry& e : m_temp)
        if (GR_Surface_Exists(e.surface)) GR_Surface_Free(e.surface, false);
    m_temp.clear();
    m_types.Clear();
    m_gameStartDone = false;
    m_frame = 0;
}

void EffectsManager::GameStart() {
    if (m_gameStartDone) return;
    ReleaseConstructorHost();
    ForEachRoomLayer([this](CRoom*, RoomLayer* layer) {
        if (!layer->effectInfo && NamedForEffect(layer->name))
            m_types.Find(("_" + std::string(layer->name)).c_str());
    });
    ForEachRoomLayer([this](CRoom* room, RoomLayer* layer) { CreateLayerEffect(room, layer); });
    m_gameStartDone = true;
}

void EffectsManager::CreateLayerEffect(CRoom* room, RoomLayer* layer) {
    if (const LayerEffectInfo* info = layer->effectInfo) {
        EffectInstance* effect = CreateEffect(info->type);
        if (!effect) return;
        StoreEffect(room, layer, effect);
        for (int32_t i = 0; i < info->paramCount; ++i) {
            const LayerEffectParam& p = info->params[i];
            effect->SetParameterRaw(p.name, p.kind, p.count, p.values);
        }
        effect->SetSingleLayer(info->singleLayerOnly);
        return;
    }
    if (!NamedForEffect(layer->name) || (layer->effect.kind & KIND_MASK) != VALUE_UNDEFINED) return;
    EffectInstance* effect = CreateEffect(("_" + std::string(layer->name)).c_str());
    if (!effect) return;
    StoreEffect(room, layer, effect);
    effect->SetSingleLayer(false);
}

void EffectsManager::Step() {
    if (CRoom* room = CurrentRoom) {
        // A "step" may change the list (an effect removed): walk a copy.
        const std::vector<int32_t> ids = room->m_effectLayers;
        for (const int32_t id : ids) {
            RoomLayer* layer = Layer_FindLayerById(room, id);
            if (!layer) continue;
            layer->effectEnabled = layer->effectToBeEnabled;
            EffectInstance* effect = EffectInstance_FromValue(&layer->effect);
            if (!layer->visible || !layer->effectEnabled || !effect || effect->m_lastStepFrame == m_frame)
                continue;
            effect->m_lastStepFrame = m_frame;
            Struct_CallMethodByName(effect->Host(), "step", 0, nullptr);
        }
    }
    for (size_t i = 0; i < m_temp.size();) {
        TempSurfaceEntry& e = m_temp[i];
        const bool exists = GR_Surface_Exists(e.surface);
        if (exists && (e.inUse || m_frame - e.lastRelease <= 1)) {
            ++i;
            continue;
        }
        if (exists) GR_Surface_Free(e.surface, false);
        e = m_temp.back();
        m_temp.pop_back();
    }
    ++m_frame;
}

void EffectsManager::BroadcastHook(const char* name, CRoom* room, bool visibleOnly) {
    if (!room) room = CurrentRoom;
    if (!room) return;
    const std::vector<int32_t> ids = room->m_effectLayers;
    for (const int32_t id : ids) {
        RoomLayer* layer = Layer_FindLayerById(room, id);
        if (!layer || (visibleOnly && !layer->visible)) continue;
        Struct_CallMethodByName(Layer_GetEffectHost(&layer->effect), name, 0, nullptr);
    }
}

void EffectsManager::Clear() {
    RValue undefined;
    RValue_InitUndefined(&undefined);
    ForEachRoomLayer([&undefined](CRoom* room, RoomLayer* layer) {
        if (EffectInstance_FromValue(&layer->effect)) layer->SetEffect(&undefined);
        room->m_effectLayers.clear();
    });
    if (CRoom* room = CurrentRoom) {
        for (RoomLayer* layer = room->m_layersFirst; layer; layer = layer->next)
            if (EffectInstance_FromValue(&layer->effect)) layer->SetEffect(&undefined);
        room->m_effectLayers.clear();
    }
    ReleaseConstructorHost();
    for (const TempSurfaceEntry& e : m_temp)
        if (GR_Surface_Exists(e.surface)) GR_Surface_Free(e.surface, false);
    m_temp.clear();
    m_gameStartDone = false;
}

int32_t EffectsManager::AcquireTempSurface(int32_t width, int32_t height) {
    for (TempSurfaceEntry& e : m_temp) {
        if (!e.inUse && e.width == width && e.height == height && GR_Surface_Exists(e.surface)) {
            e.inUse = true;
            return e.surface;
        }
    }
    const int32_t surface = GR_Surface_Create(width, height, -1, TEXFMT_RGBA8);
    if (surface < 0) return -1;
    TempSurfaceEntry e;
    e.width = width, e.height = height, e.surface = surface, e.inUse = true;
    m_temp.push_back(e);
    return surface;
}

void EffectsManager::ReleaseTempSurface(int32_t surface) {
    bool released = false;
    for (TempSurfaceEntry& e : m_temp) {
        if (e.surface != surface || !e.inUse) continue;
        e.inUse = false;
        e.lastRelease = m_frame;
        released = true;
    }
    if (!released)
        g_pDebugConsole->Output("Warning: temporary effect surface %d released while not in use\n", surface);
}
