// The collected object that keeps a layer's script and effect values alive: kind 7, in the global
// object container from its making until its layer record is destroyed; marking it marks the
// layer's begin script, end script and effect.
#pragma once

#include "runtime/object_base.h"

struct RoomLayer;

class Layer_GCProxy : public BRObjectBase {
public:
    explicit Layer_GCProxy(RoomLayer* layer);
    bool Mark(uint32_t* markBitmap, uint32_t bitmapBits) override;

    RoomLayer* m_layer; // null once released
};

// A new proxy for the layer, entered in the global object container.
Layer_GCProxy* Layer_GCProxy_Create(RoomLayer* layer);
// The proxy forgets its layer and leaves the global object container; the collector frees it
// (at once while the collector is off).
void Layer_GCProxy_Release(Layer_GCProxy* proxy);
