#include "sequence/sequence_manager.h"

#include <cstring>
#include <vector>

#include "runtime/calls.h"
#include "runtime/collector.h"
#include "runtime/script_ref.h"
#include "sequence/sequence.h"

namespace {

// A table of slots with its used count; its length is the vector's size.
template <typename T>
struct Table {
    std::vector<T*> slots;
    int32_t used = 0;

    T* Get(int32_t index) const {
        return index >= 0 && static_cast<size_t>(index) < slots.size() ? slots[static_cast<size_t>(index)]
                                                                       : nullptr;
    }
    int32_t Add(T* entry) {
        if (static_cast<size_t>(used) == slots.size())
            slots.resize(slots.empty() ? 1 : slots.size() * 2, nullptr);
        size_t slot = 0;
        while (slots[slot]) ++slot;
        slots[slot] = entry;
        ++used;
        GlobalObjectContainer_Add(entry);
        return static_cast<int32_t>(slot);
    }
    // The entry's own index names its slot; nothing for an entry not in the table.
    void Remove(T* entry) {
        if (Get(entry->m_index) != entry) return;
        slots[static_cast<size_t>(entry->m_index)] = nullptr;
        --used;
        Release(entry);
    }
    void Clear() {
        for (T* entry : slots) {
            if (entry) Release(entry);
        }
        slots.clear();
        slots.shrink_to_fit();
        used = 0;
    }
    // Left to the collector; freed at once while it is off.
    static void Release(T* entry) {
        GlobalObjectContainer_Remove(entry);
        if (!GC_IsEnabled()) delete entry;
    }
};

Table<CSequence>& Sequences() {
    static auto* table = new Table<CSequence>(); // lives for the process
    return *table;
}
Table<CSequenceInstance>& Instances() {
    static auto* table = new Table<CSequenceInstance>();
    return *table;
}

const char* EventVariable(int32_t type, int32_t subtype) {
    switch (type) {
    case SEQUENCE_EVENT_CREATE:
        return "event_create";
    case SEQUENCE_EVENT_DESTROY:
        return "event_destroy";
    case SEQUENCE_EVENT_CLEAN_UP:
        return "event_clean_up";
    case SEQUENCE_EVENT_STEP:
        return subtype == 0   ? "event_step"
               : subtype == 1 ? "event_step_begin"
               : subtype == 2 ? "event_step_end"
                              : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

CSequence* SequenceManager::GetSequence(int32_t index) {
    return Sequences().Get(index);
}

CSequence* SequenceManager::FindSequenceByName(const char* name) {
    if (!name) return nullptr;
    for (CSequence* sequence : Sequences().slots) {
        if (sequence && sequence->m_name && strcmp(sequence->m_name, name) == 0) return sequence;
    }
    return nullptr;
}

bool SequenceManager::IsSequence(const BRObjectBase* object) {
    if (!object) return false;
    for (const CSequence* sequence : Sequences().slots) {
        if (sequence == object) return true;
    }
    return false;
}

CSequence* SequenceManager::CreateSequence() {
    auto* sequence = new CSequence();
    sequence->m_index = Sequences().Add(sequence);
    return sequence;
}

void SequenceManager::DestroySequence(CSequence* sequence) {
    if (sequence) Sequences().Remove(sequence);
}

int32_t SequenceManager::SequenceCount() {
    return static_cast<int32_t>(Sequences().slots.size());
}

CSequenceInstance* SequenceManager::CreateInstance() {
    auto* instance = new CSequenceInstance();
    instance->m_index = Instances().Add(instance);
    return instance;
}

CSequenceInstance* SequenceManager::GetInstance(int32_t index) {
    return Instances().Get(index);
}

void SequenceManager::DestroyInstance(CSequenceInstance* instance) {
    if (instance) Instances().Remove(instance);
}

int32_t SequenceManager::InstanceCount() {
    return Instances().used;
}

void SequenceManager::PerformInstanceEvent(CSequenceInstance* instance, int32_t type, int32_t subtype) {
    const char* name = EventVariable(type, subtype);
    CSequence* sequence = instance ? GetSequence(instance->m_sequence) : nullptr;
    if (!name || !sequence) return;
    RValue* cell = BRObjectBase_FindVarByName(sequence, name);
    CScriptRef* method = cell ? RValue_AsMethod(cell) : nullptr;
    if (!method) return;
    // The stored method stays unbound afterwards.
    RValue_Release(&method->m_boundSelf);
    RValue_InitUnset(&method->m_boundSelf);
    RValue function; // the method held for the call, should the event replace the variable
    RValue_CopyInit(&function, cell);
    RValue result;
    RValue_InitUndefined(&result);
    struct Held {
        RValue* function;
        RValue* result;
        ~Held() {
            RValue_Release(result);
            RValue_Release(function);
        }
    } held{&function, &result};
    Method_Invoke(instance, &result, &function, 0, nullptr);
}

void SequenceManager::Clear() {
    Sequences().Clear();
    Instances().Clear();
}
