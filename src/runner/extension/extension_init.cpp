// Extension_Initialize and Extension_Finalize: each file's initialisation or finalisation function,
// at game start and game end.
#include <cstdio>
#include <string>

#include "runner/extension/dll_function.h"
#include "runner/extension/extension.h"
#include "runner/extension/extension_package.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/scripts/script.h"
#include "world/instance.h"

namespace {

// A temporary instance at (0, 0), self and other of one call; it belongs to nothing.
struct TemporaryInstance {
    CInstance* instance = new CInstance(0.0f, 0.0f, 0, -1, false);
    ~TemporaryInstance() {
        // The collector takes it when it runs, as it takes every instance that left its room. An
        // object index of -1 gave it object 0, whose type may be freed (a game change) before then:
        // it lets go of the type now.
        instance->DetachFromRoom();
        if (!GC_IsEnabled()) delete instance;
    }
};

// Runs one named function of a package's file -> false, reported, when it cannot.
bool RunNamed(const CExtensionPackage& package, const char* name, bool finalisation) {
    TemporaryInstance temporary;
    const std::string script = std::string("txl_Script_") + name;
    const int32_t index = Script_IndexOfName(script.c_str());
    if (index >= 0) {
        const int32_t id = index < FUNCTION_ID_SCRIPT_BASE ? index + FUNCTION_ID_SCRIPT_BASE : index;
        ScopedRValue result;
        if (!Script_PerformArray(id, temporary.instance, temporary.instance, 0, result, nullptr)) {
            // A byte-code run that failed; its own error text joins here when the byte code
            // machine keeps one.
            ReportRuntimeErrorAndContinue("In script %s:\n", script.c_str());
            return false;
        }
        return true;
    }
    const CExtensionFunction* function = package.FindFunction(name);
    if (!function) {
        char message[1024];
        if (finalisation)
            snprintf(message, sizeof message, "Could not locate finalization function %s", name);
        else
            snprintf(message, sizeof message, "Could not locate initialization function %s", name);
        ReportRuntimeErrorAndContinue("%s", message);
        return false;
    }
    const int32_t id = function->m_id;
    if (id >= 0 && id <= g_Extensions.highestId && g_Extensions.route &&
        g_Extensions.route[id] == EXTENSION_ROUTE_DLL) {
        ScopedRValue result;
        DLL_Call(temporary.instance, temporary.instance, g_Extensions.dllIndex[id], 0, nullptr, &result);
    }
    return true;
}

bool RunAll(bool finalisation) {
    for (int32_t p = 0; p < g_Extensions.packageCount; ++p) {
        const CExtensionPackage* package = g_Extensions.packages[p];
        if (!package) continue;
        for (int32_t f = 0; f < package->m_files.Count(); ++f) {
            const CExtensionFile* file = package->m_files.At(f);
            const char* name = finalisation ? file->m_finalName : file->m_initName;
            if (!name || !*name) continue;
            if (!RunNamed(*package, name, finalisation)) return false;
        }
    }
    return true;
}

} // namespace

bool Extension_Initialize() {
    return RunAll(false);
}

bool Extension_Finalize() {
    return RunAll(true);
}
