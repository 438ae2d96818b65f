#include "runtime/array.h"

#include <algorithm>
#include <cstring>

#include "base/memory_manager.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/property_object.h"

bool g_ArrayCopyOnWrite = true;
int64_t g_CurrentArrayOwner = 0;
uint32_t g_ElementReferenceStamp = 0xCAFEBABE;
BRObjectBase* g_PendingElementContainer = nullptr;
BRObjectBase* g_CurrentVariableOwner = nullptr;
ArrayIndexFailure g_ArrayIndexFailure = {false, 0, 0, 0, -1};

// --- the last index failure --------------------------------------------------------------------------

void ArrayIndexFailure_Set(int32_t index, int32_t length) {
    g_ArrayIndexFailure = {true, index, 0, length, -1};
}

void ArrayIndexFailure_Report() {
    if (!g_ArrayIndexFailure.failed) return;
    ArrayIndexFailure failure = g_ArrayIndexFailure;
    ArrayIndexFailure_Clear();
    ReportRuntimeError("Variable Index [%d] out of range [%d]", failure.index, failure.length);
}

// --- storage -----------------------------------------------------------------------------------------

namespace {

void ReportAllocationFailure(int64_t elements) {
    ReportRuntimeError("Memory allocation failed: Attempting to allocate %llu bytes\n",
                       static_cast<unsigned long long>(elements) * sizeof(RValue));
}

// Reallocates the storage to `reserved` elements (at least `capacity`) and makes capacity
// `capacity`, zeroing the slots that join it. False, with the array unchanged, when the allocation
// fails.
bool ResizeStorage(RValueArray* array, int32_t capacity, int32_t reserved) {
    if (reserved != array->reserved) {
        if (reserved == 0) {
            MemMgr_Free(array->items);
            array->items = nullptr;
        } else {
            // Not cleared: the slots past the capacity are never read.
            auto* items = static_cast<RValue*>(MemoryManager_Realloc(
                array->items, sizeof(RValue) * static_cast<uint64_t>(reserved), __FILE__, __LINE__, false));
            if (!items) {
                ReportAllocationFailure(reserved);
                return false;
            }
            array->items = items;
        }
        array->reserved = reserved;
    }
    Array_GrowCapacity(array, capacity);
    return true;
}

// Storage of this many elements (1 MB) and more grows fourfold: a block that large moves to new
// memory on every growth, and copying it is what growth costs.
constexpr int64_t kQuadrupleFrom = 65536;

// Makes element `index` (>= length) part of the array: length = index + 1; a short capacity becomes
// capacity x 3/2 when `byHalf`, never less than the new length, else exactly the new length. The
// storage doubles (fourfold from kQuadrupleFrom, at least to the capacity) when it is short. The
// reservation past the capacity is never touched, so its pages cost nothing until used. Computed
// in 64 bits so large arrays cannot wrap; false, array unchanged, when the length cannot be
// represented or allocated.
bool ExtendTo(RValueArray* array, int32_t index, bool byHalf) {
    int64_t length = static_cast<int64_t>(index) + 1;
    if (length > INT32_MAX) {
        ReportAllocationFailure(length);
        return false;
    }
    if (array->capacity < length) {
        int64_t capacity = byHalf ? static_cast<int64_t>(array->capacity) * 3 / 2 : length;
        if (capacity < length) capacity = length;
        if (capacity > INT32_MAX) capacity = INT32_MAX;
        int64_t reserved = array->reserved;
        if (reserved < capacity) {
            const int64_t grown = reserved * (reserved >= kQuadrupleFrom ? 4 : 2);
            reserved = std::min<int64_t>(std::max(capacity, grown), INT32_MAX);
        }
        if (!ResizeStorage(array, static_cast<int32_t>(capacity), static_cast<int32_t>(reserved)))
            return false;
    }
    array->length = static_cast<int32_t>(length);
    return true;
}

bool CopyOnWriteNeeded(const RValueArray* array) {
    return g_ArrayCopyOnWrite && array->ownerStamp != g_CurrentArrayOwner && array->refCount != 1;
}

// The value (any kind) becomes an array value holding a new empty array; its flags word is kept.
void MakeArrayValue(RValue* value, BRObjectBase* container) {
    RValue_Release(value);
    value->pArray = Array_Create();
    value->pArray->flags |= ARRAY_FLAG_NOTHING_HELD;
    value->kind = VALUE_ARRAY;
    GC_WriteBarrier(container, value->pArray->wrapper);
}

// The value's array is replaced by a private copy for the current owner.
void CopyForCurrentOwner(RValue* value, BRObjectBase* container) {
    value->pArray = Array_CopyForOwner(value->pArray, g_CurrentArrayOwner, 0, ARRAY_COPY_WHOLE);
    GC_WriteBarrier(container, value->pArray->wrapper);
}

struct ContainerScope {
    explicit ContainerScope(BRObjectBase* container) { GCContainerStack_Push(container); }
    ~ContainerScope() { GCContainerStack_Pop(); }
    ContainerScope(const ContainerScope&) = delete;
    ContainerScope& operator=(const ContainerScope&) = delete;
};

bool IsImmutable(const RValueArray* array) {
    if (!(array->flags & ARRAY_FLAG_IMMUTABLE)) return false;
    ReportRuntimeError("Unable to write to immutable array");
    return true;
}

// Growth, the failure record for a negative index, then the element store with the wrapper on the
// container stack. `value` may be an element of this array: it follows the element when growth
// moves the storage.
void StoreElement(RValueArray* array, const RValue* value, BRObjectBase* self, int32_t index) {
    if (index >= array->length) {
        auto at = reinterpret_cast<uintptr_t>(value);
        auto first = reinterpret_cast<uintptr_t>(array->items);
        auto end = first + sizeof(RValue) * static_cast<uintptr_t>(array->reserved);
        bool inside = array->items && at >= first && at < end;
        size_t offset = inside ? (at - first) / sizeof(RValue) : 0;
        if (!ExtendTo(array, index, (array->flags & ARRAY_FLAG_GROW_BY_HALF) != 0)) return;
        if (inside) value = array->items + offset;
    }
    if (index < 0) {
        ArrayIndexFailure_Set(index, array->length);
        return;
    }
    ContainerScope scope(array->wrapper);
    Array_NoteStored(array, value->kind);
    RValue_AssignWithAccessor(&array->items[index], value, self, index);
}

} // namespace

