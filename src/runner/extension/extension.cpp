// The extension tables, their lookups and the getters of the extension built-ins.
#include "runner/extension/extension.h"

#include <cstdlib>
#include <cstring>

#include "base/base64.h"
#include "base/memory_manager.h"
#include "runner/extension/dll_function.h"
#include "runner/extension/extension_package.h"
#include "runtime/array.h"
#include "runtime/functions/extension_functions.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"

ExtensionTables g_Extensions;

namespace {

CExtensionPackage* Package(int32_t index) {
    return index >= 0 && index < g_Extensions.packageCount ? g_Extensions.packages[index] : nullptr;
}

// The id lies within the bound tables.
bool InTables(int32_t id) {
    return g_Extensions.route && id >= 0 && id <= g_Extensions.highestId;
}

// Runs `visit` over every function of every package in order until it returns true.
template <typename Visit>
CExtensionFunction* EachFunction(Visit visit) {
    for (int32_t p = 0; p < g_Extensions.packageCount; ++p) {
        const CExtensionPackage* package = g_Extensions.packages[p];
        if (!package) continue;
        for (int32_t f = 0; f < package->m_files.Count(); ++f) {
            const CExtensionFile* file = package->m_files.At(f);
            for (int32_t k = 0; k < file->m_functions.Count(); ++k) {
                CExtensionFunction* function = file->m_functions.At(k);
                if (visit(*function)) return function;
            }
        }
    }
    return nullptr;
}

bool Equal(const char* a, const char* b) {
    return a && b && strcmp(a, b) == 0;
}

} // namespace

void Extension_Free() {
    for (int32_t i = 0; i < g_Extensions.packageCount; ++i) delete g_Extensions.packages[i];
    MemMgr_Free(g_Extensions.packages);
    MemMgr_Free(g_Extensions.dllIndex);
    MemMgr_Free(g_Extensions.route);
    MemMgr_Free(g_Extensions.functions);
    g_Extensions = ExtensionTables{};
}

int32_t Extension_Find(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < g_Extensions.packageCount; ++i) {
        const CExtensionPackage* package = g_Extensions.packages[i];
        if (package && Equal(package->m_name, name)) return i;
    }
    return -1;
}

void Extension_DecodeOption(const CExtensionOption* option, RValue* out) {
    RValue_AssignUndefined(out);
    if (!option) return;
    const char* text = option->m_value ? option->m_value : "";
    const int32_t capacity = static_cast<int32_t>(strlen(text) * 3 / 4 + 4);
    auto* decoded = static_cast<char*>(MemMgr_Alloc(static_cast<uint64_t>(capacity)));
    Base64_Decode(text, reinterpret_cast<uint8_t*>(decoded), capacity, true);
    switch (option->m_type) {
    case 0:
        RValue_AssignBool(out, strcmp(decoded, "True") == 0);
        break;
    case 1:
        RValue_AssignReal(out, strtod(decoded, nullptr));
        break;
    case 2:
        RValue_SetString(out, decoded);
        break;
    default:
        break;
    }
    MemMgr_Free(decoded);
}

void Extension_GetVersion(int32_t index, RValue* out) {
    RValue_AssignUndefined(out);
    if (const CExtensionPackage* package = Package(index)) RValue_SetString(out, package->m_version);
}

void Extension_GetOptionCount(int32_t index, RValue* out) {
    RValue_AssignUndefined(out);
    if (const CExtensionPackage* package = Package(index)) RValue_AssignReal(out, package->m_options.Count());
}

void Extension_GetOptionNames(int32_t index, RValue* out) {
    RValue_AssignUndefined(out);
    const CExtensionPackage* package = Package(index);
    if (!package) return;
    RValue_Release(out);
    out->pArray = Array_Create();
    out->flags = 0;
    out->kind = VALUE_ARRAY;
    const int32_t count = package->m_options.Count();
    Array_SetLength(out->pArray, count);
    for (int32_t i = 0; i < count; ++i)
        RValue_SetString(&out->pArray->items[i], package->m_options.At(i)->m_name);
}

void Extension_GetOptions(int32_t index, RValue* out) {
    RValue_AssignUndefined(out);
    const CExtensionPackage* package = Package(index);
    if (!package) return;
    BRObjectBase* object = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    RValue_AssignObject(out, object);
    SetupStructObject(out);
    for (int32_t i = 0; i < package->m_options.Count(); ++i) {
        const CExtensionOption* option = package->m_options.At(i);
        if (!option->m_name) continue;
        ScopedRValue value;
        Extension_DecodeOption(option, &value);
        object->AddValueByName(option->m_name, &value, 0);
    }
}

void Extension_GetOptionValue(int32_t index, const char* name, RValue* out) {
    RValue_AssignUndefined(out);
    const CExtensionPackage* package = Package(index);
    if (!package) return;
    if (const CExtensionOption* option = package->FindOption(name)) Extension_DecodeOption(option, out);
}

bool Extension_Call(BRObjectBase* self, BRObjectBase* other, int32_t id, int32_t argc, RValue* args,
                    RValue* result) {
    if (!InTables(id) || g_Extensions.route[id] != EXTENSION_ROUTE_DLL) return false;
    DLL_Call(self, other, g_Extensions.dllIndex[id], argc, args, result);
    return true;
}

// --- the call layer's view (runtime/functions/extension_functions.h) ------------------------------------

namespace {

int32_t FindFunctionId(const char* name) {
    const CExtensionFunction* found = EachFunction([name](const CExtensionFunction& f) {
        return Equal(f.m_name, name) || Equal(f.m_externalName, name);
    });
    return found ? found->m_id : -1;
}

const char* FunctionName(int32_t id) {
    const CExtensionFunction* found =
        EachFunction([id](const CExtensionFunction& f) { return f.m_id == id; });
    return found ? found->m_name : nullptr;
}

bool FunctionExists(int32_t id) {
    return InTables(id) && g_Extensions.functions[id] != nullptr;
}

int32_t FunctionKind(int32_t id) {
    return InTables(id) ? g_Extensions.route[id] : EXTENSION_ROUTE_NONE;
}

void CallDLL(BRObjectBase* self, BRObjectBase* other, int32_t id, int32_t argc, RValue* args,
             RValue* result) {
    if (InTables(id)) DLL_Call(self, other, g_Extensions.dllIndex[id], argc, args, result);
}

// No script-backed extension function is ever made.
void CallScript(BRObjectBase*, BRObjectBase*, int32_t, int32_t, RValue*, RValue*) {}

} // namespace

void Extension_RegisterHooks() {
    ExtensionHooks& h = g_ExtensionHooks;
    h.findFunctionId = FindFunctionId;
    h.functionExists = FunctionExists;
    h.functionKind = FunctionKind;
    h.functionName = FunctionName;
    h.callDLL = CallDLL;
    h.callScript = CallScript;
}
