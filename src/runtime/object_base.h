// Collected objects: the base class of everything script code can hold a reference to and the
// generational collector frees: plain structs, instances, method objects, weak references, array
// wrappers, object containers, accessor and property objects, built-in prototypes, and the
// collector proxies and script-visible classes of other subsystems.
//
// An object is born with a slot in the object table (runtime/object_table.h), in the allocation
// generation, extensible and without a variable map (the map is made by the first lookup that
// creates a variable). It lives until the collector finds it unreachable (instances: until the room
// or game frees them). Plain records (kinds 0, 2 and 4) are then recycled through the reuse list
// of their kind with their emptied 8-entry map; every other kind is deleted.
//
// Every store of a reference to another collected object runs the write barrier (collector.h):
// either directly (GC_WriteBarrier) or through the value copies with the object pushed on the
// container stack.
#pragma once

#include <cstdint>

#include "runtime/function_types.h"
#include "runtime/value.h"
#include "runtime/variable_map.h"

class CWeakRef;
struct GCFreePool;
class GCPointerSet;

// Object kinds; the reuse lists are indexed by kind, 0 to 29.
enum ObjectKind : int32_t {
    OBJECT_KIND_STRUCT = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_SCRIPTREF = 3, // method or function
    OBJECT_KIND_PROPERTY = 4,  // class "Property": target, getter, setter
    OBJECT_KIND_ARRAY = 5,     // GCArrayThing
    OBJECT_KIND_WEAKREF = 6,
    OBJECT_KIND_CONTAINER = 7, // GCObjectContainer and the collector proxies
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
    OBJECT_KIND_PROTOTYPE = 29, // built-in prototypes and class objects
};
constexpr int OBJECT_KIND_COUNT = 30;
// Plain records that are recycled instead of deleted.
inline constexpr bool ObjectKind_IsReusable(int32_t kind) {
    return kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_PROPERTY;
}

// The slot count objects take when their creator names none.
constexpr uint32_t OBJECT_DEFAULT_SLOT_COUNT = 16;

// Object flags.
constexpr int32_t OBJFLAG_EXTENSIBLE = 0x1;  // variables can be added through the Add operations
constexpr int32_t OBJFLAG_UNMARKED = 0x2;    // cleared when the object is marked
constexpr int32_t OBJFLAG_DISPOSED = 0x2;    // the collector's reading of 0x2: dispose method already called
constexpr int32_t OBJFLAG_CONSTRUCTOR = 0x4; // method objects whose script is a constructor
constexpr int32_t OBJFLAG_CLASS_NAME_SET = 0x8;  // the class name has been set once
constexpr int32_t OBJFLAG_ON_MARK_STACK = 0x10;  // queued on the mark stack
constexpr int32_t OBJFLAG_REMEMBERED_OWN = 0x20; // in its own generation's remembered set
constexpr int32_t OBJFLAG_REMEMBERED_MID = 0x40; // in a remembered set between its own and a younger object's
// No variable holds an array, struct, method or accessor: marking passes the variables over. Only a
// struct literal of other values sets it, on the struct it has just filled; nothing sets it later.
// Every way to the object's cells that may store into them clears it first
// (BRObjectBase_OpenVariables), and so do most that only read. Compiled code's accesses in place
// (runtime/variable_access.h, txl/vars.h) read, update numbers, or store through
// Variable_StoreInCell, which clears it for such a value.
constexpr int32_t OBJFLAG_NO_HELD_REFS = 0x80;

// Property hooks (runtime/js_object.h has the defaults). A hook is taken from the object or, when
// it has none, from the nearest prototype that has one; it always receives the object that the
// lookup started from.
// get: fills `out` with the own property, else leaves it unset.
using GetOwnPropertyHook = void (*)(BRObjectBase* object, RValue* out, const char* name);
// delete: `out` becomes a bool value, whether the property is gone.
using DeletePropertyHook = void (*)(BRObjectBase* object, RValue* out, const char* name, bool strict);
// define: the value's flags word carries the property flags; 1 done, else 0 (2 with throwFlag).
using DefineOwnPropertyHook = int32_t (*)(BRObjectBase* object, const char* name, RValue* value,
                                          bool throwFlag);

