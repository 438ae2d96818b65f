#include "runtime/variable_names.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/memory_manager.h"
#include "base/murmur_hash.h"
#include "runtime/builtin_variables.h"
#include "runtime/compiled_code.h"
#include "runtime/open_hash_map.h"
#include "runtime/variable_map.h"

namespace {

char* CopyName(const char* name) {
    const size_t length = strlen(name);
    char* copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    memcpy(copy, name, length + 1);
    return copy;
}

// The name map: name -> id, owning a copy of every name it holds. MurmurHash3 of the name (seed 0)
// kept as 31 bits; 8 buckets at creation.
struct NameKeyTraits {
    static int32_t Hash(const char* const& name) {
        return static_cast<int32_t>(MurmurHash3(name, static_cast<int32_t>(strlen(name)), 0) & 0x7FFFFFFF);
    }
    static bool Equal(const char* const& a, const char* const& b) { return strcmp(a, b) == 0; }
};

class NameIdMap {
public:
    NameIdMap() : map_(8, [](const char** key, int32_t*) { MemMgr_Free(const_cast<char*>(*key)); }) {}
    int32_t Find(const char* name) const {
        const int32_t* id = map_.Find(name);
        return id ? *id : -1;
    }
    void Insert(const char* name, int32_t id) {
        if (int32_t* existing = map_.Find(name)) {
            *existing = id;
            return;
        }
        map_.Insert(CopyName(name), id);
    }
    void Clear() { map_.Destroy(); }

private:
    OpenHashMap<const char*, int32_t, NameKeyTraits> map_;
};

struct VariableTables {
    std::vector<char*> globalNames; // global-variable names in registration order (owned copies)
    std::vector<char*> names;       // by id - 100000; null where no name was placed (owned copies)
    NameIdMap map;
};

VariableTables& Tables() {
    static VariableTables* tables = new VariableTables(); // lives for the process
    return *tables;
}

void FreeNames(std::vector<char*>& list) {
    for (char* name : list) MemMgr_Free(name);
    list.clear();
}

// Ids given ahead of time (slots, Variable_MapName) may place a name past the used count; the
// table grows to hold it, up to this many positions.
constexpr size_t kMaxPlacedPosition = size_t(1) << 24;

// Records name at a table position (growing the table) and in the map.
void PlaceName(const char* name, int32_t position) {
    VariableTables& t = Tables();
    if (position < 0 || static_cast<size_t>(position) >= kMaxPlacedPosition) return;
    if (static_cast<size_t>(position) >= t.names.size())
        t.names.resize(static_cast<size_t>(position) + 1, nullptr);
    if (!t.names[position]) t.names[position] = CopyName(name);
    t.map.Insert(name, VARIABLE_ID_FIRST_USER + position);
}

int32_t NewName(const char* name) {
    const int32_t position = static_cast<int32_t>(Tables().names.size());
    PlaceName(name, position);
    return VARIABLE_ID_FIRST_USER + position;
}

} // namespace

bool Variable_NameTableExists() {
    return true;
}

namespace {
uint32_t g_TableStarts = 1; // counts Code_Variable_Init calls: kept ids of an older count are stale
} // namespace

uint32_t Variable_TableStarts() {
    return g_TableStarts;
}

int32_t KeptVariableId::Get() {
    if (tables_ != g_TableStarts) {
        id_ = Variable_IdForName(name_);
        tables_ = g_TableStarts;
    }
    return id_;
}

void Code_Variable_Init(int32_t globalCount, int32_t variableCount, int32_t) {
    ++g_TableStarts;
    VariableTables& t = Tables();
    FreeNames(t.globalNames);
    FreeNames(t.names);
    t.map.Clear();
    // The counts are hints (a data file may state any): the tables grow past them as needed.
    constexpr int32_t kMostReserved = 1 << 16;
    if (globalCount > 0) t.globalNames.reserve(static_cast<size_t>(std::min(globalCount, kMostReserved)));
    if (variableCount > 0) t.names.reserve(static_cast<size_t>(std::min(variableCount, kMostReserved)));
}

int32_t Variable_LookupId(const char* name) {
    if (!name) return -1;
    return Tables().map.Find(name);
}