// --- creation and copies ---------------------------------------------------------------------------

RValueArray* Array_Create() {
    auto* array = static_cast<RValueArray*>(MemMgr_Alloc(sizeof(RValueArray)));
    memset(static_cast<void*>(array), 0, sizeof(RValueArray));
    array->wrapper = new GCArrayThing(array);
    if (g_ArrayCopyOnWrite) {
        array->refCount = 1;
        array->ownerStamp = 0;
    }
    return array;
}

RValueArray* Array_CopyForOwner(RValueArray* source, int64_t owner, int32_t start, int32_t count) {
    if (!source) return nullptr;
    if (count == ARRAY_COPY_WHOLE) count = source->length;
    // Clamped to the source's elements: anything past them is not initialised storage.
    if (start < 0) start = 0;
    if (start > source->length) start = source->length;
    if (count > source->length - start) count = source->length - start;
    if (count < 0) count = 0;

    RValueArray* copy = Array_Create();
    copy->ownerStamp = owner;
    copy->flags |= source->flags & ARRAY_FLAG_NOTHING_HELD; // its elements are some of the source's
    if (ResizeStorage(copy, count, count)) {
        copy->length = count;
        ContainerScope scope(copy->wrapper);
        for (int32_t i = 0; i < count; ++i) RValue_CopyInto(&copy->items[i], &source->items[start + i]);
    }
    if (g_ArrayCopyOnWrite) --source->refCount;
    return copy;
}

void Array_SetLength(RValueArray* array, int32_t count) {
    if (count < 0) count = 0;
    for (int32_t i = count; i < array->length; ++i) RValue_Release(&array->items[i]);
    if (count < array->length) {
        memset(static_cast<void*>(array->items + count), 0,
               sizeof(RValue) * static_cast<size_t>(array->length - count));
    }
    if (!ResizeStorage(array, count, count)) return;
    array->length = count;
}

BRObjectBase* RValueArray_Wrapper(const RValueArray* array) {
    return array ? array->wrapper : nullptr;
}

// --- compiled code ------------------------------------------------------------------------------------

RValue* Array_ElementForWrite(RValue* value, int32_t index) {
    if (value->kind != VALUE_ARRAY || !value->pArray) {
        MakeArrayValue(value, GCContainerStack_Top());
        value->pArray->ownerStamp = g_CurrentArrayOwner;
    } else if (CopyOnWriteNeeded(value->pArray)) {
        CopyForCurrentOwner(value, GCContainerStack_Top());
    }
    RValueArray* array = value->pArray;
    if (IsImmutable(array)) return nullptr;
    if (index >= array->length && !ExtendTo(array, index, (array->flags & ARRAY_FLAG_GROW_BY_HALF) != 0)) {
        return nullptr;
    }
    if (index < 0) return nullptr;
    Array_NoteWritable(array);
    return &array->items[index];
}

RValue* RValue_ArrayElementForWrite(RValue* value, int32_t index) {
    RValue* element = Array_ElementForWrite(value, index);
    GCContainerStack_Push(value->pArray->wrapper);
    return element;
}

RValue* RValue_ArrayElement(RValue* value, int32_t index) {
    if (value->kind != VALUE_ARRAY || !value->pArray) {
        ReportRuntimeError("trying to index variable that is not an array");
        return value;
    }
    RValueArray* array = value->pArray;
    if (index < 0 || index >= array->length) {
        ReportRuntimeError("index out of bounds request %d maximum size is %d", index, array->length);
        return nullptr;
    }
    Array_NoteWritable(array);
    return &array->items[index];
}

