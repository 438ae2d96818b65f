// The layer record's values and effect settings, and the legacy tile conversion.
#include <cstring>

#include "runtime/arguments.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "world/layers/layer_gc_proxy.h"
#include "world/layers/layer_hooks.h"
#include "world/layers/layer_records.h"
#include "world/room.h"

RoomLayer::RoomLayer() {
    RValue_InitReal(&beginScript, -1);
    RValue_InitReal(&endScript, -1);
    RValue_InitUndefined(&effect);
}

namespace {

// Stores a value under the collector's rules: a struct or method makes the proxy first, and the
// copy runs the write barrier with the proxy as the container.
void StoreValue(RoomLayer* layer, RValue* place, const RValue* value) {
    if (value->kind == VALUE_OBJECT && !layer->proxy) layer->proxy = Layer_GCProxy_Create(layer);
    GCContainer_Push(layer->proxy);
    RValue_Assign(place, value);
    GCContainer_Pop(1);
}

bool HasScript(const RValue& v) {
    if (v.kind == VALUE_OBJECT) return v.pObj && v.pObj->m_objectKind == OBJECT_KIND_SCRIPTREF;
    // Read as the argument readers do; a kind they refuse is no script.
    const bool saved = g_ErrorsSuppressed;
    g_ErrorsSuppressed = true;
    const int32_t index = Arg_GetInt32(&v, 0);
    g_ErrorsSuppressed = saved;
    return index >= 0;
}

char* CopyText(const char* text) {
    if (!text) return nullptr;
    const size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

char* LayerText_Copy(const char* text) {
    return CopyText(text);
}

void LayerText_Free(const char* text) {
    if (text && !IsWadPointer(text)) delete[] text;
}

void RoomLayer::SetBeginScript(const RValue* value) {
    if (g_LayerHooks.checkScriptReference) g_LayerHooks.checkScriptReference(value, "layer_script_begin");
    StoreValue(this, &beginScript, value);
}

void RoomLayer::SetEndScript(const RValue* value) {
    if (g_LayerHooks.checkScriptReference) g_LayerHooks.checkScriptReference(value, "layer_script_end");
    StoreValue(this, &endScript, value);
}

void RoomLayer::SetEffect(const RValue* value) {
    StoreValue(this, &effect, value);
}

bool RoomLayer::HasBeginScript() const {
    return HasScript(beginScript);
}
bool RoomLayer::HasEndScript() const {
    return HasScript(endScript);
}

// --- effect settings -------------------------------------------------------------------------------

LayerEffectInfo* LayerEffectInfo_Copy(const LayerEffectInfo* info) {
    if (!info) return nullptr;
    auto* copy = new LayerEffectInfo();
    copy->type = CopyText(info->type);
    copy->paramCount = info->paramCount;
    copy->singleLayerOnly = info->singleLayerOnly;
    if (info->paramCount > 0) copy->params = new LayerEffectParam[static_cast<size_t>(info->paramCount)]();
    for (int32_t i = 0; i < info->paramCount; ++i) {
        const LayerEffectParam& from = info->params[i];
        LayerEffectParam& to = copy->params[i];
        to.name = CopyText(from.name);
        to.kind = from.kind;
        to.count = from.count;
        if (from.count <= 0 || !from.values) continue;
        const size_t n = static_cast<size_t>(from.count);
        switch (from.kind) {
        case LAYER_EFFECT_FLOATS:
        case LAYER_EFFECT_INTS:
            to.values = new uint32_t[n];
            memcpy(to.values, from.values, 4 * n);
            break;
        case LAYER_EFFECT_BYTES:
            to.values = new uint8_t[n];
            memcpy(to.values, from.values, n);
            break;
        case LAYER_EFFECT_STRINGS: {
            auto* strings = new char*[n];
            for (size_t k = 0; k < n; ++k) strings[k] = CopyText(static_cast<char**>(from.values)[k]);
            to.values = strings;
            break;
        }
        default:
            break;
        }
    }
    return copy;
}

void LayerEffectInfo_Free(LayerEffectInfo* info) {
    if (!info) return;
    for (int32_t i = 0; i < info->paramCount; ++i) {
        LayerEffectParam& p = info->params[i];
        delete[] p.name;
        switch (p.kind) {
        case LAYER_EFFECT_FLOATS:
        case LAYER_EFFECT_INTS:
            delete[] static_cast<uint32_t*>(p.values);
            break;
        case LAYER_EFFECT_BYTES:
            delete[] static_cast<uint8_t*>(p.values);
            break;
        case LAYER_EFFECT_STRINGS:
            for (int32_t k = 0; k < p.count; ++k) delete[] static_cast<char**>(p.values)[k];
            delete[] static_cast<char**>(p.values);
            break;
        default:
            break;
        }
    }
    delete[] info->params;
    delete[] info->type;
    delete info;
}

// --- legacy tiles ------------------------------------------------------------------------------------

LegacyTile LegacyTile_FromRecord(const LegacyTileRecord& r) {
    LegacyTile t{};
    t.x = static_cast<float>(r.x);
    t.y = static_cast<float>(r.y);
    t.background = r.sprite;
    t.left = r.left;
    t.top = r.top;
    t.width = r.width;
    t.height = r.height;
    t.depth = static_cast<float>(r.depth);
    t.tileId = r.id;
    t.xscale = r.xscale;
    t.yscale = r.yscale;
    t.blend = r.colour & 0xFFFFFF;
    t.alpha = static_cast<float>(r.colour >> 24) / 255.0f;
    t.visible = true;
    return t;
}