int32_t Variable_FindId(const char* name) {
    if (!name) return -1;
    const int32_t id = Tables().map.Find(name);
    if (id >= 0) return id;
    return BuiltinVariable_FindIndex(name);
}

int32_t Variable_IdForName(const char* name) {
    if (!name) return -1;
    const int32_t id = Variable_FindId(name);
    return id >= 0 ? id : NewName(name);
}

int32_t Variable_FindOrAddName(const char* name) {
    return Variable_IdForName(name);
}
int32_t Variable_IdForSlotName(const char* name) {
    return Variable_IdForName(name);
}

void Variable_MapName(const char* name, int32_t id) {
    if (!name || id < VARIABLE_ID_FIRST_USER) return;
    PlaceName(name, id - VARIABLE_ID_FIRST_USER);
}

const char* Variable_NameOfId(int32_t id) {
    if (id < VARIABLE_ID_FIRST_USER) return BuiltinVariable_GetName(id);
    const VariableTables& t = Tables();
    const size_t position = static_cast<size_t>(id - VARIABLE_ID_FIRST_USER);
    if (position >= t.names.size() || !t.names[position]) return "<unknown variable>";
    return t.names[position];
}

bool Variable_IdHasName(int32_t id) {
    if (id < 0) return false;
    if (id < VARIABLE_ID_FIRST_USER) return id < BuiltinVariable_Count();
    const VariableTables& t = Tables();
    const size_t position = static_cast<size_t>(id - VARIABLE_ID_FIRST_USER);
    return position < t.names.size() && t.names[position] != nullptr;
}

int32_t Variable_NameCount() {
    return static_cast<int32_t>(Tables().names.size());
}

int32_t Variable_AddGlobalName(const char* name) {
    if (!name) return -1;
    const int32_t id = Variable_IdForSlotName(name);
    Tables().globalNames.push_back(CopyName(name));
    return id;
}

int32_t Variable_GlobalNameCount() {
    return static_cast<int32_t>(Tables().globalNames.size());
}

const char* Variable_GlobalName(int32_t position) {
    const VariableTables& t = Tables();
    if (position < 0 || static_cast<size_t>(position) >= t.globalNames.size()) return nullptr;
    return t.globalNames[position];
}

int32_t Variable_BindGlobalSlots(NameSlot* const* slots, int32_t globalCount) {
    int32_t bound = 0;
    for (; slots && bound < globalCount && slots[bound]; ++bound) {
        NameSlot* slot = slots[bound];
        slot->id = slot->name ? Variable_AddGlobalName(slot->name) : -1;
    }
    return bound;
}

namespace {

// The slot's id for a variable name (-1 without a name).
int32_t BindVariableSlot(const NameSlot* slot) {
    if (!slot->name) return -1;
    if (slot->id >= VARIABLE_ID_FIRST_USER) {
        // An id chosen ahead of time is kept unless it would give the name a second id or the
        // position a second name.
        const int32_t known = Variable_FindId(slot->name);
        if (known >= 0) return known;
        const VariableTables& t = Tables();
        const size_t position = static_cast<size_t>(slot->id - VARIABLE_ID_FIRST_USER);
        if (position < kMaxPlacedPosition && (position >= t.names.size() || !t.names[position])) {
            PlaceName(slot->name, static_cast<int32_t>(position));
            return slot->id;
        }
    }
    return Variable_FindOrAddName(slot->name);
}

} // namespace

int32_t Variable_BindVariableSlots(NameSlot* const* slots) {
    int32_t bound = 0;
    for (; slots && slots[bound]; ++bound) {
        NameSlot* slot = slots[bound];
        slot->id = BindVariableSlot(slot);
        slot->ownHash = slot->id >= BUILTIN_VARIABLE_ID_LIMIT
                            ? static_cast<uint32_t>(VariableMap_Hash(slot->id))
                            : 0x80000000u;
        // What the slot learned of layouts was learned for its old id.
        slot->layoutKey = 0xFFFFFFFFu;
        slot->layoutOffset = 0;
        slot->layoutMiss = 0;
    }
    return bound;
}
