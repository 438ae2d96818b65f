#include "runtime/global_object.h"

#include <cstring>
#include <string>

#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/collector.h"
#include "runtime/collector_internal.h"
#include "runtime/functions/function_registry.h"
#include "runtime/js_object.h"
#include "runtime/method.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/variable_access.h"
#include "runtime/variable_map.h"
#include "runtime/variable_names.h"

BRObjectBase* g_pGlobal = nullptr;
int32_t g_GlobalVariableCount = 0;

namespace {

GlobalObjectHook g_Hook = nullptr;

constexpr int32_t kInitialFlagCount = 10000;
uint8_t* g_GlobalFlags = nullptr;
int32_t g_GlobalFlagCount = 0;

// Reads and writes of globals do nothing without a global object, or with one made without slots.
BRObjectBase* UsableGlobal() {
    return g_pGlobal && g_pGlobal->m_slotCount != 0 ? g_pGlobal : nullptr;
}

// The script prefix of compiled names: a global named like a script ("scr_a") names the compiled
// script "txl_Script_scr_a", the name the script table holds.
constexpr const char kScriptPrefix[] = "txl_Script_";

bool FindFunctionOfName(const char* name, int32_t* function) {
    if (!name) return false;
    if (Code_Function_Find(name, function)) return true;
    const std::string compiled = std::string(kScriptPrefix) + name;
    return Code_Function_Find(compiled.c_str(), function);
}

// An unset value (nothing to release) becomes a method on the function the id's name names ->
// false, value unchanged, when the name is no function's.
bool MethodForName(int32_t id, RValue* value) {
    int32_t function = -1;
    if (!FindFunctionOfName(Variable_NameOfId(id), &function)) return false;
    RValue args[2];
    RValue_InitUndefined(&args[0]);
    RValue_InitReal(&args[1], function);
    args[0].flags = args[1].flags = 0;
    RValue_InitUndefined(value);
    value->flags = 0;
    F_Method(*value, nullptr, nullptr, 2, args);
    return value->kind == VALUE_OBJECT;
}

} // namespace

// --- the object ------------------------------------------------------------------------------------

BRObjectBase* GlobalObject_Create(int32_t globalVariableCount) {
    if (g_pGlobal) return g_pGlobal;
    g_GlobalVariableCount = globalVariableCount > 0 ? globalVariableCount : 0;
    const uint32_t slots = static_cast<uint32_t>(g_GlobalVariableCount) > OBJECT_DEFAULT_SLOT_COUNT
                               ? static_cast<uint32_t>(g_GlobalVariableCount)
                               : OBJECT_DEFAULT_SLOT_COUNT;
    const int32_t savedGeneration = GC_GetAllocationGeneration();
    GC_SetAllocationGeneration(GC_GENERATION_COUNT - 1);
    BRObjectBase* global = BRObjectBase_Alloc(slots, VALUE_UNSET, OBJECT_KIND_STRUCT);
    GC_SetAllocationGeneration(savedGeneration);
    global->m_className = "struct";
    global->m_prototype = StructPrototype();
    GC_WriteBarrier(global, global->m_prototype);
    GCGeneration_RememberIntermediate(&g_GC.generations[GC_GENERATION_COUNT - 1], global);
    // The global object container stays a root of its own (generation 4's remembered set): naming
    // it here as a variable would give "@@ObjectContainer@@" a variable id before the compiled
    // code's slots are bound, moving the ids those slots expect.
    GlobalObjectContainer();
    g_pGlobal = global;
    if (g_Hook) g_Hook(global);
    return global;
}

void GlobalObject_SetHook(GlobalObjectHook hook) {
    g_Hook = hook;
}

void GlobalObject_Forget() {
    if (!g_pGlobal) return;
    const int32_t own =
        g_pGlobal->m_generation < GC_GENERATION_COUNT ? g_pGlobal->m_generation : GC_GENERATION_COUNT - 1;
    if (g_GC.generationsReady) GCGeneration_ForgetObject(&g_GC.generations[own], g_pGlobal);
    g_pGlobal = nullptr;
}

