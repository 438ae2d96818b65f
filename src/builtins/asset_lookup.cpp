#include "builtins/asset_lookup.h"

#include <cstring>

#include "base/console.h"
#include "runtime/array.h"
#include "runtime/functions/function_registry.h"
#include "runtime/ref_type.h"
#include "runtime/scripts/script.h"
#include "runtime/value.h"
#include "world/object_type.h"
#include "world/room_table.h"

namespace {

constexpr int32_t kKindCount = 14;
AssetFinder g_Finders[kKindCount] = {};

int32_t ByFinder(int32_t kind, const char* name) {
    return g_Finders[kind] ? g_Finders[kind](name) : -1;
}

} // namespace

void Asset_RegisterFinder(int32_t kind, AssetFinder finder) {
    if (kind >= 0 && kind < kKindCount) g_Finders[kind] = finder;
}

int32_t Asset_FindByName(const char* name, int32_t* kind) {
    if (!name) return -1;
    auto found = [kind](int32_t index, int32_t k) {
        if (index >= 0 && kind) *kind = k;
        return index >= 0;
    };
    int32_t index = Object_FindByName(name);
    if (found(index, 0)) return index;
    for (int32_t k : {1, 2, 13, 4, 6, 7}) {
        if (found(index = ByFinder(k, name), k)) return index;
    }
    if (found(index = Script_Find(name), 5)) return index;
    if (strncmp(name, "@@", 2) != 0 && found(index = Function_Find(name), 5)) return index;
    if (found(index = Room_FindByName(name), 3)) return index;
    for (int32_t k : {8, 9, 10, 11}) {
        if (found(index = ByFinder(k, name), k)) return index;
    }
    return -1;
}

const char* AssetKind_GetName(int32_t kind) {
    static const char* const kNames[kKindCount] = {"object",
                                                   "sprite",
                                                   "sound",
                                                   "room",
                                                   "path",
                                                   "script",
                                                   "font",
                                                   "timeline",
                                                   "shader",
                                                   "sequence",
                                                   "animation curve",
                                                   "particle system",
                                                   "unknown",
                                                   "tile set"};
    return kind >= 0 && kind < kKindCount ? kNames[kind] : "unknown";
}

int32_t AssetRef_GetKind(const RValue* value, int32_t* kind) {
    if ((value->kind & KIND_MASK) != VALUE_REF) return -1;
    const int32_t type = RValue_RefType(*value);
    if (type < REFTYPE_ASSET_BASE || type > REFTYPE_ASSET_BASE + 13) return -1;
    if (kind) *kind = type - REFTYPE_ASSET_BASE;
    return RValue_RefIndex(*value);
}

bool Arg_GetStringList(const RValue* args, int32_t i, const char* builtinName,
                       std::vector<const char*>* out) {
    out->clear();
    const RValue* arg = &args[i];
    switch (arg->kind & KIND_MASK) {
    case VALUE_STRING:
        out->push_back(RValue_GetCString(arg) ? RValue_GetCString(arg) : "");
        return true;
    case VALUE_ARRAY: {
        const RValueArray* array = arg->pArray;
        if (!array || !array->items) {
            g_pDebugConsole->Output("%s: array parameter %d invalid\n", builtinName, i + 1);
            return false;
        }
        for (int32_t e = 0; e < array->length; ++e) {
            const RValue* element = &array->items[e];
            if ((element->kind & KIND_MASK) != VALUE_STRING) continue;
            out->push_back(RValue_GetCString(element) ? RValue_GetCString(element) : "");
        }
        return true;
    }
    default:
        g_pDebugConsole->Output("%s: parameter %d should be string or array of strings\n", builtinName,
                                i + 1);
        return false;
    }
}
