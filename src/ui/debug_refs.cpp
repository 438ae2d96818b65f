#include "ui/debug_refs.h"

#include <algorithm>

#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/conversions.h"
#include "runtime/object_base.h"
#include "runtime/variable_access.h"

namespace {

struct DbgRefTable {
    DbgRef** slots = nullptr;
    int32_t capacity = 0;
    int32_t count = 0; // slots below count are taken: records are never freed one by one
};
DbgRefTable g_Table;

int32_t Add(DbgRef* ref) {
    if (g_Table.count == g_Table.capacity) {
        const int32_t capacity = std::max(10, g_Table.count) * 3 / 2;
        g_Table.slots = static_cast<DbgRef**>(MemMgr_Realloc(g_Table.slots, sizeof(DbgRef*) * capacity));
        std::fill(g_Table.slots + g_Table.capacity, g_Table.slots + capacity, nullptr);
        g_Table.capacity = capacity;
    }
    g_Table.slots[g_Table.count] = ref;
    return g_Table.count++;
}

std::string WithIndex(std::string name, int32_t arrayIndex) {
    if (arrayIndex >= 0) name += "@" + std::to_string(arrayIndex);
    return name;
}

// The owner is held weakly: the weak reference itself is kept alive by the global object container
// (so the owner may be collected while the record stays).
CWeakRef* WeakOwner(BRObjectBase* owner) {
    if (!owner) return nullptr;
    auto* weak = new CWeakRef();
    weak->SetTarget(owner);
    GlobalObjectContainer_Add(weak);
    return weak;
}

// An index value read from a reference: numbers truncated, never a conversion error.
bool IndexOf(const RValue& value, int32_t* out) {
    switch (value.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        *out = Real_TruncToInt32(value.val);
        return true;
    case VALUE_INT32:
        *out = value.v32;
        return true;
    case VALUE_INT64:
        *out = static_cast<int32_t>(value.v64);
        return true;
    default:
        return false;
    }
}

// The array index a reference reads at now -> false when its index reference cannot be read.
bool CurrentIndex(const DbgRef& ref, int32_t* index) {
    *index = ref.arrayIndex;
    if (ref.indexReference < 0) return true;
    ScopedRValue key;
    return DbgRef_Read(ref.indexReference, &key) && IndexOf(key, index);
}

bool IsElementOfParentValue(const DbgRef& ref) {
    return ref.variableId < 0 && ref.indexReference < 0 && ref.arrayIndex == INT32_MIN;
}

bool ReadInto(const DbgRef& ref, RValue* out) {
    int32_t index;
    if (!CurrentIndex(ref, &index)) return false;
    if (ref.parent < 0) {
        BRObjectBase* owner = ref.owner ? ref.owner->m_target : nullptr;
        return owner && Variable_GetValue(owner, ref.variableId, index, out, false);
    }
    ScopedRValue parent;
    if (!DbgRef_Read(ref.parent, &parent)) return false;
    if (IsElementOfParentValue(ref)) {
        RValue_Assign(out, &parent);
        return true;
    }
    const uint32_t kind = parent.kind & KIND_MASK;
    if (kind == VALUE_ARRAY) return Array_IndexValue(out, &parent, nullptr, index, false, false);
    if (kind == VALUE_OBJECT && parent.pObj && ref.indexReference < 0)
        return Variable_GetValue(parent.pObj, ref.variableId, index, out, false);
    return false;
}

bool WriteFrom(const DbgRef& ref, const RValue* value) {
    int32_t index;
    if (!CurrentIndex(ref, &index)) return false;
    if (ref.parent < 0) {
        BRObjectBase* owner = ref.owner ? ref.owner->m_target : nullptr;
        return owner && owner->SetVariable(ref.variableId, index, value);
    }
    if (IsElementOfParentValue(ref)) return DbgRef_Write(ref.parent, value);
    ScopedRValue parent;
    if (!DbgRef_Read(ref.parent, &parent)) return false;
    const uint32_t kind = parent.kind & KIND_MASK;
    if (kind == VALUE_ARRAY && parent.pArray && index >= 0) {
        // The element of the array the parent holds, in place: the copy read here shares its record.
        Array_SetElementDirect(&parent, value, nullptr, index);
        return !g_ArrayIndexFailure.failed;
    }
    if (kind == VALUE_OBJECT && parent.pObj && ref.indexReference < 0)
        return parent.pObj->SetVariable(ref.variableId, index, value);
    return false;
}

} // namespace

