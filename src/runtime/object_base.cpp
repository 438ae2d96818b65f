#include "runtime/object_base.h"

#include "runtime/array.h"
#include "runtime/memory_manager.h"
#include "runtime/variable_map.h"

BRObjectBase::BRObjectBase(uint32_t slotCount, uint32_t defaultVariableKind)
    : m_slotCount(slotCount), m_largestSlotCount(slotCount), m_defaultVariableKind(defaultVariableKind) {}

// Least forms until the collected object base lands: variables live in the own map (made on first
// use) and the prototype chain is read; weak references, marking and reuse do nothing yet.
BRObjectBase::~BRObjectBase() {
    if (!m_variables) return;
    for (int32_t i = 0; i < m_variables->m_capacity; ++i) {
        VariableMapEntry& e = m_variables->m_entries[i];
        if (e.hash > 0) ValueCell_Release(e.cell);
    }
    delete m_variables;
    m_variables = nullptr;
}

RValue* BRObjectBase::GetVarRef(int32_t id) {
    if (RValue* own = VariableMap_Find(m_variables, id)) return own;
    for (BRObjectBase* p = m_prototype; p; p = p->m_prototype) {
        if (RValue* found = VariableMap_Find(p->m_variables, id)) return found;
    }
    return GetOwnVarRef(id);
}

RValue* BRObjectBase::GetOwnVarRef(int32_t id) {
    if (!m_variables) m_variables = new VariableMap();
    if (RValue* own = VariableMap_Find(m_variables, id)) return own;
    return VariableMap_AddCell(m_variables, id, m_defaultVariableKind);
}
bool BRObjectBase::Mark(uint32_t*, uint32_t) { return false; }
bool BRObjectBase::MarkThisOnly(uint32_t*, uint32_t) { return false; }
bool BRObjectBase::MarkChildren() { return true; }
void BRObjectBase::Free(bool) { delete this; }
void BRObjectBase::ThreadFree(bool, GCFreePool*) { delete this; }
void BRObjectBase::DetachWeakRefs() {}
BRObjectBase* BRObjectBase::GetDisposeMethod() { return nullptr; }

bool Object_CallToString(BRObjectBase*, RValue*) { return false; }

GCArrayThing::GCArrayThing(RValueArray* array) : BRObjectBase(0, VALUE_UNSET), m_array(array) {
    m_objectKind = OBJECT_KIND_ARRAY;
}

GCArrayThing::~GCArrayThing() {
    if (m_array) {
        MemMgr_Free(m_array->items);
        MemMgr_Free(m_array);
    }
}
