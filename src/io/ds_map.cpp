#include "io/ds_map.h"

#include <cstdarg>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "io/async_requests.h"
#include "runtime/value.h"

namespace {

// Entries own their values (released with the map).
struct DsMapRecord {
    std::map<std::string, RValue> entries;
    ~DsMapRecord() {
        for (auto& entry : entries) RValue_Release(&entry.second);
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

void Store(DsMapRecord* map, const char* key, const RValue& value) {
    RValue& slot = map->entries.try_emplace(key ? key : "", RValue{}).first->second;
    RValue_Release(&slot);
    slot = value;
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
    if (Find(index)) Table()[static_cast<size_t>(index)].reset();
}

bool DsMap_AddRealValue(int32_t index, const char* key, double value) {
    std::lock_guard<Mutex> lock(DsMutex());
    DsMapRecord* map = Find(index);
    if (!map) return false;
    RValue v;
    RValue_InitReal(&v, value);
    Store(map, key, v);
    return true;
}

bool DsMap_AddStringValue(int32_t index, const char* key, const char* text) {
    std::lock_guard<Mutex> lock(DsMutex());
    DsMapRecord* map = Find(index);
    if (!map) return false;
    RValue v;
    RValue_InitUndefined(&v);
    RValue_SetString(&v, text);
    Store(map, key, v);
    return true;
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
    RValue_Assign(out, &it->second);
    return true;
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

void Ds_DestroyAll() {
    {
        std::lock_guard<Mutex> lock(DsMutex());
        for (auto& map : Table()) map.reset();
    }
    g_AsyncLoad = -1;
}

int32_t DsMap_TableLength() {
    std::lock_guard<Mutex> lock(DsMutex());
    return static_cast<int32_t>(Table().size());
}

RValue* DsMap_ValueAt(int32_t index, int32_t position, const char** key) {
    std::lock_guard<Mutex> lock(DsMutex());
    DsMapRecord* map = Find(index);
    if (!map || position < 0 || static_cast<size_t>(position) >= map->entries.size()) return nullptr;
    auto it = map->entries.begin();
    std::advance(it, position);
    if (key) *key = it->first.c_str();
    return &it->second;
}