// The abstract root: a virtual destructor and the two variable accessors.
class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
    virtual RValue* GetVarRef(int32_t id) = 0;
    virtual RValue* GetOwnVarRef(int32_t id) = 0;
};

// One row of a built-in struct class: a variable that reads and writes through native functions.
struct BuiltinStructProperty {
    const char* name;
    CompiledScriptFunction getter;
    CompiledScriptFunction setter;
};

class BRObjectBase : public CInstanceBase {
public:
    // A bare record without a slot. Collected classes enter the object table through
    // BRObjectBase_Register (their constructors) or come from BRObjectBase_Alloc.
    BRObjectBase(uint32_t slotCount, uint32_t defaultVariableKind);
    // The same with the creation cycle given: for records made off the main thread, which must not
    // read the collector's state (entering the table sets the cycle anyway).
    BRObjectBase(uint32_t slotCount, uint32_t defaultVariableKind, uint32_t creationCycle);
    ~BRObjectBase() override;

    // Virtual operations, in slot order after the destructor.
    // Own map, then the prototype chain, else a new own cell. A cell holding a property object
    // reads through its getter into a scratch value: use BRObjectBase_GetVarRefForWrite to write.
    RValue* GetVarRef(int32_t id) override;
    RValue* GetOwnVarRef(int32_t id) override; // own map only, created when absent
    virtual bool Mark(uint32_t* markBitmap, uint32_t bitmapBits);
    virtual bool MarkThisOnly(uint32_t* markBitmap, uint32_t bitmapBits);
    virtual bool MarkChildren();
    virtual void Free(bool reuse);
    virtual void ThreadFree(bool reuse, GCFreePool* pool);
    virtual void DetachWeakRefs();
    virtual BRObjectBase* GetDisposeMethod();

    // Own cell or null; never creates the map. The cell may be stored into: OBJFLAG_NO_HELD_REFS
    // is cleared.
    RValue* FindVar(int32_t id) const;

    // The write of one variable (runtime/variable_access.cpp): the managed-object rules, an
    // instance's built-in setters, else the cell BRObjectBase_GetVarRefForWrite gives, stored through
    // Array_SetElement with this object on the container stack. False when the write was refused
    // or failed (the reason reported and in Variable_LastAccessStatus).
    bool SetVariable(int32_t id, int32_t arrayIndex, const RValue* value);

    // Variable shortcuts: each returns the own cell (created when absent), or null when the object
    // is not extensible; the old payload is released first and the property flags go into the
    // value's flags word.
    RValue* AddValue(int32_t id, const RValue* value, uint32_t flags);
    RValue* AddInt(int32_t id, int32_t value, uint32_t flags);
    RValue* AddReal(int32_t id, double value, uint32_t flags);
    RValue* AddObject(int32_t id, BRObjectBase* object, uint32_t flags);
    RValue* AddString(int32_t id, const char* text, uint32_t flags);
    RValue* AddInt64(int32_t id, int64_t value, uint32_t flags);
    RValue* AddBool(int32_t id, bool value, uint32_t flags);
    RValue* AddRef(int32_t id, int64_t ref, uint32_t flags);
    RValue* AddPtr(int32_t id, void* pointer, uint32_t flags);
    // By-name twins: the name becomes a variable id first (created when new).
    RValue* AddValueByName(const char* name, const RValue* value, uint32_t flags);
    RValue* AddIntByName(const char* name, int32_t value, uint32_t flags);
    RValue* AddRealByName(const char* name, double value, uint32_t flags);
    RValue* AddObjectByName(const char* name, BRObjectBase* object, uint32_t flags);
    RValue* AddStringByName(const char* name, const char* text, uint32_t flags);
    RValue* AddInt64ByName(const char* name, int64_t value, uint32_t flags);
    RValue* AddBoolByName(const char* name, bool value, uint32_t flags);
    RValue* AddRefByName(const char* name, int64_t ref, uint32_t flags);
    RValue* AddPtrByName(const char* name, void* pointer, uint32_t flags);

    // Appends to the weak-reference array (storage exactly count + 1) with the write barrier.
    void AddWeakRef(CWeakRef* weakRef);

    // object -> first -> second (no write barrier: both prototypes are static structs, which the
    // global object container keeps).
    static void SetPrototypeChain(BRObjectBase* object, BRObjectBase* first, BRObjectBase* second);

