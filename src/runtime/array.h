// Script arrays: RValueArray records held by array values (kind 2).
//
// The record's storage belongs to its collected wrapper (GCArrayThing), so an array lives until the
// collector finds the wrapper unreachable; values never free arrays. While copy-on-write is on
// (game option flag bit 29, on by default) arrays also carry a reference count and an owner stamp:
// a write through a value whose current owner stamp differs from the array's first makes a private
// copy, so the other holders keep the unchanged elements.
//
// Capacity and storage: `capacity` follows the growth rules exactly (an indexed write past the end
// makes it the new length, or capacity x 3/2 with the grow-by-half flag); the storage behind it,
// `reserved` elements, grows geometrically, so a run of writes past the end (a[i] = v for i = 0, 1,
// 2 ...) moves and copies the elements a bounded number of times instead of at every write. The
// reservation is the runtime's own: nothing a script reads depends on it.
//
// Invariants: 0 <= length <= capacity <= reserved; items holds reserved elements (null when
// reserved is 0); the slots from length to capacity are zero bytes (the number 0), so growth within
// the capacity only moves the length: code that shortens an array releases and zeroes the slots it
// drops. The slots past the capacity are not initialised (nothing reads them): a capacity that
// grows zeroes the slots it takes in (Array_GrowCapacity). An element pointer (and an element
// reference) is valid only until the array's storage moves: any growth may move it.
#pragma once

#include <cstdint>

#include "runtime/value.h"

struct RValueArray {
    GCArrayThing* wrapper; // the collected object that owns this record
    RValue* items;         // reserved x RValue, or null; slots added by growth are zero (the number 0)
    int64_t ownerStamp;    // copy-on-write owner; 0 = none yet
    int32_t refCount;      // values holding the array, counted only while copy-on-write is on
    uint32_t flags;        // ARRAY_FLAG_*
    int32_t length;
    int32_t capacity;
    int32_t reserved; // elements the storage holds (a field added behind the record's own)
};

constexpr uint32_t ARRAY_FLAG_IMMUTABLE = 0x1;
constexpr uint32_t ARRAY_FLAG_GROW_BY_HALF = 0x2; // set by the appending built-ins: keeps appends linear
// Set while no element holds a string, array, struct or accessor: the collector then neither marks
// through the elements nor releases them one by one when the array dies, so the storage is never
// read again. Arrays made by a literal (and by a write to an element of a value that is no array)
// start with it; every store of such a value clears it, and so does every element pointer handed
// out for writing (Array_NoteWritable), since whatever is written through it is not seen here.
constexpr uint32_t ARRAY_FLAG_NOTHING_HELD = 0x4;

// Whether an element of this kind holds something the collector follows or releases.
inline constexpr bool Kind_IsHeldByArray(uint32_t kind) {
    return (Kind_Bit(kind) & (KIND_REFERENCE_MASK | KIND_DROPPED_MASK)) != 0;
}
// The array may now hold a value of `kind`.
inline void Array_NoteStored(RValueArray* array, uint32_t kind) {
    if (Kind_IsHeldByArray(kind)) array->flags &= ~ARRAY_FLAG_NOTHING_HELD;
}
// An element of the array is handed out to be written by whoever holds the pointer.
inline void Array_NoteWritable(RValueArray* array) {
    array->flags &= ~ARRAY_FLAG_NOTHING_HELD;
}

constexpr int32_t ARRAY_INDEX_WHOLE = INT32_MIN; // the index that names the whole value
constexpr int32_t ARRAY_COPY_WHOLE = INT32_MAX;  // Array_CopyForOwner count: the source's length

// --- runtime state (main thread) ------------------------------------------------------------------
extern bool g_ArrayCopyOnWrite;
// Set by the bytecode machine and the in-place array built-ins to the array's own stamp for the
// duration of their work; compiled code never changes it.
extern int64_t g_CurrentArrayOwner;
// Written into the flags of every element reference; consumers that check it advance it by 16.
extern uint32_t g_ElementReferenceStamp;
// The wrapper of the array whose element reference was last handed out for writing (null after a read).
extern BRObjectBase* g_PendingElementContainer;
// The object whose variable is being accessed (set by the variable accessors); the container of the
// write barrier when Array_IndexValue makes or copies an array. Null: the global object container.
extern BRObjectBase* g_CurrentVariableOwner;

