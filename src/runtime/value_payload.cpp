#include "runtime/value_payload.h"

#include "runtime/collector.h"

void RValue_CopyRefPayload(const RValue* source, RValue* destination) {
    switch (source->kind & KIND_MASK) {
    case VALUE_STRING:
        destination->pString = source->pString;
        if (source->pString) RefString_AddRef(source->pString);
        return;
    case VALUE_ARRAY:
        destination->pArray = source->pArray;
        if (source->pArray) GC_WriteBarrier(GCContainerStack_Top(), RValueArray_Wrapper(source->pArray));
        return;
    case VALUE_OBJECT:
        destination->pObj = source->pObj;
        if (source->pObj) GC_WriteBarrier(GCContainerStack_Top(), source->pObj);
        return;
    default:
        return;
    }
}
