// Iterating the instances a target number designates: -1 self, -2 other, -3 every active instance
// of the current room, -5 the global object, an object index below 100000 its instances and those
// of its descendant object types (its family list, then the changed-instances list and the
// pending-instance set), any other number an instance id. Instances marked for destruction,
// deactivated or destroyed under rollback are skipped. The instances come through the runtime's
// instance hooks (runtime/instance_hooks.h).
//
// LEAST(runtime): the iterator answers its first target only (what "@@GetInstance@@", `method` and
// the byte-code machine take).
#pragma once

#include <cstdint>

class BRObjectBase;

struct InstanceIterator {
    int32_t target = -4;
    BRObjectBase* self = nullptr;
    BRObjectBase* other = nullptr;
};

void InstanceIterator_Init(InstanceIterator* iterator, int32_t target, BRObjectBase* self,
                           BRObjectBase* other, bool flag);
// The current target (an instance, or for -1, -2 and -5 the object itself), or null.
BRObjectBase* InstanceIterator_Current(InstanceIterator* iterator);
