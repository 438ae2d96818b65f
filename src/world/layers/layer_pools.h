// The pools layer records come from: one for layers, one per element type and one for tile
// blocks. A pool keeps a list of free records; taking from an empty pool first makes refill-count
// fresh records and doubles the refill count. A returned record is set back to the fresh values of
// its type. Records are not given back to the memory manager during play, so making and removing
// elements allocates nothing once the pools are large enough.
//
// First allocations (also the first refill counts): layers 32, backgrounds 32, instances 256, tile
// lists 32, sprites 64, tilemaps 32, particle systems 32, tiles 1024, sequences 32, texts 32,
// tile blocks 32. Main thread only.
#pragma once

#include <cstdint>

#include "world/layers/layer_records.h"

// Makes every pool with its first records (once; later calls change nothing but the two effects
// below), drops the layer script instance and sets the global tile mask to 0x7FFFFFFF.
void Layer_InitPools();
bool Layer_PoolsMade();
// Frees every record of every pool (and the held UI layers) and starts the ids again: a new game
// data file. Every room must have given its layers back first.
void Layer_FreePools();

namespace LayerPool {
RoomLayer* Take();
// The record must already have let go of its name, effect settings, proxy and values
// (Layer_DestroyRecord); it is set back to the fresh values.
void Return(RoomLayer* layer);
int32_t FreeCount();
} // namespace LayerPool

namespace ElementPool {
// A fresh element of the type (1 to 9), null for another type.
LayerElement* Take(uint32_t type);
template <typename T>
T* Take() {
    return static_cast<T*>(Take(T::kType));
}
// Frees the clip rectangle (and a background's record), resets the element to the fresh values of
// its type and puts it into its pool. Owned cells, texts and tile sets are the caller's to free.
void Return(LayerElement* element);
// Resets an instance element and puts it into the instance-element pool.
void ReturnInstanceElement(LayerInstanceElement* element);
int32_t FreeCount(uint32_t type);
} // namespace ElementPool

// Tile blocks, zero-filled when taken and when returned.
TileBlock* TileBlockPool_Take();
void TileBlockPool_Return(TileBlock* block);

// Fresh elements for the particle, sequence and UI-layer code, which fill them and add them with
// Layer_AddElement.
LayerSpriteElement* Layer_NewSpriteElement();
LayerParticleElement* Layer_NewParticleElement();
LayerSequenceElement* Layer_NewSequenceElement();
LayerTextElement* Layer_NewTextElement();
