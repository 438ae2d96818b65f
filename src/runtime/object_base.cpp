#include "runtime/object_base.h"

#include "runtime/array.h"

#include "base/memory_manager.h"
#include "base/runner_state.h"
#include "runtime/collector_internal.h"
#include "runtime/error_report.h"
#include "runtime/js_object.h"
#include "runtime/object_table.h"
#include "runtime/property_object.h"
#include "runtime/script_ref.h"
#include "runtime/variable_access.h"
#include "runtime/variable_layout.h"
#include "runtime/variable_map.h"
#include "runtime/variable_names.h"

namespace {

// Reads of property objects through GetVarRef land in these scratch values. Each is released when
// its turn comes again, so a getter's string result is not leaked; a caller copies the value before
// making this many further property reads.
constexpr int kScratchValues = 64;
RValue g_PropertyScratch[kScratchValues];
int g_PropertyScratchNext = 0;
bool g_PropertyScratchReady = false;

RValue* PropertyScratch() {
    if (!g_PropertyScratchReady) {
        for (RValue& v : g_PropertyScratch) {
            RValue_InitUndefined(&v);
            v.flags = 0;
        }
        g_PropertyScratchReady = true;
    }
    RValue* v = &g_PropertyScratch[g_PropertyScratchNext];
    g_PropertyScratchNext = (g_PropertyScratchNext + 1) % kScratchValues;
    RValue_AssignUndefined(v);
    return v;
}

inline VariableMap* EnsureMap(BRObjectBase* object) {
    BRObjectBase_OpenVariables(object);
    if (!object->m_variables) {
        object->m_variables = new VariableMap();
    }
    return object->m_variables;
}

// The object's own cell, created with the default kind when absent; null when not extensible.
inline RValue* AddCell(BRObjectBase* object, int32_t id) {
    if (!(object->m_flags & OBJFLAG_EXTENSIBLE)) return nullptr;
    return BRObjectBase_FindOrAddVar(object, id);
}

// A new own cell holding the object's default kind, entered into the map: an instance's block
// cell where its layout holds the id (runtime/variable_layout.h), else a cell of its own.
RValue* AddOwnCell(BRObjectBase* object, VariableMap* map, int32_t id) {
    if (object->m_objectKind == OBJECT_KIND_INSTANCE) {
        if (RValue* cell = VariableLayout_CellFor(object, id)) {
            cell->v64 = 0;
            cell->flags = 0;
            cell->kind = object->m_defaultVariableKind;
            VariableMap_Insert(map, id, cell);
            return cell;
        }
    }
    return VariableMap_AddCell(map, id, object->m_defaultVariableKind);
}

BRObjectBase* g_StructPrototype = nullptr;
GCObjectContainer* g_GlobalContainer = nullptr;

} // namespace

// --- construction and destruction ---------------------------------------------------------------

BRObjectBase::BRObjectBase(uint32_t slotCount, uint32_t defaultVariableKind)
    : m_slotCount(slotCount), m_largestSlotCount(slotCount), m_creationCycle(g_GC.cycle),
      m_defaultVariableKind(defaultVariableKind) {}

BRObjectBase::BRObjectBase(uint32_t slotCount, uint32_t defaultVariableKind, uint32_t creationCycle)
    : m_slotCount(slotCount), m_largestSlotCount(slotCount), m_creationCycle(creationCycle),
      m_defaultVariableKind(defaultVariableKind) {}

BRObjectBase::~BRObjectBase() {
    if (m_variables) {
        VariableMap* map = m_variables;
        for (int32_t i = 0; i < map->m_capacity; ++i) {
            if (map->m_entries[i].hash > 0) ValueCell_Release(map->m_entries[i].cell);
        }
        delete map;
        m_variables = nullptr;
    }
    // Weak references outlive an object deleted outside the collector (an instance its room frees
    // while collection is off): they must read no target rather than freed memory.
    for (uint32_t i = 0; i < m_weakRefCount; ++i) m_weakRefs[i]->m_target = nullptr;
    MemMgr_Free(m_weakRefs);
    m_weakRefs = nullptr;
    m_weakRefCount = 0;
    m_prototype = nullptr;
    // Objects deleted outside the collector (instances freed by their room) leave its records too.
    if (m_flags & (OBJFLAG_REMEMBERED_OWN | OBJFLAG_REMEMBERED_MID)) GC_RemoveFromRememberedSets(this);
    if (m_flags & OBJFLAG_ON_MARK_STACK) GC_ForgetQueued(this);
    if (m_slot >= 0) {
        ObjectSlotTable_Release(m_slot);
        m_slot = -1;
    }
}

