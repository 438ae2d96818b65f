#include "runtime/array.h"

#include <cstring>

#include "runtime/memory_manager.h"
#include "runtime/object_base.h"

bool g_ArrayCopyOnWrite = true;
int64_t g_CurrentArrayOwner = 0;

RValueArray* Array_Create() {
    auto* array = static_cast<RValueArray*>(MemMgr_Alloc(sizeof(RValueArray)));
    // The wrapper takes a slot in the object table: the collector owns the array from here.
    array->wrapper = new GCArrayThing(array);
    if (g_ArrayCopyOnWrite) {
        array->refCount = 1;
        array->ownerStamp = 0;
    }
    return array;
}

void Array_SetLength(RValueArray* array, int32_t count) {
    if (count < 0) count = 0;
    if (count != array->capacity) {
        array->items = static_cast<RValue*>(MemMgr_Realloc(array->items, sizeof(RValue) * static_cast<uint64_t>(count)));
        array->capacity = count;
    }
    array->length = count;
}

BRObjectBase* RValueArray_Wrapper(const RValueArray* array) { return array ? array->wrapper : nullptr; }
