#include "runner/time_source/time_source_proxy.h"

#include "runtime/collector.h"
#include "runtime/object_table.h"

// Kind 7 is not a recycled kind: the base Free and ThreadFree delete the proxy after their work.
TSCallback_GCProxy::TSCallback_GCProxy(const RValue& method) : BRObjectBase(0, VALUE_UNSET) {
    BRObjectBase_Register(this, OBJECT_KIND_CONTAINER);
    // A method value holds a collected object: nothing to count, only the barrier to run.
    m_method = method;
    GC_WriteBarrier(this, method.pObj);
}

TSCallback_GCProxy::~TSCallback_GCProxy() {
    RValue_InitUnset(&m_method);
}

bool TSCallback_GCProxy::Mark(uint32_t* markBitmap, uint32_t bitmapBits) {
    if (!BRObjectBase::Mark(markBitmap, bitmapBits)) return false;
    GC_MarkValue(&m_method, this);
    return true;
}