// --- variables ----------------------------------------------------------------------------------

RValue* BRObjectBase::GetVarRef(int32_t id) {
    VariableMap* map = EnsureMap(this);
    RValue* cell = VariableMap_Find(map, id);
    for (BRObjectBase* p = m_prototype; !cell && p; p = p->m_prototype) cell = p->FindVar(id);
    if (!cell) return AddOwnCell(this, map, id);
    if (RValue_IsPropertyObject(cell)) {
        RValue* scratch = PropertyScratch();
        RValue_ReadAccessor(scratch, cell, this, ARRAY_INDEX_WHOLE);
        return scratch;
    }
    return cell;
}

RValue* BRObjectBase::GetOwnVarRef(int32_t id) {
    return BRObjectBase_FindOrAddVar(this, id);
}

RValue* BRObjectBase_FindOrAddVar(BRObjectBase* object, int32_t id) {
    VariableMap* map = EnsureMap(object);
    RValue* cell = VariableMap_Find(map, id);
    return cell ? cell : AddOwnCell(object, map, id);
}

RValue* BRObjectBase_VarByName(BRObjectBase* object, const char* name) {
    return BRObjectBase_FindOrAddVar(object, Variable_IdForName(name));
}

RValue* BRObjectBase_FindVarByName(BRObjectBase* object, const char* name) {
    int32_t id = Variable_FindId(name);
    return id < 0 ? nullptr : object->FindVar(id);
}

bool BRObjectBase_HasVarByName(BRObjectBase* object, const char* name) {
    RValue* cell = BRObjectBase_FindVarByName(object, name);
    return cell && (cell->kind & KIND_MASK) != VALUE_UNSET;
}

RValue* BRObjectBase_GetVarRef(BRObjectBase* object, int32_t id) {
    return object->GetVarRef(id);
}
RValue* BRObjectBase_GetOwnVarRef(BRObjectBase* object, int32_t id) {
    return object->GetOwnVarRef(id);
}

RValue* BRObjectBase_GetVarRefForWrite(BRObjectBase* object, int32_t id) {
    if (RValue* own = object->FindVar(id)) return own;
    for (BRObjectBase* p = object->m_prototype; p; p = p->m_prototype) {
        if (RValue* cell = p->FindVar(id)) {
            if (RValue_IsPropertyObject(cell)) return cell;
            break;
        }
    }
    return AddOwnCell(object, EnsureMap(object), id); // absent: added
}

namespace {

// Whether a write of a new variable `id` would reach a property object's setter instead of the
// object's own cell: the first prototype that holds the variable holds a property object there.
inline bool ChainPropertyFor(const BRObjectBase* object, int32_t id) {
    if (g_PropertyObjectsRegistered == 0) return false; // none exists
    for (const BRObjectBase* p = object->m_prototype; p; p = p->m_prototype) {
        if (const RValue* cell = p->FindVar(id)) return RValue_IsPropertyObject(cell);
    }
    return false;
}

// Whether field i is a name (an id of 0 or above) not given before it, holding no array or struct.
inline bool PlainField(int32_t i, const int32_t* ids, const RValue* const* values) {
    const int32_t id = ids[i];
    const uint32_t kind = values[i]->kind;
    if (id < 0 || kind == VALUE_ARRAY || kind == VALUE_OBJECT) return false;
    for (int32_t j = 0; j < i; ++j) {
        if (ids[j] == id) return false;
    }
    return true;
}

// Where the names of a literal land in a new map: the same names inserted in the same order into
// an empty 8-entry map always end in the same entries, so the entry of each field is noted once
// (from a real insertion) and the next structs of that literal have their entries written there.
// Main thread only, as struct creation is.
constexpr int32_t kLayoutFields = 5; // what an 8-entry map takes without growing
constexpr int32_t kLayouts = 32;
struct LiteralLayout {
    int32_t count; // 0: unused
    int32_t ids[kLayoutFields];
    // Each field's entry as it is written: its place in the map and its id and hash, so the
    // entry takes two stores.
    int32_t index[kLayoutFields];
    uint64_t idHash[kLayoutFields];
};
LiteralLayout g_LiteralLayouts[kLayouts];
const LiteralLayout* g_LastLayout = &g_LiteralLayouts[0];

inline LiteralLayout& LayoutFor(int32_t count, const int32_t* ids) {
    const uint32_t h = static_cast<uint32_t>(ids[0]) * 0x9E3779B1u +
                       static_cast<uint32_t>(ids[count - 1]) * 0x85EBCA77u + static_cast<uint32_t>(count);
    return g_LiteralLayouts[(h ^ (h >> 15)) & (kLayouts - 1)];
}

inline bool LayoutMatches(const LiteralLayout& layout, int32_t count, const int32_t* ids) {
    if (layout.count != count) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (layout.ids[i] != ids[i]) return false;
    }
    return true;
}

