#include "io/ds_map.h"

#include <cstdarg>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "io/async_requests.h"
#include "io/ds_list.h"
#include "runtime/conversions.h"
#include "runtime/value.h"

namespace {

struct DsMapEntry {
    RValue value;
    DsMark mark;
};

// Entries own their values (released with the map).
struct DsMapRecord {
    std::map<std::string, DsMapEntry> entries;
    bool clearing = false; // a cascade that comes back to this map passes it over
    ~DsMapRecord() { Clear(); }
    // The cascade first, then the values: a marked value names a structure that goes with it.
    void Clear() {
        std::map<std::string, DsMapEntry> old;
        old.swap(entries);
        clearing = true;
        for (auto& entry : old) {
            if (entry.second.mark != DS_MARK_NONE) Ds_DestroyMarked(entry.second.mark, entry.second.value);
            RValue_Release(&entry.second.value);
        }
        clearing = false;
    }
};

std::vector<std::unique_ptr<DsMapRecord>>& Table() {
    static auto* table = new std::vector<std::unique_ptr<DsMapRecord>>(); // lives for the process
    return *table;
}

DsMapRecord* Find(int32_t index) {
    auto& table = Table();
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)].get()
                                                                   : nullptr;
}

// Takes the value over (no reference added); a replaced value's mark is dropped without
// destroying anything.
void Store(DsMapRecord* map, const char* key, const RValue& value, DsMark mark = DS_MARK_NONE) {
    DsMapEntry& slot =
        map->entries.try_emplace(key ? key : "", DsMapEntry{RValue{}, DS_MARK_NONE}).first->second;
    RValue_Release(&slot.value);
    slot.value = value;
    slot.mark = mark;
}

// Adds under the lock -> false when no map has the index.
template <typename Make>
bool Add(int32_t index, const char* key, Make make, DsMark mark = DS_MARK_NONE) {
    std::lock_guard<Mutex> lock(DsMutex());
    DsMapRecord* map = Find(index);
    if (!map) return false;
    RValue v;
    RValue_InitUndefined(&v);
    make(&v);
    Store(map, key, v, mark);
    return true;
}

} // namespace

Mutex& DsMutex() {
    static Mutex* mutex = new Mutex("DsMutex"); // lives for the process
    return *mutex;
}

int32_t CreateDsMap(int32_t count, ...) {
    std::lock_guard<Mutex> lock(DsMutex());
    auto map = std::make_unique<DsMapRecord>();
    va_list args;
    va_start(args, count);
    for (int32_t i = 0; i < count; ++i) {
        const char* key = va_arg(args, const char*);
        const double number = va_arg(args, double);
        const char* text = va_arg(args, const char*);
        RValue value;
        if (text) {
            RValue_InitUndefined(&value);
            RValue_SetString(&value, text);
        } else {
            RValue_InitReal(&value, number);
        }
        Store(map.get(), key, value);
    }
    va_end(args);
    Table().push_back(std::move(map));
    return static_cast<int32_t>(Table().size() - 1);
}

void DestroyDsMap(int32_t index) {
    std::lock_guard<Mutex> lock(DsMutex());
    const DsMapRecord* map = Find(index);
    if (!map || map->clearing) return;
    // Out of its slot before its entries go: a cascade that comes back to it finds nothing.
    std::unique_ptr<DsMapRecord> owned = std::move(Table()[static_cast<size_t>(index)]);
    owned.reset();
}

bool DsMap_AddRealValue(int32_t index, const char* key, double value) {
    return Add(index, key, [value](RValue* v) { RValue_InitReal(v, value); });
}

bool DsMap_AddStringValue(int32_t index, const char* key, const char* text) {
    return Add(index, key, [text](RValue* v) { RValue_SetString(v, text); });
}

bool DsMap_AddInt64Value(int32_t index, const char* key, int64_t value) {
    return Add(index, key, [value](RValue* v) { RValue_InitInt64(v, value); });
}

bool DsMap_AddBool(int32_t index, const char* key, bool value) {
    return Add(index, key, [value](RValue* v) { RValue_InitBool(v, value ? 1 : 0); });
}

bool DsMap_AddValue(int32_t index, const char* key, const RValue* value) {
    return Add(index, key, [value](RValue* v) {
        if (value) RValue_CopyInit(v, value);
    });
}

bool DsMap_AddList(int32_t index, const char* key, int32_t list) {
    return Add(
        index, key, [list](RValue* v) { RValue_InitReal(v, list); }, DS_MARK_LIST);
}

void DsMap_Clear(int32_t index) {
    std::lock_guard<Mutex> lock(DsMutex());
    if (DsMapRecord* map = Find(index)) map->Clear();
}

bool DsMap_Exists(int32_t index) {
    std::lock_guard<Mutex> lock(DsMutex());
    return Find(index) != nullptr;
}

bool DsMap_FindValue(int32_t index, const char* key, RValue* out) {
    std::lock_guard<Mutex> lock(DsMutex());
    RValue_AssignUndefined(out);
    DsMapRecord* map = Find(index);
    if (!map || !key) return false;
    auto it = map->entries.find(key);
    if (it == map->entries.end()) return false;
    RValue_Assign(out, &it->second.value);
    return true;
}

DsMark DsMap_FindMark(int32_t index, const char* key) {
    std::lock_guard<Mutex> lock(DsMutex());
    DsMapRecord* map = Find(index);
    if (!map || !key) return DS_MARK_NONE;
    auto it = map->entries.find(key);
    return it == map->entries.end() ? DS_MARK_NONE : it->second.mark;
}

int32_t DsMap_Size(int32_t index) {
    std::lock_guard<Mutex> lock(DsMutex());
    DsMapRecord* map = Find(index);
    return map ? static_cast<int32_t>(map->entries.size()) : -1;
}

int32_t DsMap_LiveCount() {
    std::lock_guard<Mutex> lock(DsMutex());
    int32_t n = 0;
    for (const auto& map : Table()) n += map != nullptr;
    return n;
}

void Ds_DestroyMarked(DsMark mark, const RValue& value) {
    const int32_t index = RValue_ToInt32(&value);
    if (mark == DS_MARK_MAP)
        DestroyDsMap(index);
    else if (mark == DS_MARK_LIST)
        DsList_Destroy(index);
}

void Ds_DestroyAll() {
    {
        std::lock_guard<Mutex> lock(DsMutex());
        for (size_t i = 0; i < Table().size(); ++i) DestroyDsMap(static_cast<int32_t>(i));
        DsList_DestroyAll();
    }
    g_AsyncLoad = -1;
}
