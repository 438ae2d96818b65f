// Collected objects: the base class of structs, instances, methods, weak references, array
// wrappers and containers. Freed only by the collector.
#pragma once

#include "runtime/value.h"

class BRObjectBase {
public:
    virtual ~BRObjectBase() = default;
};

// The collected owner of an array record and its storage.
class GCArrayThing : public BRObjectBase {
public:
    explicit GCArrayThing(RValueArray* array) : array_(array) {}
    ~GCArrayThing() override;
    RValueArray* Array() const { return array_; }

private:
    RValueArray* array_;
};
