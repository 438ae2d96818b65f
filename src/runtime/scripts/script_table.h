// The script table's storage, shared by the files of the scripts folder.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/scripts/script.h"

// 64-bit FNV-1a over the name's bytes; transparent, so lookups take any text without a copy.
struct ScriptNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
};

struct ScriptTable {
    std::vector<CScript*> scripts;  // by index; null for an empty slot
    std::vector<std::string> names; // compiled names by index, "Missing Func" for an empty slot
    // compiled name -> index; a later script of an equal name takes the name
    std::unordered_map<std::string, int32_t, ScriptNameHash, std::equal_to<>> nameHash;
    // Lookup caches, made on first use; a cached miss is a null script.
    std::unordered_map<BuiltinFunction, CScript*> byFunction;
    std::unordered_map<int32_t, CScript*> byCodeIndex;
    int32_t functionScans = 0;       // table walks made by Script_FindByFunction
    std::vector<int32_t> globalInit; // GLOB code indices
};

ScriptTable& Scripts();

// The compiled rows scripts bind to (the loaded game's descriptor), or null.
const CompiledFunctionEntry* ScriptTable_CompiledRows();
