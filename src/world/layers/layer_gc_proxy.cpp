#include "world/layers/layer_gc_proxy.h"

#include "runtime/collector.h"
#include "runtime/object_table.h"
#include "world/layers/layer_records.h"

Layer_GCProxy::Layer_GCProxy(RoomLayer* layer) : BRObjectBase(0, VALUE_UNSET), m_layer(layer) {
    BRObjectBase_Register(this, OBJECT_KIND_CONTAINER);
}

bool Layer_GCProxy::Mark(uint32_t* markBitmap, uint32_t bitmapBits) {
    if (!BRObjectBase::Mark(markBitmap, bitmapBits)) return false;
    if (m_layer) {
        GC_MarkValue(&m_layer->beginScript, this);
        GC_MarkValue(&m_layer->endScript, this);
        GC_MarkValue(&m_layer->effect, this);
    }
    return true;
}

Layer_GCProxy* Layer_GCProxy_Create(RoomLayer* layer) {
    auto* proxy = new Layer_GCProxy(layer);
    GlobalObjectContainer_Add(proxy);
    return proxy;
}

void Layer_GCProxy_Release(Layer_GCProxy* proxy) {
    if (!proxy) return;
    proxy->m_layer = nullptr;
    GlobalObjectContainer_Remove(proxy);
    if (!GC_IsEnabled()) delete proxy;
}