// The id and hash words of an entry, as VariableMapEntry holds them.
inline uint64_t EntryIdHash(int32_t id) {
    const int32_t words[2] = {id, VariableMap_Hash(id)};
    uint64_t bits;
    __builtin_memcpy(&bits, words, sizeof bits);
    return bits;
}

// Notes the entries a fresh 8-entry map gave the literal's names.
void NoteLayout(LiteralLayout& layout, const VariableMap* map, int32_t count, const int32_t* ids) {
    for (int32_t i = 0; i < count; ++i) {
        int32_t at = 0;
        while (at < 8 && !(map->m_entries[at].hash > 0 && map->m_entries[at].id == ids[i])) ++at;
        if (at == 8) { // not where it should be: note nothing
            layout.count = 0;
            return;
        }
        layout.ids[i] = ids[i];
        layout.index[i] = at;
        layout.idHash[i] = EntryIdHash(ids[i]);
    }
    layout.count = count;
}

// Whether a value the collector marks through (an array, struct, method or accessor) is among them.
inline bool HoldsReference(int32_t count, const RValue* const* values) {
    uint32_t kinds = 0;
    for (int32_t i = 0; i < count; ++i) kinds |= Kind_Bit(values[i]->kind);
    return (kinds & KIND_DROPPED_MASK) != 0;
}

// A literal whose names were noted before, into the empty 8-entry map of a new struct: when no
// value is an array or struct and no prototype holds a property object under any of the names,
// the cells are taken in one go and the entries written where the noted insertion put them.
// False (nothing done) otherwise.
[[gnu::always_inline]] inline bool FillNotedLayout(BRObjectBase* object, VariableMap* map, int32_t count,
                                                   const int32_t* ids, const RValue* const* values) {
    // The layout the last literal took first (a loop of one literal finds it without the hash).
    const LiteralLayout* found = g_LastLayout;
    if (!LayoutMatches(*found, count, ids)) {
        found = &LayoutFor(count, ids);
        if (!LayoutMatches(*found, count, ids)) return false;
        g_LastLayout = found;
    }
    const LiteralLayout& layout = *found;
    // One pass over the values: their kinds as bits, and whether one is an array or a struct.
    uint32_t kinds = 0;
    bool direct = true;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t kind = values[i]->kind;
        direct &= kind != VALUE_ARRAY && kind != VALUE_OBJECT;
        kinds |= Kind_Bit(kind);
    }
    if (!direct) return false;
    if (g_PropertyObjectsRegistered != 0) [[unlikely]] {
        for (int32_t i = 0; i < count; ++i) {
            if (ChainPropertyFor(object, ids[i])) return false;
        }
    }
    RValue* cells[kLayoutFields];
    ValueCell_AllocMany(cells, count);
    g_VariableAccessStatus = VARIABLE_ACCESS_DONE;
    char* entries = reinterpret_cast<char*>(map->m_entries);
    for (int32_t i = 0; i < count; ++i) {
        RValue* cell = cells[i];
        RValue_CopyInit(cell, values[i]);
        char* entry = entries + static_cast<size_t>(layout.index[i]) * sizeof(VariableMapEntry);
        __builtin_memcpy(entry, &cell, sizeof cell);
        __builtin_memcpy(entry + sizeof cell, &layout.idHash[i], sizeof(uint64_t));
    }
    map->m_count = count;
    if ((kinds & KIND_DROPPED_MASK) == 0) object->m_flags |= OBJFLAG_NO_HELD_REFS;
    return true;
}

} // namespace

