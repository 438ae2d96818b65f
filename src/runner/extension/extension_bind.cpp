// Extension_BindDLLs: the id tables and the library functions of every package, once per data
// file, in the header pass.
#include <cstring>

#include "base/memory_manager.h"
#include "runner/extension/dll_function.h"
#include "runner/extension/dll_load.h"
#include "runner/extension/extension.h"
#include "runner/extension/extension_package.h"
#include "runner/extension/runner_interface.h"

namespace {

// The C++ name of `BRExtensionInitialise(const BRRunnerInterface*, unsigned long long)`. Its
// return type (void, bool or double) is not part of the name, so one lookup serves all three.
constexpr const char* kInitialiseExport = "_Z21BRExtensionInitialisePK17BRRunnerInterfacey";

// A file is a library when its name has an extension that does not begin with "txl".
bool IsLibrary(const char* fileName) {
    const char* dot = fileName ? strrchr(fileName, '.') : nullptr;
    return dot && strncmp(dot + 1, "txl", 3) != 0;
}

template <typename Visit>
void EachBoundPackage(Visit visit) {
    for (int32_t p = 0; p < g_Extensions.packageCount; ++p) {
        CExtensionPackage* package = g_Extensions.packages[p];
        if (package && !package->IsEngines()) visit(*package);
    }
}

void BindFile(CExtensionPackage& package, const CExtensionFile& file) {
    char path[1024];
    platform::LibraryHandle module = DLL_LoadLibrary(file.m_fileName, path, sizeof path);
    for (int32_t k = 0; k < file.m_functions.Count(); ++k) {
        CExtensionFunction* function = file.m_functions.At(k);
        function->m_package = &package;
        const int32_t id = function->m_id;
        g_Extensions.functions[id] = function;
        bool strings[CExtensionFunction::kMaxArguments + 1] = {};
        for (int32_t t = 0; t < CExtensionFunction::kMaxArguments; ++t)
            strings[t] = function->m_argumentTypes[t] == 1;
        g_Extensions.dllIndex[id] =
            DLL_Define(module, path, function->m_externalName ? function->m_externalName : "",
                       function->m_callKind != 12 ? 1 : 0, function->m_argumentCount, strings,
                       function->m_returnType == 1);
        g_Extensions.route[id] = file.m_kind == 5 ? EXTENSION_ROUTE_UNSUPPORTED : EXTENSION_ROUTE_DLL;
    }
    const int32_t initialise = DLL_Define(module, path, kInitialiseExport, 0, 0, nullptr, false);
    if (initialise >= 0) {
        BRRunnerInterface table;
        RunnerInterface_Fill(&table);
        using Initialise = void (*)(const BRRunnerInterface*, unsigned long long);
        reinterpret_cast<Initialise>(DLL_Get(initialise)->procedure)(&table, BR_RUNNER_INTERFACE_SIZE);
    }
}

} // namespace

void Extension_BindDLLs() {
    int32_t highest = 0;
    EachBoundPackage([&highest](CExtensionPackage& package) {
        for (int32_t f = 0; f < package.m_files.Count(); ++f) {
            const CExtensionFile* file = package.m_files.At(f);
            for (int32_t k = 0; k < file->m_functions.Count(); ++k)
                if (file->m_functions.At(k)->m_id > highest) highest = file->m_functions.At(k)->m_id;
        }
    });
    MemMgr_Free(g_Extensions.dllIndex);
    MemMgr_Free(g_Extensions.route);
    MemMgr_Free(g_Extensions.functions);
    const uint64_t entries = static_cast<uint64_t>(highest) + 1;
    g_Extensions.highestId = highest;
    g_Extensions.dllIndex = static_cast<int32_t*>(MemMgr_AllocNoClear(entries * sizeof(int32_t)));
    g_Extensions.route = static_cast<int32_t*>(MemMgr_AllocNoClear(entries * sizeof(int32_t)));
    g_Extensions.functions =
        static_cast<CExtensionFunction**>(MemMgr_Alloc(entries * sizeof(CExtensionFunction*)));
    for (uint64_t i = 0; i < entries; ++i) {
        g_Extensions.dllIndex[i] = -1;
        g_Extensions.route[i] = EXTENSION_ROUTE_NONE;
    }
    EachBoundPackage([](CExtensionPackage& package) {
        for (int32_t f = 0; f < package.m_files.Count(); ++f) {
            const CExtensionFile* file = package.m_files.At(f);
            if (IsLibrary(file->m_fileName)) BindFile(package, *file);
        }
    });
}
