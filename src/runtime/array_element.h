// Compiled code's element access in place: shortcuts of Array_IndexValue (read) and
// Array_SetElement (write) for the cases where those come down to a plain copy out of an element
// or a plain assignment into one. Each answers null or false everywhere else (not an array, an
// index outside, copy-on-write, an immutable array, a property object, growth past the storage,
// an array or struct being stored, which needs the write barrier), and the caller takes the full
// operation.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/array.h"
#include "runtime/object_base.h"

inline bool Array_IsPropertyElement(const RValue* element) {
    return element->kind == VALUE_OBJECT && element->pObj &&
           element->pObj->m_objectKind == OBJECT_KIND_PROPERTY;
}

// The element a read would copy out as it stands. The read's side effects are applied: an array
// without an owner stamp gets the current one, no element is pending for writing, and no index
// failure is left recorded.
[[gnu::always_inline]] inline const RValue* Array_ReadableElement(const RValue* value, int32_t index) {
    if (value->kind != VALUE_ARRAY || !value->pArray) return nullptr;
    RValueArray* array = value->pArray;
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(array->length)) return nullptr;
    const RValue* element = &array->items[index];
    if (Array_IsPropertyElement(element)) return nullptr;
    if (array->ownerStamp == 0) array->ownerStamp = g_CurrentArrayOwner;
    g_PendingElementContainer = nullptr;
    if (g_ArrayIndexFailure.failed) ArrayIndexFailure_Clear();
    return element;
}

// Array_TryStoreInPlace with the stored value's bits read beforehand into `bits` (what is stored).
// The value itself is never looked at again, so a caller that reads the bits before anything else
// lets compiled code keep a value it stores out of memory.
[[gnu::always_inline]] inline bool Array_TryStoreBitsInPlace(RValue* target, const RValue& bits,
                                                             int32_t index) {
    if (target->kind != VALUE_ARRAY || !target->pArray || index < 0) [[unlikely]]
        return false;
    if (bits.kind == VALUE_ARRAY || bits.kind == VALUE_OBJECT) [[unlikely]]
        return false;
    RValueArray* array = target->pArray;
    // The commonest growth first, with the fewest checks: an append (a[n] = v with n the length)
    // into an array whose capacity is its length, within the reservation, by the array's own owner
    // (no copy-on-write; a zero stamp equal to the current owner stays as it is) and with no flag
    // set (immutable or grow-by-half take the general path). The new slot is past the old capacity:
    // it holds nothing to release. Length and capacity are read and written as one 64-bit word: a
    // loop of appends reads back what the previous append stored, and a narrower read of a wider
    // store (or a wider read of two narrower ones) waits for the store to retire.
    static_assert(offsetof(RValueArray, capacity) == offsetof(RValueArray, length) + 4);
    char* const lengthWord = reinterpret_cast<char*>(array) + offsetof(RValueArray, length);
    uint64_t lengthAndCapacity;
    memcpy(&lengthAndCapacity, lengthWord, sizeof lengthAndCapacity);
    const uint64_t appendAt = static_cast<uint32_t>(index) * uint64_t{0x100000001};
    if (lengthAndCapacity == appendAt && index < array->reserved &&
        (array->flags & (ARRAY_FLAG_IMMUTABLE | ARRAY_FLAG_GROW_BY_HALF)) == 0 &&
        array->ownerStamp == g_CurrentArrayOwner) [[likely]] {
        const uint64_t appended = appendAt + uint64_t{0x100000001};
        memcpy(lengthWord, &appended, sizeof appended);
        Array_NoteStored(array, bits.kind);
        RValue_CopyInit(&array->items[index], &bits);
        return true;
    }
    if (g_ArrayCopyOnWrite && array->ownerStamp != g_CurrentArrayOwner && array->refCount != 1) return false;
    if (array->flags & ARRAY_FLAG_IMMUTABLE) return false;
    // The length from the word already read (its low half): a write inside the array reads the
    // record no more than it did before the append shortcut.
    static_assert(std::endian::native == std::endian::little);
    if (index >= static_cast<int32_t>(static_cast<uint32_t>(lengthAndCapacity))) {
        if (index >= array->reserved) return false;
        const int32_t length = index + 1;
        if (array->capacity < length) {
            int64_t capacity = length;
            if (array->flags & ARRAY_FLAG_GROW_BY_HALF) {
                capacity = int64_t{array->capacity} * 3 / 2;
                if (capacity < length) capacity = length;
            }
            if (capacity > array->reserved) return false;
            // An append takes in the one slot written below: nothing to zero.
            if (capacity == length && index == array->capacity)
                array->capacity = length;
            else
                Array_GrowCapacity(array, static_cast<int32_t>(capacity));
        }
        array->length = length;
        if (array->ownerStamp == 0) array->ownerStamp = g_CurrentArrayOwner;
        Array_NoteStored(array, bits.kind);
        // The slot past the old length holds the number 0: nothing to release, no accessor.
        RValue_CopyInit(&array->items[index], &bits);
        return true;
    }
    RValue* element = &array->items[index];
    if (Array_IsPropertyElement(element)) return false;
    if (array->ownerStamp == 0) array->ownerStamp = g_CurrentArrayOwner;
    Array_NoteStored(array, bits.kind);
    if (!Kind_IsReference(bits.kind) &&
        (Kind_Bit(element->kind) & (KIND_REFERENCE_MASK | KIND_DROPPED_MASK)) == 0)
        RValue_CopyBits(element, &bits); // nothing to release, take or note: the assignment is a copy
    else if (element->v64 != bits.v64 || element->flags != bits.flags || element->kind != bits.kind) {
        // Bits equal to the element's (the element stored over itself, or another holder of the
        // same string with the same flags) leave it as it is, which is what the assignment would.
        RValue stored;
        RValue_CopyBits(&stored, &bits);
        RValue_Assign(element, &stored);
    }
    return true;
}

// Array_SetElement(target, value, self, index) made in place: true when done.
[[gnu::always_inline]] inline bool Array_TryStoreInPlace(RValue* target, const RValue* value, int32_t index) {
    RValue bits;
    RValue_CopyBits(&bits, value);
    return Array_TryStoreBitsInPlace(target, bits, index);
}