void BRObjectBase_SetLiteralFields(BRObjectBase* object, int32_t count, const int32_t* ids,
                                   const RValue* const* values) {
    // A new variable of a struct without own variables yet, holding no array or struct, meets none
    // of SetVariable's rules (no instance setter, no write hook, no container for the barrier) when
    // no prototype holds a property object under its name: it is a new own cell holding a copy of
    // the value. A name given twice, and anything else, takes the full write; so does every field
    // after one whose write reached a property's setter (which may have added variables).
    VariableMap* map = object->m_objectKind != OBJECT_KIND_INSTANCE ? EnsureMap(object) : nullptr;
    const bool fresh = map && map->m_count == 0;
    // What a literal usually is: a few such fields, every one direct. Its cells are taken in one
    // go (in the order the writes would take them) and filled without the checks per field.
    constexpr int32_t kBatch = 8;
    if (fresh && count <= kBatch) {
        const bool layoutFits = count > 0 && count <= kLayoutFields && map->m_capacity == 8;
        // Names seen before as distinct names of a literal: what is left to check is the values
        // and the prototypes.
        if (layoutFits && FillNotedLayout(object, map, count, ids, values)) [[likely]]
            return;
        int32_t plain = 0;
        while (plain < count && PlainField(plain, ids, values) && !ChainPropertyFor(object, ids[plain]))
            ++plain;
        if (plain == count) {
            RValue* cells[kBatch];
            ValueCell_AllocMany(cells, count);
            if (count > 0) g_VariableAccessStatus = VARIABLE_ACCESS_DONE;
            for (int32_t i = 0; i < count; ++i) RValue_CopyInit(cells[i], values[i]);
            VariableMap_InsertMany(map, count, ids, cells);
            if (layoutFits) NoteLayout(LayoutFor(count, ids), map, count, ids);
            if (!HoldsReference(count, values)) object->m_flags |= OBJFLAG_NO_HELD_REFS;
            return;
        }
    }
    bool setterFree = fresh; // no write so far has reached a setter
    for (int32_t i = 0; i < count; ++i) {
        const RValue* value = values[i];
        if (setterFree && ChainPropertyFor(object, ids[i])) {
            setterFree = false;
        } else if (setterFree && PlainField(i, ids, values)) {
            g_VariableAccessStatus = VARIABLE_ACCESS_DONE;
            RValue* cell = ValueCell_Alloc();
            RValue_CopyInit(cell, value);
            VariableMap_Insert(map, ids[i], cell);
            continue;
        }
        object->SetVariable(ids[i], ARRAY_INDEX_WHOLE, value);
    }
}

BRObjectBase* BRObjectBase_NewLiteral(int32_t count, const int32_t* ids, const RValue* const* values) {
    BRObjectBase* object = JS_NewObject();
    // A recycled record brings its empty 8-entry map: the short way of a literal seen before is
    // taken here; anything else (a new record without a map too) as BRObjectBase_SetLiteralFields
    // takes it.
    VariableMap* map = object->m_variables;
    if (map && map->m_count == 0 && map->m_capacity == 8 && count > 0 && count <= kLayoutFields &&
        FillNotedLayout(object, map, count, ids, values)) [[likely]]
        return object;
    BRObjectBase_SetLiteralFields(object, count, ids, values);
    return object;
}