// The last index that fell outside an array. index2 and length2 are a second dimension's slots,
// always 0 and -1 here.
struct ArrayIndexFailure {
    bool failed;
    int32_t index;
    int32_t index2;
    int32_t length;
    int32_t length2;
};
extern ArrayIndexFailure g_ArrayIndexFailure;

void ArrayIndexFailure_Set(int32_t index, int32_t length);
inline void ArrayIndexFailure_Clear() {
    g_ArrayIndexFailure = {false, 0, 0, 0, -1};
}
// Raises "Variable Index [%d] out of range [%d]" with the recorded index and length and clears the
// record; nothing when no failure is recorded.
void ArrayIndexFailure_Report();

// --- creation and copies ---------------------------------------------------------------------------
// A new empty array with its wrapper; reference count 1 and owner stamp 0 while copy-on-write is on.
// The caller stores it in a value, which owns that count.
RValueArray* Array_Create();
// A new array of `count` elements copied from source[start ...] (references taken), owner stamp =
// owner, count 1; the source's count - 1 (the caller replaces a reference to the source by the
// copy). Null for a null source. The range is clamped to the source's elements.
RValueArray* Array_CopyForOwner(RValueArray* source, int64_t owner, int32_t start, int32_t count);
// Sets length, capacity and storage to exactly `count` elements: new slots zero, dropped elements
// released.
void Array_SetLength(RValueArray* array, int32_t count);
// Capacity becomes `capacity` (at most reserved), the slots it takes in zeroed.
inline void Array_GrowCapacity(RValueArray* array, int32_t capacity) {
    if (capacity > array->capacity) {
        RValue* first = array->items + array->capacity;
        for (RValue* slot = first; slot != array->items + capacity; ++slot) {
            slot->v64 = 0;
            slot->flags = 0;
            slot->kind = VALUE_REAL;
        }
    }
    array->capacity = capacity;
}

// --- compiled code ----------------------------------------------------------------------------------
// The element to assign, after making value an array, copy-on-write and growth (by half with the
// array's grow flag, else exactly). Null for a negative index (the write is dropped) and when the
// write is refused. "Unable to write to immutable array" for an immutable array.
RValue* Array_ElementForWrite(RValue* value, int32_t index);
// Array_ElementForWrite, then pushes the array's wrapper on the GCContainerStack; the caller writes
// the element and pops.
RValue* RValue_ArrayElementForWrite(RValue* value, int32_t index);
// The element for reading. Outside 0 <= index < length: "index out of bounds request %d maximum size
// is %d", null. Not an array: "trying to index variable that is not an array", the value itself.
RValue* RValue_ArrayElement(RValue* value, int32_t index);
// The element, or null for a non-array, a null record or an index outside the array. An unset value
// raises "ARRAY argument is unset".
RValue* Array_ElementIfPresent(RValue* value, int32_t index);

// --- runtime indexing --------------------------------------------------------------------------------
// Reads element `index` of value into out (accessor properties through their getter), or with
// `write` makes out an element reference (kind ptr, flags g_ElementReferenceStamp) to it, making the
// element an array when it is not one; `grow` lets a write extend the array to index + 1 exactly.
// ARRAY_INDEX_WHOLE reads the whole value. False, out = 0 and the index failure recorded when the
// index is outside the array.
bool Array_IndexValue(RValue* out, RValue* value, BRObjectBase* self, int32_t index, bool write, bool grow);
// Stores value into element `index` of the array target holds (making target an array, with
// copy-on-write and growth); ARRAY_INDEX_WHOLE assigns the whole value. An element or target that
// holds an accessor property object is written through its setter. A negative index records the
// failure and stores nothing. `value` may be an element of the same array.
void Array_SetElement(RValue* target, const RValue* value, BRObjectBase* self, int32_t index);
// The same store for a target known to hold an array record, without copy-on-write (the array
// built-ins): immutable check, growth, failure record for a negative index, element store.
void Array_SetElementDirect(RValue* target, const RValue* value, BRObjectBase* self, int32_t index);
