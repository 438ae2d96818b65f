#include "io/ds_list.h"

#include <memory>
#include <mutex>
#include <vector>

#include "runtime/value.h"

namespace {

struct DsListSlot {
    RValue value;
    DsMark mark;
};

struct DsListRecord {
    std::vector<DsListSlot> values;
    bool clearing = false; // a cascade that comes back to this list passes it over
    ~DsListRecord() { Clear(); }
    void Clear() {
        std::vector<DsListSlot> old;
        old.swap(values);
        clearing = true;
        for (DsListSlot& slot : old) {
            if (slot.mark != DS_MARK_NONE) Ds_DestroyMarked(slot.mark, slot.value);
            RValue_Release(&slot.value);
        }
        clearing = false;
    }
};

std::vector<std::unique_ptr<DsListRecord>>& Table() {
    static auto* table = new std::vector<std::unique_ptr<DsListRecord>>(); // lives for the process
    return *table;
}

DsListRecord* Find(int32_t index) {
    auto& table = Table();
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)].get()
                                                                   : nullptr;
}

DsListSlot* SlotAt(int32_t list, int32_t position) {
    DsListRecord* record = Find(list);
    if (!record || position < 0 || static_cast<size_t>(position) >= record->values.size()) return nullptr;
    return &record->values[static_cast<size_t>(position)];
}

} // namespace

int32_t DsList_Create() {
    std::lock_guard<Mutex> lock(DsMutex());
    Table().push_back(std::make_unique<DsListRecord>());
    return static_cast<int32_t>(Table().size() - 1);
}

bool DsList_Exists(int32_t list) {
    std::lock_guard<Mutex> lock(DsMutex());
    return Find(list) != nullptr;
}

int32_t DsList_Size(int32_t list) {
    std::lock_guard<Mutex> lock(DsMutex());
    DsListRecord* record = Find(list);
    return record ? static_cast<int32_t>(record->values.size()) : -1;
}

bool DsList_Add(int32_t list, const RValue* value) {
    std::lock_guard<Mutex> lock(DsMutex());
    DsListRecord* record = Find(list);
    if (!record) return false;
    DsListSlot slot{RValue{}, DS_MARK_NONE};
    RValue_InitUndefined(&slot.value);
    if (value) RValue_CopyInit(&slot.value, value);
    record->values.push_back(slot);
    return true;
}

bool DsList_Mark(int32_t list, int32_t position, DsMark mark) {
    std::lock_guard<Mutex> lock(DsMutex());
    DsListSlot* slot = SlotAt(list, position);
    if (!slot) return false;
    slot->mark = mark;
    return true;
}

bool DsList_FindValue(int32_t list, int32_t position, RValue* out) {
    std::lock_guard<Mutex> lock(DsMutex());
    RValue_AssignUndefined(out);
    DsListSlot* slot = SlotAt(list, position);
    if (!slot) return false;
    RValue_Assign(out, &slot->value);
    return true;
}

DsMark DsList_FindMark(int32_t list, int32_t position) {
    std::lock_guard<Mutex> lock(DsMutex());
    DsListSlot* slot = SlotAt(list, position);
    return slot ? slot->mark : DS_MARK_NONE;
}

void DsList_Clear(int32_t list) {
    std::lock_guard<Mutex> lock(DsMutex());
    if (DsListRecord* record = Find(list)) record->Clear();
}

void DsList_Destroy(int32_t list) {
    std::lock_guard<Mutex> lock(DsMutex());
    const DsListRecord* record = Find(list);
    if (!record || record->clearing) return;
    // Out of its slot before its values go: a cascade that comes back to it finds nothing.
    std::unique_ptr<DsListRecord> owned = std::move(Table()[static_cast<size_t>(list)]);
    owned.reset();
}

int32_t DsList_LiveCount() {
    std::lock_guard<Mutex> lock(DsMutex());
    int32_t n = 0;
    for (const auto& record : Table()) n += record != nullptr;
    return n;
}

void DsList_DestroyAll() {
    std::lock_guard<Mutex> lock(DsMutex());
    for (size_t i = 0; i < Table().size(); ++i) DsList_Destroy(static_cast<int32_t>(i));
}