void BRObjectBase::ReleaseVariables(bool reuse, GCFreePool* pool) {
    // The block cells no variable uses go first, while the map still tells them apart.
    if (m_objectKind == OBJECT_KIND_INSTANCE)
        VariableLayout_ReleaseCells(static_cast<BRLayoutObject*>(this), pool);
    VariableMap* map = m_variables;
    if (!map) return;
    for (int32_t i = 0; i < map->m_capacity; ++i) {
        VariableMapEntry& e = map->m_entries[i];
        if (e.hash <= 0) continue;
        RValue* cell = e.cell;
        if (pool && !Kind_IsReference(cell->kind)) {
            // Nothing to release (what most variables hold): straight onto the pool's chain.
            GCFreePool_PushCell(pool, cell);
        } else if (pool) {
            GCFreePool_ReleaseValue(pool, cell, true);
        } else {
            ValueCell_Release(cell);
        }
        e = VariableMapEntry{nullptr, 0, 0};
    }
    map->m_count = 0;
    if (!reuse || map->m_capacity != 8) {
        delete map;
        m_variables = nullptr;
    }
}

// --- variable shortcuts -------------------------------------------------------------------------

RValue* BRObjectBase::AddValue(int32_t id, const RValue* value, uint32_t flags) {
    RValue* cell = AddCell(this, id);
    if (!cell) return nullptr;
    GCContainer_Push(this);
    RValue_Assign(cell, value);
    GCContainer_Pop(1);
    cell->flags = flags;
    return cell;
}

RValue* BRObjectBase::AddInt(int32_t id, int32_t value, uint32_t flags) {
    return AddReal(id, value, flags);
}

RValue* BRObjectBase::AddReal(int32_t id, double value, uint32_t flags) {
    RValue* cell = AddCell(this, id);
    if (!cell) return nullptr;
    RValue_AssignReal(cell, value);
    cell->flags = flags;
    return cell;
}

RValue* BRObjectBase::AddObject(int32_t id, BRObjectBase* object, uint32_t flags) {
    RValue* cell = AddCell(this, id);
    if (!cell) return nullptr;
    RValue_Release(cell);
    RValue_InitObject(cell, object);
    cell->flags = flags;
    GC_WriteBarrier(this, object);
    return cell;
}

RValue* BRObjectBase::AddString(int32_t id, const char* text, uint32_t flags) {
    RValue* cell = AddCell(this, id);
    if (!cell) return nullptr;
    RValue_SetString(cell, text);
    cell->flags = flags;
    return cell;
}

RValue* BRObjectBase::AddInt64(int32_t id, int64_t value, uint32_t flags) {
    RValue* cell = AddCell(this, id);
    if (!cell) return nullptr;
    RValue_AssignInt64(cell, value);
    cell->flags = flags;
    return cell;
}

RValue* BRObjectBase::AddBool(int32_t id, bool value, uint32_t flags) {
    RValue* cell = AddCell(this, id);
    if (!cell) return nullptr;
    RValue_AssignBool(cell, value ? 1 : 0);
    cell->flags = flags;
    return cell;
}

RValue* BRObjectBase::AddRef(int32_t id, int64_t ref, uint32_t flags) {
    RValue* cell = AddCell(this, id);
    if (!cell) return nullptr;
    RValue_Release(cell);
    cell->v64 = ref;
    cell->kind = VALUE_REF;
    cell->flags = flags;
    return cell;
}

RValue* BRObjectBase::AddPtr(int32_t id, void* pointer, uint32_t flags) {
    RValue* cell = AddCell(this, id);
    if (!cell) return nullptr;
    RValue_Release(cell);
    RValue_InitPtr(cell, pointer);
    cell->flags = flags;
    return cell;
}

RValue* BRObjectBase::AddValueByName(const char* name, const RValue* value, uint32_t flags) {
    return AddValue(Variable_IdForName(name), value, flags);
}
RValue* BRObjectBase::AddIntByName(const char* name, int32_t value, uint32_t flags) {
    return AddInt(Variable_IdForName(name), value, flags);
}
RValue* BRObjectBase::AddRealByName(const char* name, double value, uint32_t flags) {
    return AddReal(Variable_IdForName(name), value, flags);
}
RValue* BRObjectBase::AddObjectByName(const char* name, BRObjectBase* object, uint32_t flags) {
    return AddObject(Variable_IdForName(name), object, flags);
}
RValue* BRObjectBase::AddStringByName(const char* name, const char* text, uint32_t flags) {
    return AddString(Variable_IdForName(name), text, flags);
}
RValue* BRObjectBase::AddInt64ByName(const char* name, int64_t value, uint32_t flags) {
    return AddInt64(Variable_IdForName(name), value, flags);
}
RValue* BRObjectBase::AddBoolByName(const char* name, bool value, uint32_t flags) {
    return AddBool(Variable_IdForName(name), value, flags);
}
RValue* BRObjectBase::AddRefByName(const char* name, int64_t ref, uint32_t flags) {
    return AddRef(Variable_IdForName(name), ref, flags);
}
RValue* BRObjectBase::AddPtrByName(const char* name, void* pointer, uint32_t flags) {
    return AddPtr(Variable_IdForName(name), pointer, flags);
}