    // Makes this a built-in struct of the class: extensible, the three hooks, the class name, and
    // the shared prototype (made on first use with one property object per table row).
    void InitBuiltinStruct(BRObjectBase** sharedPrototype, const char* className,
                           const char* prototypeClassName, const BuiltinStructProperty* table, int32_t count);

    // The record, in order.
    VariableMap* m_variables = nullptr; // null until the first lookup that creates a variable
    BRObjectBase* m_next = nullptr;     // reuse list of its kind
    BRObjectBase* m_previous = nullptr;
    BRObjectBase* m_prototype = nullptr; // next object of the prototype chain
    const char* m_className = nullptr;   // not owned: "Object", "[[Instance]]", "WeakRef", "Property" ...
    GetOwnPropertyHook m_getOwnProperty = nullptr;
    DeletePropertyHook m_deleteProperty = nullptr;
    DefineOwnPropertyHook m_defineOwnProperty = nullptr;
    CWeakRef** m_weakRefs = nullptr; // owned array of the weak references that point here
    uint32_t m_weakRefCount = 0;
    uint32_t m_slotCount = 0; // variable count asked at allocation; the length of array-like objects
    int32_t m_flags = OBJFLAG_EXTENSIBLE;
    uint32_t m_largestSlotCount = 0;
    uint32_t m_layoutKey = 0;     // key of the fixed layout of a BRLayoutObject's block; 0 without one
    uint32_t m_markStamp = 0;     // collector cycle in which the object was last marked
    int32_t m_generation = 0;     // 0 youngest
    uint32_t m_creationCycle = 0; // collector cycle counter at creation
    int32_t m_slot = -1;          // index in the object slot table, -1 when it has none
    int32_t m_objectKind = OBJECT_KIND_STRUCT;
    uint32_t m_defaultVariableKind = VALUE_UNSET; // kind of a variable cell created by lookup
    uint32_t m_layoutState =
        0; // BRLayoutObject: 0 no variable made yet, 1 recording its type's layout, 2 settled

protected:
    // Empties every cell (payloads released; strings and arrays queued on the pool when one is
    // given) and removes it; keeps an 8-entry map for reuse, frees a larger one.
    void ReleaseVariables(bool reuse, GCFreePool* pool);
    // Pushes the prototype, every variable's object and every weak reference on the mark stack.
    void MarkReferences();
};

// An object whose variables may have cells in one block, in the order of a fixed layout
// (runtime/variable_layout.h): the instances (every object of kind OBJECT_KIND_INSTANCE is one).
// m_layoutKey and m_fixedCells are set together, or 0 and null.
class BRLayoutObject : public BRObjectBase {
public:
    using BRObjectBase::BRObjectBase;
    ~BRLayoutObject() override; // drops the block (the map's cells go with the base)

    RValue* m_fixedCells = nullptr; // cell i for the layout's id i
};

// Clears OBJFLAG_NO_HELD_REFS (main thread): whoever takes a cell from the object's map to store into
// it calls this first, so what it stores is marked.
inline void BRObjectBase_OpenVariables(const BRObjectBase* object) {
    if (object->m_flags & OBJFLAG_NO_HELD_REFS) [[unlikely]]
        const_cast<BRObjectBase*>(object)->m_flags &= ~OBJFLAG_NO_HELD_REFS;
}

inline RValue* BRObjectBase::FindVar(int32_t id) const {
    if (!m_variables) return nullptr;
    BRObjectBase_OpenVariables(this);
    return VariableMap_Find(m_variables, id);
}

// Plain variable lookups on objects.
RValue* BRObjectBase_FindOrAddVar(BRObjectBase* object, int32_t id);        // own cell, created
RValue* BRObjectBase_VarByName(BRObjectBase* object, const char* name);     // the same by name
RValue* BRObjectBase_FindVarByName(BRObjectBase* object, const char* name); // own cell or null
bool BRObjectBase_HasVarByName(BRObjectBase* object, const char* name);     // own cell, not unset
// The value slot of a variable for reading through the virtual operations.
RValue* BRObjectBase_GetVarRef(BRObjectBase* object, int32_t id);
RValue* BRObjectBase_GetOwnVarRef(BRObjectBase* object, int32_t id);
// The cell a write of the variable goes to: the own cell; when absent, the prototype chain's cell
// when it holds a property object (so the write reaches the property's setter through
// RValue_AssignWithAccessor), else a new own cell. Never a scratch value.
RValue* BRObjectBase_GetVarRefForWrite(BRObjectBase* object, int32_t id);
// The fields of a struct literal, in order, into the struct just made: SetVariable of each whole
// value, with a short way for what they usually are (new own variables holding no array or struct).
void BRObjectBase_SetLiteralFields(BRObjectBase* object, int32_t count, const int32_t* ids,
                                   const RValue* const* values);
