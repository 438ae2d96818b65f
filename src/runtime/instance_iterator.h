// Iterating the instances a target number designates: -1 self, -2 other, -3 every active instance
// of the current room, -5 the global object, an object index below 100000 its instances and those
// of its descendant object types (its family list, then the changed-instances list and the
// pending-instance set), any other number an instance id. Instances marked for destruction,
// deactivated or destroyed under rollback are skipped.
//
// Least form: the iterator answers its first target only (what "@@GetInstance@@", `method` and the
// byte-code machine take).
#pragma once

#include <cstdint>

class BRObjectBase;
class CInstance;

struct InstanceIterator {
    int32_t target = -4;
    BRObjectBase* self = nullptr;
    BRObjectBase* other = nullptr;
};

void InstanceIterator_Init(InstanceIterator* iterator, int32_t target, BRObjectBase* self,
                           BRObjectBase* other, bool flag);
// The current target (an instance, or for -1, -2 and -5 the object itself), or null.
BRObjectBase* InstanceIterator_Current(InstanceIterator* iterator);

// Whether the instance is live for lookups and events (none of 0x1, 0x2, 0x100000).
bool Instance_IsActive(const CInstance* instance);
// Whether the instance's object is `objectIndex` or descends from it.
bool Instance_IsOfObject(const CInstance* instance, int32_t objectIndex);
