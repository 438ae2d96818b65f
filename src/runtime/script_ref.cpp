#include "runtime/script_ref.h"

#include "base/memory_bucket.h"
#include "runtime/collector_internal.h"
#include "runtime/object_table.h"

namespace {

// A value held inside the object itself (not in a cell): on the collector thread a string or
// array payload moves into a fresh cell for the decref list, since the object is deleted before
// the main thread releases it.
void ReleaseEmbeddedOnThread(RValue* value, GCFreePool* pool) {
    const uint32_t kind = value->kind & KIND_MASK;
    if (pool && (kind == VALUE_STRING || kind == VALUE_ARRAY)) {
        if (auto* cell = static_cast<RValue*>(ValueCellPool().Alloc(false))) {
            *cell = *value;
            GCFreePool_PushValue(pool, cell, true);
            RValue_InitUnset(value);
            return;
        }
    }
    RValue_Release(value);
    RValue_InitUnset(value);
}

} // namespace

CScriptRef::CScriptRef(uint32_t defaultVariableKind)
    : BRObjectBase(OBJECT_DEFAULT_SLOT_COUNT, defaultVariableKind) {
    RValue_InitUnset(&m_scope);
    m_scope.flags = 0;
    RValue_InitUnset(&m_boundSelf);
    m_boundSelf.flags = 0;
    BRObjectBase_Register(this, OBJECT_KIND_SCRIPTREF);
}

CScriptRef::~CScriptRef() {
    RValue_Release(&m_scope);
    RValue_Release(&m_boundSelf);
}

bool CScriptRef::Mark(uint32_t* markBitmap, uint32_t bitmapBits) {
    if (!BRObjectBase::Mark(markBitmap, bitmapBits)) return false;
    GC_MarkValue(&m_scope, this);
    GC_MarkValue(&m_boundSelf, this);
    GC_PushToMarkStack(m_staticStruct, false);
    return true;
}

void CScriptRef::ThreadFree(bool reuse, GCFreePool* pool) {
    ReleaseVariables(reuse, pool);
    ReleaseEmbeddedOnThread(&m_scope, pool);
    ReleaseEmbeddedOnThread(&m_boundSelf, pool);
    m_prototype = nullptr;
    delete this;
}