// A struct literal of one field or more: a new plain struct (JS_NewObject) with the fields set as
// above, in one call.
BRObjectBase* BRObjectBase_NewLiteral(int32_t count, const int32_t* ids, const RValue* const* values);

// Sets the class name once: flag 0x8 marks it set and later calls change nothing. No-op for null.
void BRObjectBase_SetClassName(BRObjectBase* object, const char* name);

// Makes the object held by the value a plain script struct: extensible, class "Object", the
// property hooks and the shared struct prototype ("___struct___", made on first use).
void SetupStructObject(RValue* value);
BRObjectBase* Struct_SharedPrototype();
// Forgets the shared prototype (game end); it is then collected like any other object.
void Struct_ForgetSharedPrototype();

// Calls the object's `toString` (read through the prototype chain) with no arguments through
// Method_Invoke when it is a method; true with the call's result in `result` (which the caller
// releases), false when the object has no callable `toString`.
bool Object_CallToString(BRObjectBase* object, RValue* result);

// The collected owner of an array record and its storage (kind 5, slot count 0).
struct GCArrayCards;

class GCArrayThing : public BRObjectBase {
public:
    explicit GCArrayThing(RValueArray* array);
    ~GCArrayThing() override; // releases the elements still held, then the storage and the record
    RValueArray* Array() const { return m_array; }
    // Releases every element and sets the length to 0 (the storage stays).
    void ReleaseElements();

    bool Mark(uint32_t* markBitmap, uint32_t bitmapBits) override;
    void Free(bool reuse) override;
    // On the collector thread: releases the elements (strings and arrays through the pool's decref
    // list) and queues the wrapper for a later pass. When no element went on the list, nothing
    // reads the storage again and it is freed at once (length, capacity and reservation 0).
    void ThreadFree(bool reuse, GCFreePool* pool) override;

    RValueArray* m_array;
    // What the last scan of each run of elements found, for a long array older than the
    // generations collected (array_thing.cpp); null until then.
    GCArrayCards* m_cards = nullptr;
};

// Weak references (kind 6, class "WeakRef"): the variable "ref" reads the target as a struct value,
// or undefined once the target was freed. The target's DetachWeakRefs clears m_target.
class CWeakRef : public BRObjectBase {
public:
    CWeakRef();
    ~CWeakRef() override;
    void DetachWeakRefs() override;
    // Leaves the old target's array (unless unchanged) and joins the new one's.
    void SetTarget(BRObjectBase* target);

    BRObjectBase* m_target = nullptr;
};
// A new weak reference on the target (which may be null).
CWeakRef* WeakRef_Create(BRObjectBase* target);

// A set of objects kept alive while the container is (kind 7, default slot count).
class GCObjectContainer : public BRObjectBase {
public:
    GCObjectContainer();
    ~GCObjectContainer() override;
    bool Mark(uint32_t* markBitmap, uint32_t bitmapBits) override;
    void Free(bool reuse) override;
    // Inserts with the write barrier; removing shrinks nothing.
    void Add(BRObjectBase* object);
    void Remove(BRObjectBase* object);
    bool Contains(BRObjectBase* object) const;
    int32_t Count() const;

    GCPointerSet* m_set; // 8 initial entries
};

// The global object container: objects that must stay alive regardless of references (built-in
// prototypes, room instances, static structs, method caches). Made on first use in generation 4
// and recorded in generation 4's remembered set, so it is a root of every collection until the
// global object takes that role.
GCObjectContainer* GlobalObjectContainer();
void GlobalObjectContainer_Add(BRObjectBase* object);
// Removes the object and shrinks the set when count x 4 < capacity.
void GlobalObjectContainer_Remove(BRObjectBase* object);
// Forgets the container (game end); it is then collected like any other object.
void GlobalObjectContainer_Forget();
