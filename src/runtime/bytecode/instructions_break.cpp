// The break instruction (opcode 0xFF) by its subtype, the low 16 bits as a signed number:
//   0 breakpoint (stops only in the debugger's loop)   -1 chkindex   -2 pushaf   -3 popaf
//   -4 pushac   -5 setowner   -6 isstaticok   -7 setstatic   -8 savearef   -9 restorearef
//   -10 isnullish   -11 pushref   anything else: "Unhandled break instruction %08x"
//
// The array subtypes write multi-dimensional elements: pushac turns (array, index) into a pointer
// to the element, itself made an array, and records the array being written (the current array
// container, which popaf puts on the collector's container stack for the store); pushaf reads an
// element. savearef and restorearef keep the container across a nested access.
#include <cstring>

#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/static_struct.h"
#include "runtime/variable_access.h"

namespace {

constexpr int32_t kMaxArrayIndex = 32000;
constexpr int32_t kStaticsInitialised = 99999; // the static struct's reserved variable

struct ReleaseOnExit {
    RValue* value;
    ~ReleaseOnExit() { RValue_ReleaseNoexcept(value); }
};

// The value a stack slot holds, or the value a pointer in it designates.
RValue* Designated(RValue* held) {
    if ((held->kind & KIND_MASK) == VALUE_PTR && held->ptr) return static_cast<RValue*>(held->ptr);
    return held;
}

// Makes element `index` (at or past the length) part of the array: length index + 1, a short
// storage grown to 1.5 times its capacity when the grow flag is set and that is enough, else to the
// new length. False, the array unchanged, when the length cannot be represented or allocated.
bool ExtendTo(RValueArray* array, int32_t index) {
    const int64_t length = int64_t{index} + 1;
    if (length > INT32_MAX) return false;
    if (array->capacity < length) {
        int64_t capacity = length;
        const int64_t grown = int64_t{array->capacity} * 3 / 2;
        if ((array->flags & ARRAY_FLAG_GROW_BY_HALF) && grown >= length) capacity = grown;
        if (capacity > INT32_MAX) capacity = INT32_MAX;
        // A failed allocation is this instruction's range error, not the allocator's report.
        RValue* items;
        {
            ErrorSuppression quiet;
            items = static_cast<RValue*>(
                MemoryManager_Realloc(array->items, sizeof(RValue) * static_cast<uint64_t>(capacity),
                                      "Files/Code/VM_Exec", __LINE__, false));
        }
        if (!items) return false;
        memset(static_cast<void*>(items + array->capacity), 0,
               sizeof(RValue) * static_cast<size_t>(capacity - array->capacity));
        array->items = items;
        array->capacity = static_cast<int32_t>(capacity);
    }
    array->length = static_cast<int32_t>(length);
    return true;
}

uint8_t* CheckIndex(uint8_t* sp, VMFrame* f) {
    const int32_t index = VM_LoadAs<int32_t>(sp);
    if (index < 0)
        VM_ReportError(f, "Array index must be positive");
    else if (index >= kMaxArrayIndex)
        VM_ReportError(f, "Array index must be < %d", kMaxArrayIndex);
    return sp;
}

// pushaf: (array, index) becomes the element.
uint8_t* PushArrayElement(uint8_t* sp, VMFrame* f) {
    const int32_t index = VM_LoadAs<int32_t>(sp);
    sp += 4;
    RValue held = VM_Load(sp);
    VM_StoreUndefined(sp); // the slot's reference moves to `held`
    ReleaseOnExit release{&held};
    RValue out;
    RValue_InitUndefined(&out);
    out.flags = 0;
    ArrayIndexFailure_Clear();
    const bool ok = Array_IndexValue(&out, Designated(&held), f->self, index, false, false);
    VM_Store(sp, out);
    if (!ok && g_ArrayIndexFailure.failed) ArrayIndexFailure_Report();
    return sp;
}

// pushac: (array, index) becomes a pointer to the element, which is made an array; the array is
// the current array container.
uint8_t* PushArrayContainer(uint8_t* sp) {
    const int32_t index = VM_LoadAs<int32_t>(sp);
    sp += 4;
    RValue held = VM_Load(sp);
    VM_StoreUndefined(sp);
    ReleaseOnExit release{&held};
    RValue* value = Designated(&held);
    if ((value->kind & KIND_MASK) != VALUE_ARRAY) {
        ReportRuntimeError("variable is not an array");
        return sp;
    }
    RValueArray* array = value->pArray;
    if (!array || index < 0) {
        ReportRuntimeError("Variable Index [%d] out of range [%d]", index, array ? array->length : 0);
        return sp;
    }
    if (array->ownerStamp == 0) array->ownerStamp = g_CurrentArrayOwner;
    if (index >= array->length && !ExtendTo(array, index)) {
        ReportRuntimeError("Variable Index [%d] out of range [%d]", index, array->length);
        return sp;
    }
    RValue* element = &array->items[index];
    Array_NoteWritable(array);
    if (element->kind != VALUE_ARRAY) {
        RValue_Release(element);
        element->pArray = Array_Create();
        element->kind = VALUE_ARRAY;
        GC_WriteBarrier(array->wrapper, element->pArray->wrapper);
    }
    RValue pointer;
    pointer.ptr = element;
    pointer.flags = 0;
    pointer.kind = VALUE_PTR;
    VM_Store(sp, pointer);
    g_VMArrayContainer = array->wrapper;
    return sp;
}

// popaf: the value is stored at the index of the array cell a pointer designates.
uint8_t* PopArrayElement(uint8_t* sp) {
    const int32_t index = VM_LoadAs<int32_t>(sp);
    RValue cell = VM_Load(sp + 4);
    RValue value = VM_Load(sp + 20);
    sp += 36;
    ReleaseOnExit releaseCell{&cell};
    ReleaseOnExit releaseValue{&value};
    BRObjectBase* container = g_VMArrayContainer;
    g_VMArrayContainer = nullptr;
    if ((cell.kind & KIND_MASK) != VALUE_PTR || !cell.ptr) {
        ReportRuntimeError("Array setup incorrect");
        return sp;
    }
    ArrayIndexFailure_Clear();
    if (container) {
        ContainerStackScope scope(container);
        Array_SetElement(static_cast<RValue*>(cell.ptr), &value, nullptr, index);
    } else {
        Array_SetElement(static_cast<RValue*>(cell.ptr), &value, nullptr, index);
    }
    if (g_ArrayIndexFailure.failed) ArrayIndexFailure_Report();
    return sp;
}

uint8_t* IsStaticOk(uint8_t* sp, VMFrame* f) {
    bool initialised = false;
    if (f->code) {
        const RValue* cell = Code_StaticStructOf(f->code)->FindVar(kStaticsInitialised);
        initialised = cell && (cell->kind & KIND_MASK) != VALUE_UNSET;
    }
    sp -= 4;
    VM_StoreAs<int32_t>(sp, initialised ? 1 : 0);
    return sp;
}

void SetStatic(VMFrame* f) {
    if (!f->code) return;
    RValue* cell = BRObjectBase_FindOrAddVar(Code_StaticStructOf(f->code), kStaticsInitialised);
    RValue_AssignReal(cell, 1);
}

// isnullish: a pointer value that is null, or undefined; the value stays.
uint8_t* IsNullish(uint8_t* sp) {
    const RValue v = VM_Load(sp);
    const uint32_t kind = v.kind & KIND_MASK;
    const bool nullish = kind == VALUE_PTR ? v.ptr == nullptr : kind == VALUE_UNDEFINED;
    sp -= 4;
    VM_StoreAs<int32_t>(sp, nullish ? 1 : 0);
    return sp;
}

} // namespace