// --- marking ------------------------------------------------------------------------------------

void BRObjectBase::MarkReferences() {
    GC_PushToMarkStack(m_prototype, false);
    VariableMap* map = (m_flags & OBJFLAG_NO_HELD_REFS) ? nullptr : m_variables;
    if (map) {
        // The cells lie apart: all are fetched before the first is read.
        for (int32_t i = 0; i < map->m_capacity; ++i) {
            if (map->m_entries[i].hash > 0) __builtin_prefetch(map->m_entries[i].cell);
        }
        for (int32_t i = 0; i < map->m_capacity; ++i) {
            if (map->m_entries[i].hash > 0) GC_MarkValue(map->m_entries[i].cell, this);
        }
    }
    for (uint32_t i = 0; i < m_weakRefCount; ++i)
        GC_PushToMarkStack(static_cast<BRObjectBase*>(m_weakRefs[i]), false);
}

bool BRObjectBase::Mark(uint32_t* markBitmap, uint32_t bitmapBits) {
    const bool forced = g_GC.forceMark;
    g_GC.forceMark = false;
    if (!forced && m_generation > g_GC.markGeneration) return false;
    if (m_markStamp == g_GC.cycle) return false;
    m_markStamp = g_GC.cycle;
    ++g_GC.touched;
    m_flags &= ~OBJFLAG_UNMARKED;
    if (m_slot >= 0 && static_cast<uint32_t>(m_slot) < bitmapBits)
        markBitmap[m_slot >> 5] |= 1u << (m_slot & 31);
    MarkReferences();
    return true;
}

bool BRObjectBase::MarkThisOnly(uint32_t* markBitmap, uint32_t bitmapBits) {
    if (m_markStamp >= g_GC.cycle) return false;
    m_markStamp = g_GC.cycle;
    if (m_slot >= 0 && static_cast<uint32_t>(m_slot) < bitmapBits)
        markBitmap[m_slot >> 5] |= 1u << (m_slot & 31);
    return true;
}

bool BRObjectBase::MarkChildren() {
    uint32_t* bitmap = g_GC.markBitmap;
    const uint32_t bits = static_cast<uint32_t>(g_GC.markBitmapWords) * 32u;
    if (m_prototype) m_prototype->MarkThisOnly(bitmap, bits);
    if (VariableMap* map = m_variables) {
        for (int32_t i = 0; i < map->m_capacity; ++i) {
            if (map->m_entries[i].hash <= 0) continue;
            const RValue* v = map->m_entries[i].cell;
            const uint32_t kind = v->kind & KIND_MASK;
            if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && v->pObj)
                v->pObj->MarkThisOnly(bitmap, bits);
        }
    }
    return true;
}

// --- freeing ------------------------------------------------------------------------------------

void BRObjectBase::Free(bool reuse) {
    DetachWeakRefs();
    ReleaseVariables(reuse, nullptr);
    m_prototype = nullptr;
    if (!ObjectKind_IsReusable(m_objectKind)) delete this;
}

void BRObjectBase::ThreadFree(bool reuse, GCFreePool* pool) {
    ReleaseVariables(reuse, pool);
    m_prototype = nullptr;
    if (!ObjectKind_IsReusable(m_objectKind)) delete this;
}

void BRObjectBase::DetachWeakRefs() {
    if (!m_weakRefs) return; // what nearly every object has: nothing to free
    for (uint32_t i = 0; i < m_weakRefCount; ++i) m_weakRefs[i]->m_target = nullptr;
    MemMgr_Free(m_weakRefs);
    m_weakRefs = nullptr;
    m_weakRefCount = 0;
}

