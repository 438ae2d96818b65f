// RValue: the one dynamic value of the script runtime.
//
// Layout, 16 bytes:
//   payload  64 bits  double | int32 in the low half | int64 | pointer, by kind
//   flags    32 bits  bits 0-2: property flags of an object's variable (enumerable, configurable,
//                     writable); bit 3 on a ptr value: the value owns the pointed native object;
//                     on an element reference: the element-reference stamp. Copied with the value.
//   kind     32 bits  the kind in the low 24 bits, upper 8 bits always written as zero;
//                     all 24 bits set (0xFFFFFF) is "unset", the state of a never-written slot.
//
// Kind checks use 1 << (kind & 31):
//   0x46  reference kinds (string, array, struct/method): copying takes a reference, releasing
//         gives it back;
//   0x844 dropped-object kinds (array, struct/method, accessor): overwriting one with undefined
//         tells the collector the generation of the dropped object.
// Unset masks to bit 31 and is in neither set.
//
// Ownership: a string value holds one count of its RefCountedString. An array value points at an
// RValueArray whose storage belongs to its collected wrapper; while copy-on-write is on, array
// values also hold the array's reference count. Struct, method, instance and accessor values point
// at collected objects and never free them. Every other kind owns nothing.
#pragma once

#include <cstdint>

class BRObjectBase;
class GCArrayThing;
struct RefCountedString;
struct RValueArray;

enum RValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_REF = 15,
    VALUE_UNSET = 0xFFFFFF,
};

constexpr uint32_t KIND_MASK = 0xFFFFFF;
constexpr uint32_t KIND_REFERENCE_MASK = 0x46;
constexpr uint32_t KIND_DROPPED_MASK = 0x844;

constexpr uint32_t VALUE_FLAG_ENUMERABLE = 0x1;
constexpr uint32_t VALUE_FLAG_CONFIGURABLE = 0x2;
constexpr uint32_t VALUE_FLAG_WRITABLE = 0x4;
constexpr uint32_t VALUE_FLAG_OWNS_PTR = 0x8;

inline constexpr uint32_t Kind_Bit(uint32_t kind) {
    return 1u << (kind & 31);
}
inline constexpr bool Kind_IsReference(uint32_t kind) {
    return (Kind_Bit(kind) & KIND_REFERENCE_MASK) != 0;
}
inline constexpr bool Kind_IsDropped(uint32_t kind) {
    return (Kind_Bit(kind) & KIND_DROPPED_MASK) != 0;
}

struct RValue {
    union {
        double val;
        int32_t v32;
        int64_t v64;
        void* ptr;
        RefCountedString* pString;
        RValueArray* pArray;
        BRObjectBase* pObj;
    };
    uint32_t flags;
    uint32_t kind;
};
static_assert(sizeof(RValue) == 16, "RValue is 16 bytes");

// A native object that a ptr value may own (flag bit 3): destroyed through its virtual destructor.
class NativeObject {
public:
    virtual ~NativeObject() = default;
};

// --- ref values --------------------------------------------------------------------------------
// Kind 15: ref type in the high 32 bits, index in the low 32 bits.
inline int32_t RValue_RefType(const RValue& v) {
    return static_cast<int32_t>(v.v64 >> 32);
}
inline int32_t RValue_RefIndex(const RValue& v) {
    return static_cast<int32_t>(v.v64 & 0xFFFFFFFF);
}
inline int64_t MakeRefPayload(int32_t refType, int32_t index) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(refType)) << 32) |
                                static_cast<uint32_t>(index));
}

// --- bit copies --------------------------------------------------------------------------------------
// The 16 bytes of a value copied field by field. Values are mostly written field by field, and a
// single 16-byte load of bytes just written by smaller stores stalls the processor (the stores
// cannot be forwarded to it); loads of the fields' own sizes are forwarded.
inline void RValue_CopyBits(RValue* dest, const RValue* src) {
    const uint64_t payload = src->v64;
    const uint32_t flags = src->flags;
    const uint32_t kind = src->kind;
    dest->v64 = payload;
    dest->flags = flags;
    dest->kind = kind;
}

// --- initialisers: the value holds nothing to release --------------------------------------------
inline void RValue_InitUnset(RValue* v) {
    v->v64 = 0;
    v->kind = VALUE_UNSET;
}
inline void RValue_InitUndefined(RValue* v) {
    v->v64 = 0;
    v->kind = VALUE_UNDEFINED;
}
inline void RValue_InitReal(RValue* v, double d) {
    v->val = d;
    v->kind = VALUE_REAL;
}
inline void RValue_InitIntAsReal(RValue* v, int32_t i) {
    v->val = i;
    v->kind = VALUE_REAL;
}
inline void RValue_InitBool(RValue* v, uint8_t b) {
    v->val = static_cast<double>(b);
    v->kind = VALUE_BOOL;
}
inline void RValue_InitInt32(RValue* v, int32_t i) {
    v->v64 = 0;
    v->v32 = i;
    v->kind = VALUE_INT32;
}
inline void RValue_InitInt64(RValue* v, int64_t i) {
    v->v64 = i;
    v->kind = VALUE_INT64;
}
inline void RValue_InitPtr(RValue* v, void* p) {
    v->ptr = p;
    v->kind = VALUE_PTR;
}
inline void RValue_InitObject(RValue* v, BRObjectBase* o) {
    v->pObj = o;
    v->kind = VALUE_OBJECT;
}
inline void RValue_InitRefValue(RValue* v, int32_t refType, int32_t index) {
    v->v64 = MakeRefPayload(refType, index);
    v->kind = VALUE_REF;
}
// Asset-tagged id: top 8 bits an asset type (14 instance, 15 particle system instance), low 24 the index.
void RValue_InitRef(RValue* v, int32_t assetTaggedId);

