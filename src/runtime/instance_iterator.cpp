#include "runtime/instance_iterator.h"

#include "runtime/global_object.h"
#include "runtime/instance_hooks.h"

void InstanceIterator_Init(InstanceIterator* iterator, int32_t target, BRObjectBase* self,
                           BRObjectBase* other, bool) {
    iterator->target = target;
    iterator->self = self;
    iterator->other = other;
}

BRObjectBase* InstanceIterator_Current(InstanceIterator* iterator) {
    switch (iterator->target) {
    case -1:
        return iterator->self;
    case -2:
        return iterator->other;
    case -5:
        return g_pGlobal;
    default:
        break;
    }
    if (iterator->target < 0 && iterator->target != -3) return nullptr;
    return g_InstanceHooks.firstActive ? g_InstanceHooks.firstActive(iterator->target) : nullptr;
}