BRObjectBase* BRObjectBase::GetDisposeMethod() {
    if (!Runner_IsRunning()) return nullptr;
    const int32_t id = Variable_FindId("@@Dispose@@");
    if (id < 0) return nullptr;
    RValue* cell = FindVar(id);
    if (!cell || (cell->kind & KIND_MASK) != VALUE_OBJECT) return nullptr;
    return cell->pObj;
}

// --- weak references ----------------------------------------------------------------------------

void BRObjectBase::AddWeakRef(CWeakRef* weakRef) {
    m_weakRefs = static_cast<CWeakRef**>(
        MemMgr_Realloc(m_weakRefs, sizeof(CWeakRef*) * (static_cast<uint64_t>(m_weakRefCount) + 1)));
    m_weakRefs[m_weakRefCount++] = weakRef;
    GC_WriteBarrier(this, weakRef);
}

namespace {

void RemoveWeakRef(BRObjectBase* target, CWeakRef* weakRef) {
    for (uint32_t i = 0; i < target->m_weakRefCount; ++i) {
        if (target->m_weakRefs[i] != weakRef) continue;
        target->m_weakRefs[i] = target->m_weakRefs[--target->m_weakRefCount];
        return;
    }
}

RValue& WeakRefGetRef(BRObjectBase* self, BRObjectBase*, RValue& result, int32_t argc, RValue** args) {
    if (argc > 0 && (args[0]->kind & KIND_MASK) == VALUE_INT64 && args[0]->v64 != ARRAY_INDEX_WHOLE) {
        ReportRuntimeErrorText("trying to index a property which is not an array");
    }
    BRObjectBase* target =
        self && self->m_objectKind == OBJECT_KIND_WEAKREF ? static_cast<CWeakRef*>(self)->m_target : nullptr;
    // A target the collector has found unreachable is as good as freed: handing it out would
    // bring it back while its sweep is under way.
    if (target && GC_IsCondemned(target)) target = nullptr;
    if (target)
        RValue_AssignObject(&result, target);
    else
        RValue_AssignUndefined(&result);
    return result;
}

} // namespace

CWeakRef::CWeakRef() : BRObjectBase(0, VALUE_UNSET) {
    m_className = "WeakRef";
    BRObjectBase_Register(this, OBJECT_KIND_WEAKREF);
}

CWeakRef::~CWeakRef() {
    if (m_target) RemoveWeakRef(m_target, this);
    m_target = nullptr;
}

void CWeakRef::DetachWeakRefs() {
    if (m_target) RemoveWeakRef(m_target, this);
    m_target = nullptr;
    BRObjectBase::DetachWeakRefs();
}

void CWeakRef::SetTarget(BRObjectBase* target) {
    if (target == m_target) return;
    if (m_target) RemoveWeakRef(m_target, this);
    m_target = target;
    if (target) target->AddWeakRef(this);
}

CWeakRef* WeakRef_Create(BRObjectBase* target) {
    auto* weakRef = new CWeakRef();
    weakRef->SetTarget(target);
    weakRef->AddObjectByName("ref", PropertyObject_Create(weakRef, WeakRefGetRef, nullptr),
                             VALUE_FLAG_ENUMERABLE);
    return weakRef;
}

// --- object containers --------------------------------------------------------------------------

GCObjectContainer::GCObjectContainer()
    : BRObjectBase(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET), m_set(new GCPointerSet(8)) {
    BRObjectBase_Register(this, OBJECT_KIND_CONTAINER);
}

GCObjectContainer::~GCObjectContainer() {
    delete m_set;
}

bool GCObjectContainer::Mark(uint32_t* markBitmap, uint32_t bitmapBits) {
    if (!BRObjectBase::Mark(markBitmap, bitmapBits)) return false;
    m_set->ForEach([](BRObjectBase* member, BRObjectBase*) { GC_PushToMarkStack(member, false); });
    return true;
}

void GCObjectContainer::Free(bool reuse) {
    ReleaseVariables(reuse, nullptr);
    m_prototype = nullptr;
    delete this;
}

void GCObjectContainer::Add(BRObjectBase* object) {
    if (!object) return;
    m_set->Insert(object, object);
    GC_WriteBarrier(this, object);
}

