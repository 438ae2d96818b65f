#include "world/layers/layer_runtime.h"

#include <vector>

#include "runtime/error_report.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/layers/layer_hooks.h"
#include "world/layers/layer_instances.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_records.h"
#include "world/layers/layer_removal.h"
#include "world/layers/layer_script_instance.h"
#include "world/layers/layers.h"
#include "world/room.h"

namespace {

constexpr int32_t kSequenceEventCreate = 0;
constexpr int32_t kSequenceEventCleanUp = 12;

void StartSequence(CRoom* room, LayerSequenceElement* e) {
    const int32_t instance =
        g_LayerHooks.sequenceNewInstance
            ? g_LayerHooks.sequenceNewInstance(e->seq_id, e->head_position, e->image_speed)
            : -1;
    if (instance < 0) {
        ReportWarning("Couldn't create new sequence instance for layer element\n");
        return;
    }
    if (room) room->AddSequenceElementId(e->id);
    e->instance = instance;
    e->runtimeReady = true;
    if (g_LayerHooks.sequenceInstanceEvent)
        g_LayerHooks.sequenceInstanceEvent(instance, kSequenceEventCreate);
}

void StartParticleSystem(RoomLayer* layer, LayerParticleElement* e) {
    const LayerHooks& h = g_LayerHooks;
    if (e->ps != -1 && h.particleInstantiate &&
        !(h.particleSystemExists && h.particleSystemExists(e->system)) && h.particleAssetExists &&
        h.particleAssetExists(e->ps))
        h.particleInstantiate(e->ps, layer->id, e, e->system);
}

void MoveToEnd(RoomLayer* layer, LayerElement* element) {
    if (layer->last == element) return;
    Layer_UnlinkElement(element);
    element->layer = layer;
    ++layer->elementCount;
    element->next = nullptr;
    element->prev = layer->last;
    (layer->last ? layer->last->next : layer->first) = element;
    layer->last = element;
}

} // namespace

void Layer_InitElementRuntime(CRoom* room, RoomLayer* layer, LayerElement* element) {
    if (!element || element->runtimeReady) return;
    switch (element->type) {
    case LAYER_ELEMENT_INSTANCE:
        Layer_AttachInstanceElement(room, layer, static_cast<LayerInstanceElement*>(element));
        break;
    case LAYER_ELEMENT_TILELIST:
        Layer_BuildTileBlocks(room, layer, static_cast<LayerTileListElement*>(element));
        break;
    case LAYER_ELEMENT_PARTICLE:
        if (layer) StartParticleSystem(layer, static_cast<LayerParticleElement*>(element));
        break;
    case LAYER_ELEMENT_SEQUENCE:
        StartSequence(room, static_cast<LayerSequenceElement*>(element));
        return; // ready only when its instance was made
    case LAYER_ELEMENT_BACKGROUND:
    case LAYER_ELEMENT_SPRITE:
    case LAYER_ELEMENT_TILEMAP:
    case LAYER_ELEMENT_TILE:
    case LAYER_ELEMENT_TEXT:
        break;
    default:
        return;
    }
    element->runtimeReady = true;
}

void Layer_BuildTileBlocks(CRoom*, RoomLayer*, LayerTileListElement* element) {
    if (!element) return;
    const int32_t count = element->tileSet ? element->tileSet->count : 0;
    element->tileCount = count;
    for (int32_t i = 0; i < count; ++i) {
        if (i % TILE_BLOCK_SLOTS == 0) {
            TileBlock* block = TileBlockPool_Take();
            block->prev = element->lastBlock;
            (element->lastBlock ? element->lastBlock->next : element->firstBlock) = block;
            element->lastBlock = block;
            ++element->blockCount;
        }
        TileBlock* block = element->lastBlock;
        block->tiles[i % TILE_BLOCK_SLOTS] = LegacyTile_FromRecord(element->tileSet->records[i]);
        ++block->used;
    }
}