// --- flags -----------------------------------------------------------------------------------------

void Variable_Global_Init() {
    g_GlobalFlags = static_cast<uint8_t*>(MemMgr_Realloc(g_GlobalFlags, kInitialFlagCount));
    memset(g_GlobalFlags, 0, kInitialFlagCount);
    g_GlobalFlagCount = kInitialFlagCount;
}

bool Variable_IsGlobalVar(int32_t id) {
    const int64_t position = static_cast<int64_t>(id) - VARIABLE_ID_FIRST_USER;
    return position >= 0 && position < g_GlobalFlagCount && g_GlobalFlags[position] != 0;
}

void Variable_SetGlobalVarFlag(int32_t id, bool global) {
    const int64_t position = static_cast<int64_t>(id) - VARIABLE_ID_FIRST_USER;
    if (position >= 0 && position < g_GlobalFlagCount) g_GlobalFlags[position] = global ? 1 : 0;
}

int32_t Variable_Global_FlagCount() {
    return g_GlobalFlagCount;
}
const uint8_t* Variable_Global_Flags() {
    return g_GlobalFlags;
}

void Variable_Global_ReplaceFlags(const uint8_t* flags, int32_t count) {
    if (count <= 0) {
        Variable_Global_FreeFlags();
        return;
    }
    auto* table = static_cast<uint8_t*>(MemMgr_AllocNoClear(static_cast<uint64_t>(count)));
    memcpy(table, flags, static_cast<size_t>(count));
    MemMgr_Free(g_GlobalFlags);
    g_GlobalFlags = table;
    g_GlobalFlagCount = count;
}

void Variable_Global_FreeFlags() {
    MemMgr_Free(g_GlobalFlags);
    g_GlobalFlags = nullptr;
    g_GlobalFlagCount = 0;
}

// --- access ----------------------------------------------------------------------------------------

bool Variable_Global_ResolveFunction(int32_t id, RValue* cell) {
    if ((cell->kind & KIND_MASK) != VALUE_UNSET) return false;
    const uint32_t flags = cell->flags;
    if (!MethodForName(id, cell)) return false;
    cell->flags = flags;
    if (g_pGlobal) GC_WriteBarrier(g_pGlobal, cell->pObj);
    return true;
}

bool Variable_Global_Get(int32_t id, int32_t arrayIndex, RValue* out, bool makeArray, bool) {
    BRObjectBase* global = UsableGlobal();
    if (!global) return false;
    RValue* cell = BRObjectBase_FindOrAddVar(global, id);
    if (makeArray && cell->kind != VALUE_ARRAY) {
        RValue_Release(cell);
        cell->pArray = Array_Create();
        cell->kind = VALUE_ARRAY;
        GC_WriteBarrier(global, cell->pArray->wrapper);
    }
    bool ok;
    {
        VariableOwnerScope owner(global);
        ok = Array_IndexValue(out, cell, global, arrayIndex, false, false);
    }
    if ((out->kind & KIND_MASK) == VALUE_UNSET && MethodForName(id, out)) return true;
    return ok;
}

bool Variable_Global_Set(int32_t id, int32_t arrayIndex, const RValue* value) {
    BRObjectBase* global = UsableGlobal();
    if (!global) return false;
    ContainerStackScope scope(global);
    RValue* cell = BRObjectBase_FindOrAddVar(global, id);
    const bool wasUnset = (cell->kind & KIND_MASK) == VALUE_UNSET;
    const uint32_t flags = cell->flags;
    Array_SetElement(cell, value, global, arrayIndex);
    // The cell stays where it is: the map holds pointers to cells, not the cells themselves.
    cell->flags = wasUnset ? (VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE) : flags;
    return true;
}
