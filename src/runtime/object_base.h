// Collected objects: the base class of everything script code can hold a reference to and the
// generational collector frees: plain structs, instances, method objects, weak references, array
// wrappers, object containers, accessor and property objects, built-in prototypes, and the
// collector proxies and script-visible classes of other subsystems.
//
// An object is born with a slot in the object table, in the allocation generation, extensible and
// without a variable map (the map is made by the first lookup that creates a variable). It lives
// until the collector finds it unreachable (instances: until the room or game frees them).
#pragma once

#include <cstdint>

#include "runtime/value.h"

class VariableMap;
class CWeakRef;

// Object kinds; the reuse lists are indexed by kind, 0 to 29.
enum ObjectKind : int32_t {
    OBJECT_KIND_STRUCT = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_SCRIPTREF = 3,  // method or function
    OBJECT_KIND_PROPERTY = 4,   // class "Property": target, getter, setter
    OBJECT_KIND_ARRAY = 5,      // GCArrayThing
    OBJECT_KIND_WEAKREF = 6,
    OBJECT_KIND_CONTAINER = 7,  // GCObjectContainer and the collector proxies
    OBJECT_KIND_SEQUENCE = 8,
    OBJECT_KIND_SEQUENCE_INSTANCE = 9,
    OBJECT_KIND_SEQUENCE_TRACK = 10,
    OBJECT_KIND_ANIMCURVE = 11,
    OBJECT_KIND_ANIMCURVE_CHANNEL = 12,
    OBJECT_KIND_CURVE_POINT = 13,
    OBJECT_KIND_KEYFRAME_STORE = 14,
    OBJECT_KIND_SEQUENCE_KEYFRAME = 15,
    OBJECT_KIND_TRACK_KEY = 16,
    OBJECT_KIND_TRACK_EVAL_NODE = 18,
    OBJECT_KIND_NINESLICE = 20,
    OBJECT_KIND_FILTER_HOST = 21,
    OBJECT_KIND_EFFECT_INSTANCE = 22,
    OBJECT_KIND_SKELETON_SKIN = 23,
    OBJECT_KIND_AUDIO_BUS = 26,
    OBJECT_KIND_AUDIO_EFFECT = 27,
    OBJECT_KIND_ZIP = 28,
    OBJECT_KIND_PROTOTYPE = 29,  // built-in prototypes and class objects
};
constexpr int OBJECT_KIND_COUNT = 30;

// Object flags.
constexpr int32_t OBJFLAG_EXTENSIBLE = 0x1;       // variables can be added through the Add operations
constexpr int32_t OBJFLAG_UNMARKED = 0x2;         // cleared when the object is marked
constexpr int32_t OBJFLAG_CONSTRUCTOR = 0x4;      // method objects whose script is a constructor
constexpr int32_t OBJFLAG_CLASS_NAME_SET = 0x8;   // the class name has been set once
constexpr int32_t OBJFLAG_ON_MARK_STACK = 0x10;   // queued on the mark stack
constexpr int32_t OBJFLAG_REMEMBERED_OWN = 0x20;  // in its own generation's remembered set
constexpr int32_t OBJFLAG_REMEMBERED_MID = 0x40;  // in a remembered set between its own and a younger object's

using GetOwnPropertyHook = void (*)(BRObjectBase* object, RValue* out, const char* name);
using DeletePropertyHook = void (*)(BRObjectBase* object, const char* name);
using DefineOwnPropertyHook = void (*)(BRObjectBase* object, const char* name, RValue* value, int32_t flags);

// The abstract root: a virtual destructor and the two variable accessors.
class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
    virtual RValue* GetVarRef(int32_t id) = 0;
    virtual RValue* GetOwnVarRef(int32_t id) = 0;
};

class BRObjectBase : public CInstanceBase {
public:
    BRObjectBase(uint32_t slotCount, uint32_t defaultVariableKind);
    ~BRObjectBase() override;

    // Virtual operations, in slot order after the destructor.
    RValue* GetVarRef(int32_t id) override;
    RValue* GetOwnVarRef(int32_t id) override;
    virtual bool Mark(uint32_t* markBitmap, uint32_t bitmapBits);
    virtual bool MarkThisOnly(uint32_t* markBitmap, uint32_t bitmapBits);
    virtual bool MarkChildren();
    virtual void Free(bool reuse);
    virtual void ThreadFree(bool reuse, struct GCFreePool* pool);
    virtual void DetachWeakRefs();
    virtual BRObjectBase* GetDisposeMethod();

    // The record, in order.
    VariableMap* m_variables = nullptr;  // null until the first lookup that creates a variable
    BRObjectBase* m_next = nullptr;      // reuse list of its kind
    BRObjectBase* m_previous = nullptr;
    BRObjectBase* m_prototype = nullptr;  // next object of the prototype chain
    const char* m_className = nullptr;    // not owned: "Object", "[[Instance]]", "WeakRef", "Property" ...
    GetOwnPropertyHook m_getOwnProperty = nullptr;
    DeletePropertyHook m_deleteProperty = nullptr;
    DefineOwnPropertyHook m_defineOwnProperty = nullptr;
    CWeakRef** m_weakRefs = nullptr;  // owned array of the weak references that point here
    uint32_t m_weakRefCount = 0;
    uint32_t m_slotCount = 0;  // variable count asked at allocation; the length of array-like objects
    int32_t m_flags = OBJFLAG_EXTENSIBLE;
    uint32_t m_largestSlotCount = 0;
    uint32_t m_reserved0 = 0;
    uint32_t m_markStamp = 0;      // collector cycle in which the object was last marked
    int32_t m_generation = 0;      // 0 youngest
    uint32_t m_creationCycle = 0;  // collector cycle counter at creation
    int32_t m_slot = -1;           // index in the object slot table, -1 when it has none
    int32_t m_objectKind = OBJECT_KIND_STRUCT;
    uint32_t m_defaultVariableKind = VALUE_UNSET;  // kind of a variable cell created by lookup
    uint32_t m_reserved1 = 0;
};

// Calls the object's `toString` (read through the prototype chain) with no arguments when it is a
// method; true with the call's result in `result` (which the caller releases), false when the
// object has no callable `toString`.
bool Object_CallToString(BRObjectBase* object, RValue* result);

// The collected owner of an array record and its storage.
class GCArrayThing : public BRObjectBase {
public:
    explicit GCArrayThing(RValueArray* array);
    ~GCArrayThing() override;
    RValueArray* Array() const { return m_array; }

    RValueArray* m_array;
};