// --- copies and releases ---------------------------------------------------------------------------
void RValue_CopyRefSlow(RValue* dest, const RValue* src); // arrays and objects
void RValue_FreePayloadSlow(RValue* v);                   // arrays and owned ptrs
void RefString_Release(RefCountedString* record);
void RefString_AddRef(RefCountedString* record);
void GC_NoteDroppedRef(BRObjectBase* object);
BRObjectBase* RValueArray_Wrapper(const RValueArray* array);

// Copies the payload of a reference kind and takes the reference. Other kinds copy nothing here.
inline void RValue_CopyRef(RValue* dest, const RValue* src) {
    if (src->kind == VALUE_STRING) {
        dest->pString = src->pString;
        if (src->pString) RefString_AddRef(src->pString);
    } else {
        RValue_CopyRefSlow(dest, src);
    }
}

inline void RValue_CopyInit(RValue* dest, const RValue* src) {
    dest->flags = src->flags;
    dest->kind = src->kind;
    if (Kind_IsReference(src->kind))
        RValue_CopyRef(dest, src);
    else
        dest->v64 = src->v64;
}
inline RValue* RValue_CopyConstruct(RValue* dest, const RValue* src) {
    RValue_CopyInit(dest, src);
    return dest;
}

inline void RValue_FreePayload(RValue* v) {
    if (v->kind == VALUE_STRING) {
        if (v->pString) RefString_Release(v->pString);
        v->pString = nullptr;
    } else {
        RValue_FreePayloadSlow(v);
    }
}

inline void RValue_Release(RValue* v) {
    if (Kind_IsReference(v->kind)) RValue_FreePayload(v);
}
inline void RValue_ReleaseNoexcept(RValue* v) noexcept {
    RValue_Release(v);
}

// dest's old payload is already released but its kind is still readable.
inline void RValue_CopyInto(RValue* dest, const RValue* src) {
    uint32_t oldKind = dest->kind;
    dest->kind = src->kind;
    dest->flags = src->flags;
    if (Kind_IsReference(src->kind)) {
        RValue_CopyRef(dest, src);
        return;
    }
    if (src->kind == VALUE_UNDEFINED && Kind_IsDropped(oldKind) && dest->ptr != nullptr) {
        GC_NoteDroppedRef(oldKind == VALUE_ARRAY ? RValueArray_Wrapper(dest->pArray) : dest->pObj);
    }
    dest->v64 = src->v64;
}

inline void RValue_Assign(RValue* dest, const RValue* src) {
    if (dest == src) return;
    RValue snapshot;
    RValue_CopyBits(&snapshot, src);
    RValue_Release(dest);
    RValue_CopyInto(dest, &snapshot);
}
inline void RValue_CopyOver(RValue* dest, const RValue* src) {
    if (dest == src) return;
    RValue_Release(dest);
    RValue_CopyInto(dest, src);
}

// --- setters: release the old payload first, then write kind and payload -------------------------
inline void RValue_AssignReal(RValue* v, double d) {
    RValue_Release(v);
    RValue_InitReal(v, d);
}
inline void RValue_AssignIntAsReal(RValue* v, int32_t i) {
    RValue_Release(v);
    RValue_InitIntAsReal(v, i);
}
inline void RValue_AssignFloat(RValue* v, float f) {
    RValue_Release(v);
    RValue_InitReal(v, f);
}
inline void RValue_AssignBool(RValue* v, uint8_t b) {
    RValue_Release(v);
    RValue_InitBool(v, b ? 1 : 0);
}
inline void RValue_AssignInt64(RValue* v, int64_t i) {
    RValue_Release(v);
    RValue_InitInt64(v, i);
}
inline void RValue_AssignUndefined(RValue* v) {
    RValue_Release(v);
    RValue_InitUndefined(v);
}
void RValue_AssignObject(RValue* v, BRObjectBase* object);
// A new string record owning a copy of text (count 1); flags cleared. Null text: null text, length 0.
void RValue_SetString(RValue* v, const char* text);
void RValue_SetStringLength(RValue* v, const char* text, uint32_t length);
// A string value sharing the given record: the value takes one count on it, so the record's holder
// keeps its own count and each side releases independently. A null record gives a null payload;
// flags cleared.
void RValue_SetStringRecord(RValue* v, const RefCountedString* record);

// --- readers -----------------------------------------------------------------------------------------
const char* RValue_GetCString(const RValue* v);

// RAII holder for a value on the C++ stack: starts undefined, releases on scope exit.
struct ScopedRValue : RValue {
    ScopedRValue() {
        RValue_InitUndefined(this);
        flags = 0;
    }
    ~ScopedRValue() { RValue_ReleaseNoexcept(this); }
    ScopedRValue(const ScopedRValue&) = delete;
    ScopedRValue& operator=(const ScopedRValue&) = delete;
};

// Releases the values it points at when the scope ends, however it ends (in the order given): for
// values a scope holds in place, such as items taken off the value stack.
template <int N>
class ReleaseAtExit {
public:
    template <typename... Values>
    explicit ReleaseAtExit(Values*... values) : values_{values...} {}
    ~ReleaseAtExit() {
        for (RValue* v : values_) RValue_ReleaseNoexcept(v);
    }
    ReleaseAtExit(const ReleaseAtExit&) = delete;
    ReleaseAtExit& operator=(const ReleaseAtExit&) = delete;

private:
    RValue* values_[N];
};
template <typename... Values>
ReleaseAtExit(Values*...) -> ReleaseAtExit<static_cast<int>(sizeof...(Values))>;