const DbgRef* DbgRef_Get(int32_t index) {
    return index >= 0 && index < g_Table.count ? g_Table.slots[index] : nullptr;
}

int32_t DbgRefTable_Capacity() {
    return g_Table.capacity;
}

int32_t DbgRefTable_Count() {
    return g_Table.count;
}

void DbgRefTable_Free() {
    for (int32_t i = 0; i < g_Table.count; ++i) {
        DbgRef* ref = g_Table.slots[i];
        // Only the container's hold is given up: the weak reference goes with the next collection.
        if (ref->owner) GlobalObjectContainer_Remove(ref->owner);
        delete ref;
    }
    MemMgr_Free(g_Table.slots);
    g_Table = DbgRefTable{};
}

int32_t RefCreate(const char* name, BRObjectBase* owner, int32_t variableId, int32_t arrayIndex) {
    auto* ref = new DbgRef();
    ref->owner = WeakOwner(owner);
    ref->variableId = variableId;
    ref->arrayIndex = arrayIndex;
    ref->name = WithIndex(name ? name : "", arrayIndex);
    return Add(ref);
}

int32_t RefCreateWithIndexRef(const char* name, BRObjectBase* owner, int32_t variableId,
                              int32_t indexReference) {
    const DbgRef* key = DbgRef_Get(indexReference);
    if (!key) return -1;
    auto* ref = new DbgRef();
    ref->owner = WeakOwner(owner);
    ref->variableId = variableId;
    ref->indexReference = indexReference;
    ref->name = std::string(name ? name : "") + "@" + key->name;
    return Add(ref);
}

int32_t RefCreateElement(int32_t parent, int32_t arrayIndex) {
    const DbgRef* from = DbgRef_Get(parent);
    if (!from) return -1;
    auto* ref = new DbgRef();
    ref->parent = parent;
    ref->arrayIndex = arrayIndex;
    ref->name = WithIndex(from->name, arrayIndex);
    return Add(ref);
}

int32_t RefCreateMember(int32_t parent, int32_t variableId, int32_t arrayIndex) {
    const DbgRef* from = DbgRef_Get(parent);
    if (!from) return -1;
    auto* ref = new DbgRef();
    ref->parent = parent;
    ref->variableId = variableId;
    ref->arrayIndex = arrayIndex;
    ref->name = WithIndex(from->name, arrayIndex); // the member's name is not part of it
    return Add(ref);
}

int32_t RefCreateIndexedByRef(int32_t parent, int32_t indexReference) {
    const DbgRef* from = DbgRef_Get(parent);
    const DbgRef* key = DbgRef_Get(indexReference);
    if (!from || !key) return -1;
    auto* ref = new DbgRef();
    ref->parent = parent;
    ref->indexReference = indexReference;
    ref->name = from->name + "@" + key->name;
    return Add(ref);
}

bool DbgRef_Read(int32_t index, RValue* out) {
    RValue_AssignUndefined(out);
    const DbgRef* ref = DbgRef_Get(index);
    Variable_ClearLookupFlags();
    const bool read = ref && ReadInto(*ref, out);
    Variable_ClearLookupFlags(); // a failed read leaves nothing for the next access to report
    if (!read) RValue_AssignUndefined(out);
    return read;
}

bool DbgRef_Write(int32_t index, const RValue* value) {
    const DbgRef* ref = DbgRef_Get(index);
    Variable_ClearLookupFlags();
    const bool written = ref && WriteFrom(*ref, value);
    Variable_ClearLookupFlags();
    return written;
}
