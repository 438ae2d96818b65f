// Collected objects: the base class of structs, instances, methods, weak references, array
// wrappers and containers. Freed only by the collector.
#pragma once

#include "runtime/value.h"

class BRObjectBase {
public:
    virtual ~BRObjectBase() = default;
};

// Calls the object's `toString` (read through the prototype chain) with no arguments when it is a
// method; true with the call's result in `result` (which the caller releases), false when the
// object has no callable `toString`.
bool Object_CallToString(BRObjectBase* object, RValue* result);

// The collected owner of an array record and its storage.
class GCArrayThing : public BRObjectBase {
public:
    explicit GCArrayThing(RValueArray* array) : array_(array) {}
    ~GCArrayThing() override;
    RValueArray* Array() const { return array_; }

private:
    RValueArray* array_;
};