void Layer_InitRoomRuntime(CRoom* room) {
    if (!room) return;
    for (RoomLayer* layer = room->m_layersFirst; layer; layer = layer->next) {
        for (LayerElement* e = layer->first; e; e = e->next) Layer_InitElementRuntime(room, layer, e);
    }

    std::vector<CInstance*> instances;
    Instance_ListIdMap(instances);
    for (CInstance* instance : instances) {
        if (instance->m_Instflags & INSTFLAG_ON_LAYER) {
            // A mark left from an earlier visit (its element went while the room lay dormant) is no
            // layer: the instance is placed again.
            const auto* e = static_cast<const LayerInstanceElement*>(
                Layer_FindInstanceElement(room->m_instanceElementMap, instance->id));
            if (e && e->instance == instance) continue;
            instance->m_Instflags &= ~(INSTFLAG_ON_LAYER | INSTFLAG_UI_LAYER | INSTFLAG_SCREEN_UI_LAYER);
        }
        room->AddInstanceToLayer(instance);
    }

    for (RoomLayer* layer = room->m_layersFirst; layer;) {
        RoomLayer* nextLayer = layer->next;
        bool destroyed = false;
        for (LayerElement* e = layer->first; e;) {
            LayerElement* next = e->next;
            if (e->type == LAYER_ELEMENT_INSTANCE && !static_cast<LayerInstanceElement*>(e)->instance) {
                // Removing the last element of an automatic layer destroys the layer.
                destroyed = layer->automatic && layer->elementCount == 1;
                Layer_RemoveElement(room, e->id, true, false, true);
                if (destroyed) break;
            }
            e = next;
        }
        if (!destroyed && layer->kind == LAYER_KIND_ROOM) {
            for (LayerElement* e = layer->last; e;) {
                LayerElement* prev = e->prev;
                if (e->type == LAYER_ELEMENT_INSTANCE) {
                    const CInstance* instance = static_cast<LayerInstanceElement*>(e)->instance;
                    if (instance && (instance->m_Instflags & INSTFLAG_DEACTIVATED)) MoveToEnd(layer, e);
                }
                e = prev;
            }
        }
        layer = nextLayer;
    }
}

void Layer_FreeElementRuntime(CRoom* room, LayerElement* element) {
    if (!element || !element->runtimeReady) return;
    switch (element->Type()) {
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = static_cast<LayerInstanceElement*>(element);
        if (CInstance* instance = e->inst_id >= 0 ? Instance_FindById(e->inst_id) : nullptr) {
            instance->m_Instflags &= ~(INSTFLAG_ON_LAYER | INSTFLAG_UI_LAYER | INSTFLAG_SCREEN_UI_LAYER);
            instance->m_layerId = -1;
        }
        e->instance = nullptr;
        break;
    }
    case LAYER_ELEMENT_TILELIST: {
        auto* e = static_cast<LayerTileListElement*>(element);
        for (TileBlock* block = e->firstBlock; block;) {
            TileBlock* next = block->next;
            TileBlockPool_Return(block);
            block = next;
        }
        e->firstBlock = e->lastBlock = nullptr;
        e->blockCount = 0;
        break;
    }
    case LAYER_ELEMENT_SEQUENCE: {
        auto* e = static_cast<LayerSequenceElement*>(element);
        if (room) room->RemoveSequenceElementId(e->id);
        if (e->instance >= 0) {
            if (g_LayerHooks.sequenceInstanceEvent)
                g_LayerHooks.sequenceInstanceEvent(e->instance, kSequenceEventCleanUp);
            if (g_LayerHooks.sequenceFreeInstance) g_LayerHooks.sequenceFreeInstance(e->instance);
        }
        e->instance = -1;
        break;
    }
    default:
        break;
    }
    element->runtimeReady = false;
}

void Layer_FreeRoomRuntime(CRoom* room) {
    if (!room) return;
    for (RoomLayer* layer = room->m_layersFirst; layer; layer = layer->next) {
        if (layer->kind != LAYER_KIND_ROOM) continue;
        for (LayerElement* e = layer->first; e; e = e->next) Layer_FreeElementRuntime(room, e);
    }
    Layer_DropScriptInstance();
}
