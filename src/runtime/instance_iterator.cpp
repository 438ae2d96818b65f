#include "runtime/instance_iterator.h"

#include "runtime/global_object.h"
#include "runtime/object_base.h"

InstanceIteratorHooks g_InstanceIteratorHooks{};

void InstanceIterator_Init(InstanceIterator* iterator, int32_t target, BRObjectBase* self,
                           BRObjectBase* other, bool includeDeactivated) {
    *iterator = InstanceIterator();
    iterator->target = target;
    iterator->state = INSTANCE_ITERATOR_SINGLE;
    iterator->includeDeactivated = includeDeactivated;
    switch (target) {
    case -1:
        iterator->single = self;
        return;
    case -2:
        iterator->single = other;
        return;
    case -5:
        iterator->single = g_pGlobal;
        return;
    default:
        break;
    }
    if (g_InstanceIteratorHooks.start)
        g_InstanceIteratorHooks.start(iterator);
    else
        iterator->state = INSTANCE_ITERATOR_FINISHED;
}

BRObjectBase* InstanceIterator_Current(InstanceIterator* iterator) {
    if (iterator->state == INSTANCE_ITERATOR_SINGLE) return iterator->single;
    return g_InstanceIteratorHooks.current ? g_InstanceIteratorHooks.current(iterator) : nullptr;
}

void InstanceIterator_Advance(InstanceIterator* iterator) {
    if (iterator->state == INSTANCE_ITERATOR_SINGLE) {
        iterator->single = nullptr;
        return;
    }
    if (g_InstanceIteratorHooks.advance) g_InstanceIteratorHooks.advance(iterator);
}

bool InstanceIterator_Accepts(const BRObjectBase* candidate) {
    if (!candidate) return false;
    if (candidate->m_objectKind != OBJECT_KIND_INSTANCE) return true;
    return !(g_InstanceIteratorHooks.excluded && g_InstanceIteratorHooks.excluded(candidate));
}

BRObjectBase* InstanceIterator_FirstAccepted(InstanceIterator* iterator) {
    while (BRObjectBase* candidate = InstanceIterator_Current(iterator)) {
        InstanceIterator_Advance(iterator);
        if (InstanceIterator_Accepts(candidate)) return candidate;
    }
    return nullptr;
}
