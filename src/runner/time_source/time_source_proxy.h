// TSCallback_GCProxy: the collected object (kind 7) through which a time source holds a method
// callback. The source keeps the proxy in the global object container while it uses it, and the
// proxy's mark marks the method, so the method lives as long as the source needs it.
#pragma once

#include "runtime/object_base.h"

class TSCallback_GCProxy : public BRObjectBase {
public:
    // Holds the method value (with the write barrier); born in the allocation generation.
    explicit TSCallback_GCProxy(const RValue& method);
    ~TSCallback_GCProxy() override;

    // The base mark, then the held method.
    bool Mark(uint32_t* markBitmap, uint32_t bitmapBits) override;

    const RValue& Method() const { return m_method; }

private:
    RValue m_method;
};
