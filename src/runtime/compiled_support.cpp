#include "runtime/compiled_support.h"

#include "base/memory_manager.h"
#include "runtime/collector.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/variable_names.h"
#include "runtime/with_iterator.h"

namespace {

// The memory reports group the runtime's code allocations under these two lines.
constexpr int kCodeMainAllocLine = 2021;
constexpr int kCodeMainReallocLine = 2026;

// The plain own-variable lookup of static structs.
void StaticGetOwnProperty(BRObjectBase* object, RValue* out, const char* name) {
    const int32_t id = Variable_FindId(name);
    RValue* cell = id < 0 ? nullptr : object->FindVar(id);
    if (cell) RValue_Assign(out, cell);
}

} // namespace

void ArgumentVector_Init(ArgumentVector* vector, int32_t givenCount, int32_t declaredCount,
                         RValue* const* given) {
    if (givenCount < 0) givenCount = 0;
    const int32_t n = givenCount > declaredCount ? givenCount : declaredCount;
    vector->count = n;
    if (n <= 0) {
        vector->count = 0;
        vector->pointers = nullptr;
        return;
    }
    const uint64_t bytes = static_cast<uint64_t>(n) * (sizeof(RValue*) + sizeof(RValue));
    auto* pointers = static_cast<RValue**>(CodeMain_Alloc(bytes));
    auto* values = reinterpret_cast<RValue*>(pointers + n);
    for (int32_t i = 0; i < n; ++i) {
        if (i < givenCount && given && given[i]) {
            RValue_CopyInit(&values[i], given[i]);
        } else {
            values[i].v64 = 0;
            values[i].flags = 0;
            values[i].kind = VALUE_UNDEFINED;
        }
        pointers[i] = &values[i];
    }
    vector->pointers = pointers;
}

void ArgumentVector_Free(ArgumentVector* vector) {
    if (vector->pointers) {
        auto* values = reinterpret_cast<RValue*>(vector->pointers + vector->count);
        for (int32_t i = 0; i < vector->count; ++i) {
            RValue_Release(&values[i]);
            values[i].v64 = 0;
            values[i].flags = 0;
            values[i].kind = VALUE_UNDEFINED;
        }
        MemMgr_Free(vector->pointers);
    }
    vector->pointers = nullptr;
    vector->count = 0;
}

void WithIterator_Free(WithIterator* iterator) {
    MemMgr_Free(iterator->targets);
    iterator->targets = nullptr;
    iterator->cursor = 0;
}

void* CodeMain_Alloc(uint64_t size) {
    return MemoryManager_Alloc(size, __FILE__, kCodeMainAllocLine, false);
}

void* CodeMain_Realloc(void* block, uint64_t size) {
    return MemoryManager_Realloc(block, size, __FILE__, kCodeMainReallocLine, false);
}

BRObjectBase* StaticStruct_Create() {
    BRObjectBase* object = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    object->m_className = "[[Method]]";
    object->m_prototype = StructPrototype();
    GC_WriteBarrier(object, object->m_prototype);
    object->m_getOwnProperty = StaticGetOwnProperty;
    object->m_flags |= OBJFLAG_EXTENSIBLE;
    GlobalObjectContainer_Add(object);
    return object;
}