VM_HANDLER(VM_DoBreak) {
    const int32_t subtype = VM_Low16(word);
    switch (subtype) {
    case VM_BREAK_BREAKPOINT:
        return sp; // only the debug loop stops at a break word (runtime/bytecode/debug_loop.cpp)
    case VM_BREAK_CHKINDEX:
        return CheckIndex(sp, frame);
    case VM_BREAK_PUSHAF:
        return PushArrayElement(sp, frame);
    case VM_BREAK_POPAF:
        return PopArrayElement(sp);
    case VM_BREAK_PUSHAC:
        return PushArrayContainer(sp);
    case VM_BREAK_SETOWNER:
        g_CurrentArrayOwner = VM_LoadAs<int32_t>(sp);
        return sp + 4;
    case VM_BREAK_ISSTATICOK:
        return IsStaticOk(sp, frame);
    case VM_BREAK_SETSTATIC:
        SetStatic(frame);
        return sp;
    case VM_BREAK_SAVEAREF:
        g_VMSavedArrayContainer = g_VMArrayContainer;
        return sp;
    case VM_BREAK_RESTOREAREF:
        g_VMArrayContainer = g_VMSavedArrayContainer;
        g_VMSavedArrayContainer = nullptr;
        return sp;
    case VM_BREAK_ISNULLISH:
        return IsNullish(sp);
    case VM_BREAK_PUSHREF:
        return VM_DoPushRef(sp, operand);
    default:
        VM_ReportError(frame, "Unhandled break instruction %08x", static_cast<uint32_t>(subtype));
        return sp;
    }
}
