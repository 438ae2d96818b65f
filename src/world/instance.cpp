#include "world/instance.h"

#include "runtime/collector.h"
#include "runtime/object_table.h"
#include "world/instance_list.h"

namespace {
BRObjectBase* g_InstancePrototype = nullptr;
}

BRObjectBase* Instance_SharedPrototype() {
    if (!g_InstancePrototype) {
        g_InstancePrototype = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
        g_InstancePrototype->m_className = "[[Instance]]";
        GlobalObjectContainer_Add(g_InstancePrototype);
    }
    return g_InstancePrototype;
}

void Instance_ForgetSharedPrototype() {
    if (g_InstancePrototype) GlobalObjectContainer_Remove(g_InstancePrototype);
    g_InstancePrototype = nullptr;
}

CInstance::CInstance(float, float, int32_t id, int32_t, bool) : BRObjectBase(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET) {
    this->id = id;
    BRObjectBase_Register(this, OBJECT_KIND_INSTANCE);
    m_prototype = Instance_SharedPrototype();
    GC_WriteBarrier(this, m_prototype);
}

CInstance::~CInstance() {
    Room_UnlinkInstance(this);
    m_pSequenceInstance = nullptr;
}

bool CInstance::Mark(uint32_t* markBitmap, uint32_t bitmapBits) {
    if (!BRObjectBase::Mark(markBitmap, bitmapBits)) return false;
    GC_PushToMarkStack(m_pSequenceInstance, false);
    return true;
}

void CInstance::DetachWeakRefs() {
    Room_UnlinkInstance(this);
    BRObjectBase::DetachWeakRefs();
}
