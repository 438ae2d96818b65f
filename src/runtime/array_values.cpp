#include "runtime/array_values.h"

#include <cstdarg>

#include "runtime/array.h"
#include "runtime/call_operations.h"
#include "runtime/collector.h"

namespace {

RValueArray* NewResultArray(RValue* result, int32_t n) {
    RValue_Release(result);
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->pArray = Array_Create();
    Array_SetLength(result->pArray, n < 0 ? 0 : n);
    return result->pArray;
}

} // namespace

void CreateRealArray(RValue* result, int32_t n, ...) {
    RValueArray* array = NewResultArray(result, n);
    va_list list;
    va_start(list, n);
    for (int32_t i = 0; i < array->length; ++i) RValue_InitReal(&array->items[i], va_arg(list, double));
    va_end(list);
}

void CreateRealArrayFrom(RValue* result, const double* values, int32_t n) {
    RValueArray* array = NewResultArray(result, n);
    for (int32_t i = 0; i < array->length; ++i) RValue_InitReal(&array->items[i], values[i]);
}

void CreateMixedArray(RValue* result, int32_t n, ...) {
    RValueArray* array = NewResultArray(result, n);
    va_list list;
    va_start(list, n);
    for (int32_t i = 0; i < array->length; ++i) {
        const double number = va_arg(list, double);
        const char* text = va_arg(list, const char*);
        if (text)
            RValue_InitString(&array->items[i], text);
        else
            RValue_InitReal(&array->items[i], number);
    }
    va_end(list);
}

void Array_PushValue2(RValueArray* array, const RValue* value) {
    const int32_t index = array->length;
    if (index >= array->capacity) {
        // Exactly one element more: the storage keeps its elements, the new slot is zeroed.
        Array_SetLength(array, index + 1);
    } else {
        array->length = index + 1;
    }
    RValue* slot = &array->items[index];
    Array_NoteStored(array, value->kind);
    RValue_InitUndefined(slot);
    GCContainer_Push(RValueArray_Wrapper(array));
    RValue_CopyInit(slot, value);
    GCContainer_Pop();
}

void Array_PushValue(RValue* array, const RValue* value) {
    if (!array || !value || (array->kind & KIND_MASK) != VALUE_ARRAY || !array->pArray) return;
    Array_PushValue2(array->pArray, value);
}

int32_t Value_ArrayLength(const RValue* value) {
    if (!value || (value->kind & KIND_MASK) != VALUE_ARRAY || !value->pArray) return -1;
    return value->pArray->length;
}