void GCObjectContainer::Remove(BRObjectBase* object) {
    m_set->Remove(object);
}
bool GCObjectContainer::Contains(BRObjectBase* object) const {
    return m_set->Contains(object);
}
int32_t GCObjectContainer::Count() const {
    return m_set->Count();
}

GCObjectContainer* GlobalObjectContainer() {
    if (!g_GlobalContainer) {
        const int32_t saved = GC_GetAllocationGeneration();
        GC_SetAllocationGeneration(GC_GENERATION_COUNT - 1);
        g_GlobalContainer = new GCObjectContainer();
        GC_SetAllocationGeneration(saved);
        GCGeneration_RememberIntermediate(&g_GC.generations[GC_GENERATION_COUNT - 1], g_GlobalContainer);
    }
    return g_GlobalContainer;
}

void GlobalObjectContainer_Add(BRObjectBase* object) {
    GlobalObjectContainer()->Add(object);
}

void GlobalObjectContainer_Remove(BRObjectBase* object) {
    if (!g_GlobalContainer || !object) return;
    // An instance's physics body is destroyed here once instances carry one.
    GCPointerSet* set = g_GlobalContainer->m_set;
    set->Remove(object);
    if (set->Count() * 4 < set->Capacity()) {
        int32_t n = set->Count() * 5 / 3 - 1;
        if (n < 9) n = 7;
        int32_t capacity = 1;
        while (capacity <= n) capacity *= 2;
        if (capacity <= set->Capacity()) set->Rehash(capacity);
    }
}

void GlobalObjectContainer_Forget() {
    if (!g_GlobalContainer) return;
    GCGeneration_ForgetObject(&g_GC.generations[GC_GENERATION_COUNT - 1], g_GlobalContainer);
    g_GlobalContainer = nullptr;
}

// --- plain structs and built-in struct classes --------------------------------------------------

BRObjectBase* Struct_SharedPrototype() {
    if (!g_StructPrototype) {
        BRObjectBase* p = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_PROTOTYPE);
        p->m_className = "___struct___";
        p->m_getOwnProperty = JS_OwnLookup;
        p->m_deleteProperty = nullptr;
        p->m_defineOwnProperty = nullptr;
        GlobalObjectContainer_Add(p);
        g_StructPrototype = p;
        p->AddObjectByName("toString", JS_CreateFunctionObject(StructText, 0, false), PROPERTY_FLAGS_HIDDEN);
    }
    return g_StructPrototype;
}

void Struct_ForgetSharedPrototype() {
    if (g_StructPrototype && g_GlobalContainer) g_GlobalContainer->Remove(g_StructPrototype);
    g_StructPrototype = nullptr;
}

void SetupStructObject(RValue* value) {
    BRObjectBase* object = value->pObj;
    if (!object) return;
    object->m_flags |= OBJFLAG_EXTENSIBLE;
    object->m_className = "Object";
    JS_SetDefaultHooks(object);
    object->m_prototype = Struct_SharedPrototype();
    GC_WriteBarrier(object, object->m_prototype);
}

void BRObjectBase::InitBuiltinStruct(BRObjectBase** sharedPrototype, const char* className,
                                     const char* prototypeClassName, const BuiltinStructProperty* table,
                                     int32_t count) {
    m_flags |= OBJFLAG_EXTENSIBLE;
    JS_SetDefaultHooks(this);
    m_className = className;
    if (!*sharedPrototype) {
        BRObjectBase* p = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_PROTOTYPE);
        p->m_prototype = StructPrototype();
        GC_WriteBarrier(p, p->m_prototype);
        p->m_className = prototypeClassName;
        p->m_getOwnProperty = JS_OwnLookup;
        p->m_deleteProperty = nullptr;
        p->m_defineOwnProperty = nullptr;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t id = Variable_IdForName(table[i].name);
            p->AddObject(id, PropertyObject_Create(nullptr, table[i].getter, table[i].setter), 0);
        }
        GlobalObjectContainer_Add(p);
        *sharedPrototype = p;
    }
    m_prototype = *sharedPrototype;
    GC_WriteBarrier(this, m_prototype);
}
