// A running room's layers copied from its definition.
#include <cstring>

#include "world/layers/layer_hooks.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_records.h"
#include "world/layers/layer_removal.h"
#include "world/layers/layer_room_data.h"
#include "world/layers/layer_script_instance.h"
#include "world/layers/layers.h"
#include "world/layers/tilemap.h"
#include "world/room.h"

namespace {

char* CopyText(const char* text) {
    const size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    return copy;
}

// Data-file text is shared, any other is copied.
const char* KeepOrCopy(const char* text) {
    return !text || IsWadPointer(text) ? text : CopyText(text);
}

uint32_t* CopyCells(const TilemapElement* source) {
    const size_t count = static_cast<size_t>(source->width > 0 ? source->width : 0) *
                         static_cast<size_t>(source->height > 0 ? source->height : 0);
    if (count == 0) return nullptr;
    auto* cells = new uint32_t[count]();
    if (source->cells && IsWadPointer(source->cells)) {
        Tilemap_DecodeRLE(reinterpret_cast<const uint8_t*>(source->cells), WadEnd(), cells,
                          static_cast<int32_t>(count));
    } else if (source->cells) {
        memcpy(cells, source->cells, 4 * count);
    }
    return cells;
}

LegacyTileSet* CopyTileSet(const LegacyTileSet* source) {
    auto* set = new LegacyTileSet();
    set->count = source->count;
    if (source->count > 0) {
        set->records = new LegacyTileRecord[static_cast<size_t>(source->count)];
        memcpy(set->records, source->records, sizeof(LegacyTileRecord) * static_cast<size_t>(source->count));
    }
    return set;
}

// A fresh element of the source's type with its id and name pointer, filled from the source; null
// for a source that is not copied.
LayerElement* CopyElement(const LayerElement* source) {
    LayerElement* copy = nullptr;
    switch (source->type) {
    case LAYER_ELEMENT_BACKGROUND: {
        auto* s = static_cast<const LayerBackgroundElement*>(source);
        if (!s->background) return nullptr;
        auto* e = ElementPool::Take<LayerBackgroundElement>();
        e->background = new LayerBackground(*s->background);
        copy = e;
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = ElementPool::Take<LayerInstanceElement>();
        e->inst_id = static_cast<const LayerInstanceElement*>(source)->inst_id;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_TILELIST: {
        auto* s = static_cast<const LayerTileListElement*>(source);
        if (!s->tileSet && !s->firstBlock) return nullptr;
        auto* e = ElementPool::Take<LayerTileListElement>();
        if (s->tileSet) e->tileSet = CopyTileSet(s->tileSet);
        e->tileCount = s->tileCount;
        for (const TileBlock* b = s->firstBlock; b; b = b->next) {
            TileBlock* block = TileBlockPool_Take();
            memcpy(block->tiles, b->tiles, sizeof block->tiles);
            block->used = b->used;
            block->prev = e->lastBlock;
            (e->lastBlock ? e->lastBlock->next : e->firstBlock) = block;
            e->lastBlock = block;
            ++e->blockCount;
        }
        e->runtimeReady = e->blockCount > 0;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_SPRITE: {
        auto* s = static_cast<const LayerSpriteElement*>(source);
        auto* e = ElementPool::Take<LayerSpriteElement>();
        e->sprite_index = s->sprite_index;
        e->image_index = s->image_index;
        e->headPosition = s->image_index;
        e->image_speed = s->image_speed;
        e->speed_type = s->speed_type;
        e->image_xscale = s->image_xscale;
        e->image_yscale = s->image_yscale;
        e->image_angle = s->image_angle;
        e->image_blend = s->image_blend;
        e->image_alpha = s->image_alpha;
        e->x = s->x;
        e->y = s->y;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        auto* s = static_cast<const TilemapElement*>(source);
        auto* e = ElementPool::Take<TilemapElement>();
        e->tileset_index = s->tileset_index;
        e->x = s->x;
        e->y = s->y;
        e->width = s->width;
        e->height = s->height;
        e->animationFrame = s->animationFrame;
        e->cells = CopyCells(s);
        copy = e;
        break;
    }
    case LAYER_ELEMENT_PARTICLE: {
        auto* e = ElementPool::Take<LayerParticleElement>();
        const auto* s = static_cast<const LayerParticleElement*>(source);
        e->system = s->system;
        e->ps = s->ps;
        e->xscale = s->xscale;
        e->yscale = s->yscale;
        e->angle = s->angle;
        e->blend = s->blend;
        e->alpha = s->alpha;
        e->x = s->x;
        e->y = s->y;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_TILE: {
        auto* e = ElementPool::Take<LayerTileElement>();
        const auto* s = static_cast<const LayerTileElement*>(source);
        e->visible = s->visible;
        e->sprite_index = s->sprite_index;
        e->x = s->x;
        e->y = s->y;
        e->width = s->width;
        e->height = s->height;
        e->image_xscale = s->image_xscale;
        e->image_yscale = s->image_yscale;
        e->image_angle = s->image_angle;
        e->image_blend = s->image_blend;
        e->image_alpha = s->image_alpha;
        e->xo = s->xo;
        e->yo = s->yo;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_SEQUENCE: {
        auto* e = ElementPool::Take<LayerSequenceElement>();
        const auto* s = static_cast<const LayerSequenceElement*>(source);
        e->seq_id = s->seq_id;
        e->instance = s->instance;
        e->image_speed = s->image_speed;
        e->speedType = s->speedType;
        e->image_xscale = s->image_xscale;
        e->image_yscale = s->image_yscale;
        e->image_angle = s->image_angle;
        e->image_blend = s->image_blend;
        e->image_alpha = s->image_alpha;
        e->x = s->x;
        e->y = s->y;
        e->head_position = s->head_position;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_TEXT: {
        auto* e = ElementPool::Take<LayerTextElement>();
        const auto* s = static_cast<const LayerTextElement*>(source);
        e->x = s->x;
        e->y = s->y;
        e->font_index = s->font_index;
        e->xscale = s->xscale;
        e->yscale = s->yscale;
        e->angle = s->angle;
        e->blend = s->blend;
        e->alpha = s->alpha;
        e->xorigin = s->xorigin;
        e->yorigin = s->yorigin;
        e->origin = s->origin;
        e->text = KeepOrCopy(s->text);
        e->alignment = s->alignment;
        e->char_spacing = s->char_spacing;
        e->line_spacing = s->line_spacing;
        e->paragraph_spacing = s->paragraph_spacing;
        e->frame_width = s->frame_width;
        e->frame_height = s->frame_height;
        e->wrap = s->wrap;
        e->wrap_mode = s->wrap_mode;
        copy = e;
        break;
    }
    default:
        return nullptr;
    }
    copy->id = source->id;
    copy->name = source->name;
    return copy;
}

} // namespace

void Layer_CopyLayers(CRoom* target, const CRoom* source) {
    if (!target || !source) return;
    Layer_RemoveAllLayers(target);
    target->m_layerMap.Destroy();
    target->m_elementMap.Destroy();
    target->m_instanceElementMap.Destroy();
    target->m_lastElementFound = nullptr;
    target->m_effectLayers.clear();
    for (const RoomLayer* s = source->m_layersFirst; s; s = s->next) {
        RoomLayer* layer = LayerPool::Take();
        layer->id = s->id;
        layer->depth = s->depth;
        layer->kind = s->kind;
        layer->xoffset = s->xoffset;
        layer->yoffset = s->yoffset;
        layer->hspeed = s->hspeed;
        layer->vspeed = s->vspeed;
        layer->visible = s->visible;
        layer->SetBeginScript(&s->beginScript);
        layer->SetEndScript(&s->endScript);
        layer->effectEnabled = s->effectEnabled;
        layer->effectToBeEnabled = s->effectToBeEnabled;
        layer->SetEffect(&s->effect);
        layer->shaderID = s->shaderID;
        if (g_LayerHooks.isFXStruct && g_LayerHooks.isFXStruct(&layer->effect))
            target->AddEffectLayer(layer->id);
        layer->effectInfo = LayerEffectInfo_Copy(s->effectInfo);
        if (layer->HasBeginScript() || layer->HasEndScript()) Layer_EnsureScriptInstance();
        layer->name = KeepOrCopy(s->name);
        for (const LayerElement* e = s->first; e; e = e->next) {
            if (LayerElement* copy = CopyElement(e)) Layer_InsertElement(target, layer, copy, false);
        }
        Layer_AppendLayer(target, layer);
    }
}
