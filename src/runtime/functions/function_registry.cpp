#include "runtime/functions/function_registry.h"

#include <cstring>
#include <vector>

#include "base/memory_manager.h"
#include "runtime/error_report.h"
#include "runtime/functions/extension_functions.h"
#include "runtime/scripts/script.h"

namespace {

BuiltinFunctionRecord* g_Records = nullptr;
int32_t g_Count = 0;
int32_t g_Capacity = 0;

constexpr int32_t kGrowth = 500;

uint64_t Fnv1a(const char* name) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        hash ^= *p;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Name -> record index: open addressing with linear probing over a power-of-two bucket array,
// keyed by the FNV-1a hash and compared by the name's bytes. Kept at most half full.
class NameIndex {
public:
    int32_t Find(const char* name) const {
        if (buckets_.empty()) return -1;
        const uint64_t hash = Fnv1a(name);
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Bucket& b = buckets_[i];
            if (b.record < 0) return -1;
            if (b.hash == hash && strcmp(g_Records[b.record].name, name) == 0) return b.record;
        }
    }
    // Maps the name to `record`, replacing an existing mapping.
    void Set(const char* name, int32_t record) {
        if ((count_ + 1) * 2 > buckets_.size()) Grow();
        const uint64_t hash = Fnv1a(name);
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            Bucket& b = buckets_[i];
            if (b.record < 0) {
                b = {hash, record};
                ++count_;
                return;
            }
            if (b.hash == hash && strcmp(g_Records[b.record].name, name) == 0) {
                b.record = record;
                return;
            }
        }
    }

    void Clear() {
        buckets_.clear();
        mask_ = 0;
        count_ = 0;
    }

private:
    struct Bucket {
        uint64_t hash;
        int32_t record; // -1 empty
    };
    void Grow() {
        std::vector<Bucket> old = std::move(buckets_);
        buckets_.assign(old.empty() ? 1024 : old.size() * 2, Bucket{0, -1});
        mask_ = buckets_.size() - 1;
        count_ = 0;
        for (const Bucket& b : old) {
            if (b.record < 0) continue;
            size_t i = b.hash & mask_;
            while (buckets_[i].record >= 0) i = (i + 1) & mask_;
            buckets_[i] = b;
            ++count_;
        }
    }
    std::vector<Bucket> buckets_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

NameIndex& Index() {
    static NameIndex* index = new NameIndex(); // lives for the process
    return *index;
}

} // namespace

void Function_Add(const char* name, BuiltinFunction function, int32_t argumentCount, bool) {
    if (!name) return;
    if (g_Count >= g_Capacity) {
        const int32_t capacity = g_Capacity + kGrowth;
        auto* records = static_cast<BuiltinFunctionRecord*>(
            MemMgr_Realloc(g_Records, static_cast<uint64_t>(capacity) * sizeof(BuiltinFunctionRecord)));
        if (!records) return;
        g_Records = records;
        g_Capacity = capacity;
    }
    const bool duplicate = Index().Find(name) >= 0;
    g_Records[g_Count] = {name, function, argumentCount};
    Index().Set(name, g_Count);
    ++g_Count;
    // Reported last: the report may throw, and the registry is consistent by then.
    if (duplicate) ReportRuntimeError("Function_Add being called twice for the same function name %s", name);
}

void Function_GetInfo(int32_t index, const char** name, BuiltinFunction* function, int32_t* argumentCount) {
    if (index < 0 || index >= g_Count) return;
    if (name) *name = g_Records[index].name;
    if (function) *function = g_Records[index].function;
    if (argumentCount) *argumentCount = g_Records[index].argumentCount;
}

const BuiltinFunctionRecord* Function_Record(int32_t index) {
    return index >= 0 && index < g_Count ? &g_Records[index] : nullptr;
}

int32_t Function_Count() {
    return g_Count;
}

int32_t Function_Find(const char* name) {
    if (!name) return -1;
    return Index().Find(name);
}

void Function_Replace(const char* name, BuiltinFunction function) {
    const int32_t record = Function_Find(name);
    if (record >= 0) g_Records[record].function = function;
}

void Function_Free() {
    // The index goes with the records: its entries name records that no longer exist.
    Index().Clear();
    MemMgr_Free(g_Records);
    g_Records = nullptr;
    g_Count = 0;
    g_Capacity = 0;
}

bool Code_Function_Find(const char* name, int32_t* id) {
    *id = -1;
    if (!name || !*name) return false;
    const int32_t script = Script_IndexOfName(name);
    if (script >= 0) {
        *id = FUNCTION_ID_SCRIPT_BASE + script;
        return true;
    }
    const int32_t extension = Extension_FindFunctionId(name);
    if (extension >= 0) {
        *id = FUNCTION_ID_EXTENSION_BASE + extension;
        return true;
    }
    const int32_t builtin = Function_Find(name);
    if (builtin >= 0) {
        *id = builtin;
        return true;
    }
    return false;
}
