#include "runtime/value.h"

#include "runtime/array.h"
#include "runtime/collector.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/string_record.h"

void RValue_InitRef(RValue* v, int32_t assetTaggedId) {
    uint32_t type = static_cast<uint32_t>(assetTaggedId) >> 24;
    int32_t index = assetTaggedId & 0xFFFFFF;
    int32_t refType;
    if (type == 14)
        refType = REFTYPE_INSTANCE;
    else if (type == 15)
        refType = REFTYPE_PARTICLE_SYSTEM_INSTANCE;
    else
        refType = REFTYPE_ASSET_BASE + static_cast<int32_t>(type);
    RValue_InitRefValue(v, refType, index);
}

void RValue_CopyRefSlow(RValue* dest, const RValue* src) {
    switch (src->kind) {
    case VALUE_ARRAY: {
        RValueArray* array = src->pArray;
        dest->pArray = array;
        if (!array) return;
        if (g_ArrayCopyOnWrite) {
            ++array->refCount;
            if (array->ownerStamp == 0) array->ownerStamp = g_CurrentArrayOwner;
        }
        GC_WriteBarrier(GCContainerStack_Top(), array->wrapper);
        return;
    }
    case VALUE_OBJECT:
        dest->pObj = src->pObj;
        if (src->pObj) GC_WriteBarrier(GCContainerStack_Top(), src->pObj);
        return;
    default:
        return;
    }
}

void RValue_FreePayloadSlow(RValue* v) {
    switch (v->kind) {
    case VALUE_ARRAY:
        // The record itself belongs to the collector; only the count and owner change.
        if (g_ArrayCopyOnWrite && v->pArray) {
            --v->pArray->refCount;
            if (v->pArray->ownerStamp == 0) v->pArray->ownerStamp = g_CurrentArrayOwner;
        }
        return;
    case VALUE_PTR:
        if ((v->flags & VALUE_FLAG_OWNS_PTR) && v->ptr) delete static_cast<NativeObject*>(v->ptr);
        return;
    default:
        return;
    }
}

void RValue_AssignObject(RValue* v, BRObjectBase* object) {
    RValue_Release(v);
    RValue_InitObject(v, object);
    GC_WriteBarrier(GCContainerStack_Top(), object);
}

const char* RValue_GetCString(const RValue* v) {
    if (v->kind == VALUE_STRING && v->pString) return v->pString->text;
    return EmptyText();
}
