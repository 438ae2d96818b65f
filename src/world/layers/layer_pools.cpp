#include "world/layers/layer_pools.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include "world/layers/layer_ids.h"
#include "world/layers/layer_removal.h"
#include "world/layers/layer_script_instance.h"
#include "world/layers/tilemap.h"

namespace {

// A free list through the records' own next links, filled refill-count records at a time. The
// records live in chunks that are only freed by FreeAll.
template <typename T>
struct Pool {
    T* free = nullptr;
    int32_t freeCount = 0;
    int32_t refill = 0;
    std::vector<T*> chunks;

    void Make(int32_t first) {
        refill = first;
        Refill();
    }
    void Refill() {
        T* chunk = new T[static_cast<size_t>(refill)]();
        chunks.push_back(chunk);
        for (int32_t i = refill - 1; i >= 0; --i) Put(&chunk[i]);
        refill *= 2;
    }
    T* Take() {
        if (!free) Refill();
        T* record = free;
        free = static_cast<T*>(record->next);
        record->next = nullptr;
        --freeCount;
        return record;
    }
    void Put(T* record) {
        record->next = free;
        free = record;
        ++freeCount;
    }
    void FreeAll() {
        for (T* chunk : chunks) delete[] chunk;
        chunks.clear();
        free = nullptr;
        freeCount = 0;
        refill = 0;
    }
};

struct Pools {
    bool made = false;
    Pool<RoomLayer> layers;
    Pool<LayerBackgroundElement> backgrounds;
    Pool<LayerInstanceElement> instances;
    Pool<LayerTileListElement> tileLists;
    Pool<LayerSpriteElement> sprites;
    Pool<TilemapElement> tilemaps;
    Pool<LayerParticleElement> particles;
    Pool<LayerTileElement> tiles;
    Pool<LayerSequenceElement> sequences;
    Pool<LayerTextElement> texts;
    Pool<TileBlock> blocks;
};

Pools& P() {
    static Pools* pools = new Pools(); // lives for the process
    return *pools;
}

// Calls f with the pool of the type (nothing for another type).
template <typename F>
void WithPool(uint32_t type, F&& f) {
    Pools& p = P();
    switch (type) {
    case LAYER_ELEMENT_BACKGROUND:
        return f(p.backgrounds);
    case LAYER_ELEMENT_INSTANCE:
        return f(p.instances);
    case LAYER_ELEMENT_TILELIST:
        return f(p.tileLists);
    case LAYER_ELEMENT_SPRITE:
        return f(p.sprites);
    case LAYER_ELEMENT_TILEMAP:
        return f(p.tilemaps);
    case LAYER_ELEMENT_PARTICLE:
        return f(p.particles);
    case LAYER_ELEMENT_TILE:
        return f(p.tiles);
    case LAYER_ELEMENT_SEQUENCE:
        return f(p.sequences);
    case LAYER_ELEMENT_TEXT:
        return f(p.texts);
    default:
        return;
    }
}

void EnsurePools() {
    if (!P().made) Layer_InitPools();
}

} // namespace

void Layer_InitPools() {
    Pools& p = P();
    if (!p.made) {
        p.made = true;
        p.layers.Make(32);
        p.backgrounds.Make(32);
        p.instances.Make(256);
        p.tileLists.Make(32);
        p.sprites.Make(64);
        p.tilemaps.Make(32);
        p.particles.Make(32);
        p.tiles.Make(1024);
        p.sequences.Make(32);
        p.texts.Make(32);
        p.blocks.Make(32);
    }
    Layer_DropScriptInstance();
    g_TileGlobalMask = 0x7FFFFFFF;
}

bool Layer_PoolsMade() {
    return P().made;
}

void Layer_FreePools() {
    Layer_DiscardPendingLayers();
    Layer_ClearPendingRemovals();
    Layer_DropScriptInstance();
    Pools& p = P();
    p.layers.FreeAll();
    p.backgrounds.FreeAll();
    p.instances.FreeAll();
    p.tileLists.FreeAll();
    p.sprites.FreeAll();
    p.tilemaps.FreeAll();
    p.particles.FreeAll();
    p.tiles.FreeAll();
    p.sequences.FreeAll();
    p.texts.FreeAll();
    p.blocks.FreeAll();
    p.made = false;
    Layer_ResetIds();
}

// --- layers ------------------------------------------------------------------------------------------

RoomLayer* LayerPool::Take() {
    EnsurePools();
    return P().layers.Take();
}

void LayerPool::Return(RoomLayer* layer) {
    if (!layer) return;
    *layer = RoomLayer();
    P().layers.Put(layer);
}

int32_t LayerPool::FreeCount() {
    return P().layers.freeCount;
}

// --- elements ----------------------------------------------------------------------------------------

LayerElement* ElementPool::Take(uint32_t type) {
    EnsurePools();
    LayerElement* taken = nullptr;
    WithPool(type, [&](auto& pool) { taken = pool.Take(); });
    return taken;
}

void ElementPool::Return(LayerElement* element) {
    if (!element) return;
    delete[] element->clipRect;
    if (element->Type() == LAYER_ELEMENT_BACKGROUND)
        delete static_cast<LayerBackgroundElement*>(element)->background;
    WithPool(element->Type(), [&](auto& pool) {
        using T = std::remove_pointer_t<decltype(pool.free)>;
        T* record = static_cast<T*>(element);
        *record = T();
        pool.Put(record);
    });
}

void ElementPool::ReturnInstanceElement(LayerInstanceElement* element) {
    if (!element) return;
    delete[] element->clipRect;
    *element = LayerInstanceElement();
    P().instances.Put(element);
}

int32_t ElementPool::FreeCount(uint32_t type) {
    int32_t count = 0;
    WithPool(type, [&](auto& pool) { count = pool.freeCount; });
    return count;
}

// --- tile blocks ------------------------------------------------------------------------------------

TileBlock* TileBlockPool_Take() {
    EnsurePools();
    TileBlock* block = P().blocks.Take();
    memset(block, 0, sizeof *block);
    return block;
}

void TileBlockPool_Return(TileBlock* block) {
    if (!block) return;
    memset(block, 0, sizeof *block);
    P().blocks.Put(block);
}

// --- fresh elements for other subsystems --------------------------------------------------------------

LayerSpriteElement* Layer_NewSpriteElement() {
    return ElementPool::Take<LayerSpriteElement>();
}
LayerParticleElement* Layer_NewParticleElement() {
    return ElementPool::Take<LayerParticleElement>();
}
LayerSequenceElement* Layer_NewSequenceElement() {
    return ElementPool::Take<LayerSequenceElement>();
}
LayerTextElement* Layer_NewTextElement() {
    return ElementPool::Take<LayerTextElement>();
}
