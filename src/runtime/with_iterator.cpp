#include "runtime/with_iterator.h"

#include "base/memory_manager.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/instance_hooks.h"
#include "runtime/object_base.h"

namespace {

// Takes the last of `count` targets as self at once and leaves the cursor on the one before it.
int32_t StartVisit(WithIterator* iterator, int32_t count, BRObjectBase** self, BRObjectBase** other) {
    if (count <= 0) return 0;
    *other = iterator->savedSelf;
    *self = iterator->targets[count];
    iterator->cursor = count - 1;
    return count;
}

// One iteration with `target` as self and `newOther` as other.
int32_t Single(WithIterator* iterator, BRObjectBase* target, BRObjectBase* newOther, BRObjectBase** self,
               BRObjectBase** other) {
    *self = target;
    *other = newOther;
    iterator->cursor = 0;
    return 1;
}

// The instance targets of -3 or an object index into the iterator's list -> their number (-1: -3
// without a room).
int32_t CollectTargets(WithIterator* iterator, int32_t target) {
    MemMgr_Free(iterator->targets);
    iterator->targets = nullptr;
    iterator->cursor = 0;
    if (!g_InstanceHooks.withTargets) return target == -3 ? -1 : 0;
    const int32_t count = g_InstanceHooks.withTargets(target, &iterator->targets);
    if (count > 0) iterator->cursor = count;
    return count;
}

} // namespace

int32_t WithIterator_CollectObject(WithIterator* iterator, int32_t objectIndex) {
    const int32_t count = CollectTargets(iterator, objectIndex);
    return count > 0 ? count : 0;
}

int32_t WithIterator_Begin(WithIterator* iterator, BRObjectBase** self, BRObjectBase** other,
                           const RValue* target) {
    iterator->savedSelf = *self;
    iterator->savedOther = *other;
    iterator->targets = nullptr;
    iterator->cursor = 0;
    switch (target->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        break;
    case VALUE_UNDEFINED:
        return -1;
    case VALUE_OBJECT:
        if (!target->pObj) return -1;
        return Single(iterator, target->pObj, iterator->savedSelf, self, other);
    default:
        ReportRuntimeError("invalid with reference");
        return -1;
    }
    int32_t n = RValue_ToInt32(target);
    if (n == -9) n = -4;
    switch (n) {
    case -1:
    case -6:
        return Single(iterator, iterator->savedSelf, iterator->savedSelf, self, other);
    case -2:
        return Single(iterator, iterator->savedOther, iterator->savedSelf, self, other);
    case -3: {
        const int32_t count = CollectTargets(iterator, -3);
        if (count < 0) return -1;
        return StartVisit(iterator, count, self, other);
    }
    case -8:
        return 0;
    default:
        break;
    }
    if (n < 0) return -1;
    if (n < 100000) return StartVisit(iterator, WithIterator_CollectObject(iterator, n), self, other);
    BRObjectBase* instance = g_InstanceHooks.firstActive ? g_InstanceHooks.firstActive(n) : nullptr;
    if (!instance) return 0;
    return Single(iterator, instance, iterator->savedSelf, self, other);
}

bool WithIterator_Next(WithIterator* iterator, BRObjectBase** self) {
    if (!iterator->targets || iterator->cursor <= 0) return false;
    BRObjectBase* next = iterator->targets[iterator->cursor];
    if (!next) return false;
    *self = next;
    --iterator->cursor;
    return true;
}

void WithIterator_End(WithIterator* iterator, BRObjectBase** self, BRObjectBase** other) {
    WithIterator_Free(iterator);
    *self = iterator->savedSelf;
    *other = iterator->savedOther;
}
