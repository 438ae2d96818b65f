#include "runtime/object_base.h"

#include "runtime/array.h"
#include "runtime/memory_manager.h"

BRObjectBase::BRObjectBase(uint32_t slotCount, uint32_t defaultVariableKind)
    : m_slotCount(slotCount), m_largestSlotCount(slotCount), m_defaultVariableKind(defaultVariableKind) {}

BRObjectBase::~BRObjectBase() = default;

// Objects carry no variables yet.
RValue* BRObjectBase::GetVarRef(int32_t) { return nullptr; }
RValue* BRObjectBase::GetOwnVarRef(int32_t) { return nullptr; }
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