RValue* Array_ElementIfPresent(RValue* value, int32_t index) {
    if (value->kind == VALUE_UNSET) {
        ReportRuntimeError("ARRAY argument is unset");
        return nullptr;
    }
    if (value->kind != VALUE_ARRAY || !value->pArray) return nullptr;
    RValueArray* array = value->pArray;
    if (index < 0 || index >= array->length) return nullptr;
    Array_NoteWritable(array);
    return &array->items[index];
}

// --- runtime indexing -----------------------------------------------------------------------------------

bool Array_IndexValue(RValue* out, RValue* value, BRObjectBase* self, int32_t index, bool write, bool grow) {
    if (index == ARRAY_INDEX_WHOLE) {
        if (RValue_IsPropertyObject(value)) {
            RValue_ReadAccessor(out, value, self, index);
            return true;
        }
        if (g_ArrayCopyOnWrite && value->kind == VALUE_ARRAY && value->pArray &&
            value->pArray->ownerStamp == 0) {
            value->pArray->ownerStamp = g_CurrentArrayOwner;
        }
        RValue_Assign(out, value);
        return true;
    }

    BRObjectBase* owner = g_CurrentVariableOwner; // null: the global object container
    if (value->kind != VALUE_ARRAY || (write && !value->pArray)) {
        if (!write) {
            if (!RValue_IsPropertyObject(value))
                ReportRuntimeError("trying to index a variable which is not an array");
            RValue_ReadAccessor(out, value, self, index);
            return true;
        }
        MakeArrayValue(value, owner);
    }

    RValueArray* array = value->pArray;
    if (array && array->ownerStamp == 0) array->ownerStamp = g_CurrentArrayOwner;
    if (index >= 0 && array) {
        if (write) {
            // Copy first, then grow: growing first would lengthen the storage every other holder
            // of a shared array sees. Any write through a foreign owner copies, since the element
            // reference handed out below lets the caller change the element in place.
            if (g_ArrayCopyOnWrite && array->ownerStamp != g_CurrentArrayOwner) {
                CopyForCurrentOwner(value, owner);
                array = value->pArray;
            }
            if (IsImmutable(array)) {
                RValue_AssignReal(out, 0);
                return false;
            }
            if (grow && index >= array->length) ExtendTo(array, index, false);
        }
        if (index < array->length) {
            RValue* element = &array->items[index];
            if (!write) {
                RValue_ReadAccessor(out, element, self, index);
                g_PendingElementContainer = nullptr;
                return true;
            }
            Array_NoteWritable(array);
            if (element->kind != VALUE_ARRAY) {
                RValue_Release(element);
                element->pArray = Array_Create();
                element->kind = VALUE_ARRAY;
                GC_WriteBarrier(array->wrapper, element->pArray->wrapper);
            }
            RValue_Release(out);
            out->ptr = element;
            out->flags = g_ElementReferenceStamp;
            out->kind = VALUE_PTR;
            g_PendingElementContainer = array->wrapper;
            return true;
        }
    }

    ArrayIndexFailure_Set(index, array ? array->length : 0);
    RValue_AssignReal(out, 0);
    return false;
}

void Array_SetElement(RValue* target, const RValue* value, BRObjectBase* self, int32_t index) {
    bool isArray = target->kind == VALUE_ARRAY;
    if ((!isArray && index == ARRAY_INDEX_WHOLE) || RValue_IsPropertyObject(target)) {
        RValue_AssignWithAccessor(target, value, self, index);
        return;
    }
    if (isArray && index == ARRAY_INDEX_WHOLE) {
        RValue_Assign(target, value);
        return;
    }

    // Turning target into an array releases what it held: when value is target itself, store the
    // value it held before.
    ScopedRValue held;
    BRObjectBase* container = GCContainerStack_Top();
    if (!isArray || !target->pArray) {
        if (value == target) {
            RValue_CopyInit(&held, value);
            value = &held;
        }
        MakeArrayValue(target, container);
    } else if (CopyOnWriteNeeded(target->pArray)) {
        CopyForCurrentOwner(target, container);
    }

    RValueArray* array = target->pArray;
    if (array->ownerStamp == 0) array->ownerStamp = g_CurrentArrayOwner;
    if (IsImmutable(array)) return;
    StoreElement(array, value, self, index);
}

void Array_SetElementDirect(RValue* target, const RValue* value, BRObjectBase* self, int32_t index) {
    if (target->kind != VALUE_ARRAY || !target->pArray) {
        Array_SetElement(target, value, self, index);
        return;
    }
    RValueArray* array = target->pArray;
    if (IsImmutable(array)) return;
    StoreElement(array, value, self, index);
}
