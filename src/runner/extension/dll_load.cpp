#include "runner/extension/dll_load.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/console.h"
#include "io/file_read.h"
#include "runner/extension/dll_function.h"
#include "runner/extension/dll_inspect.h"
#include "runner/options.h"
#include "runtime/value.h"

namespace {

// The file-name patterns tried after the name as given, in order, each with the name cut at its
// last '.'; the last two are this platform's own.
constexpr const char* kPatterns[] = {"lib%s.dll",       "%s_x64.dll",    "lib%s_x64.dll",
                                     "%s_arm.dll",      "lib%s_arm.dll", "%s_arm64.dll",
                                     "lib%s_arm64.dll", "lib%s.so",      "%s.so"};

DllOpenFunction g_Open = &platform::Library_Open;

// The last library whose load failed, and the reason found for it.
std::string g_InspectedPath;
std::string g_InspectedReason;

// A module already loaded for exactly this path (by a function record that still has it).
platform::LibraryHandle LoadedModule(const char* path) {
    for (int32_t i = 0; i < DLL_Count(); ++i) {
        const DLL_RFunction* f = DLL_Get(i);
        if (f && f->module && strcmp(f->libraryPath, path) == 0) return f->module;
    }
    return nullptr;
}

platform::LibraryHandle LoadResolved(const char* name, char* path, size_t size) {
    char resolved[1024];
    DLL_ResolvePath(name, resolved, sizeof resolved);
    if (size > 0) snprintf(path, size, "%s", resolved);
    if (platform::LibraryHandle module = LoadedModule(resolved)) return module;
    return g_Open(resolved);
}

} // namespace

void DLL_SetOpenFunction(DllOpenFunction open) {
    g_Open = open ? open : &platform::Library_Open;
}

void DLL_ResolvePath(const char* name, char* out, size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    if (!name) return;
    const int32_t capacity = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size);
    if (SaveFileExists(name)) {
        if (ResolveSavePath(out, capacity, name) < 0) out[0] = '\0';
    } else if (BundleFileExists(name)) {
        if (ResolveReadPath(out, capacity, name) < 0) out[0] = '\0';
    } else {
        char save[1024];
        if (ResolveSavePath(save, sizeof save, name) >= 0) snprintf(out, size, "%s", name);
    }
}

platform::LibraryHandle DLL_LoadLibrary(const char* name, char* path, size_t size) {
    if (size > 0) path[0] = '\0';
    if (g_Wallpaper) {
        g_pErrorConsole->Output("Unable to load DLL %s in Live Wallpaper\n", name ? name : "");
        return nullptr;
    }
    if (!name) return nullptr;
    platform::LibraryHandle module = LoadResolved(name, path, size);
    // Why the name as given failed, for the line below.
    const int code = platform::Library_LastErrorCode();
    const std::string message = platform::Library_LastErrorText();
    const char* dot = strrchr(name, '.');
    if (!module && dot) {
        // A copy cut at its last '.': the caller's name may be shared or constant.
        const std::string stem(name, dot);
        for (const char* pattern : kPatterns) {
            char candidate[1024];
            snprintf(candidate, sizeof candidate, pattern, stem.c_str());
            char resolved[1024];
            module = LoadResolved(candidate, resolved, sizeof resolved);
            if (module) break;
        }
    }
    if (module) return module;

    const char* failedPath = size > 0 ? path : "";
    if (g_InspectedPath != failedPath) {
        g_InspectedPath = failedPath;
        g_InspectedReason = DLL_InspectFile(failedPath);
    }
    g_pErrorConsole->Output("LoadLibraryW(\"%s\") failed with error code %d (\"%s\")%s%s\n", failedPath, code,
                            message.empty() ? "?" : message.c_str(), g_InspectedReason.empty() ? "" : ". ",
                            g_InspectedReason.c_str());
    return nullptr;
}

void DLL_RunPreGraphicsInit(const char* fileList, const char* argument) {
    if (!fileList) return;
    std::string chosen;
    const std::string list = fileList;
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find('|', start);
        if (end == std::string::npos) end = list.size();
        const std::string entry = list.substr(start, end - start);
        if (!entry.empty() && (SaveFileExists(entry.c_str()) || BundleFileExists(entry.c_str()))) {
            chosen = entry;
            break;
        }
        start = end + 1;
    }
    if (chosen.empty()) {
        g_pDebugConsole->Output("Failed to initialized extension, tried files: %s.\n", fileList);
        return;
    }
    char path[1024];
    platform::LibraryHandle module = DLL_LoadLibrary(chosen.c_str(), path, sizeof path);
    if (!module) return;
    const char* name = "PreGraphicsInitialisation";
    const bool stringFlags[1] = {true};
    int32_t form = DLL_FORM_PLAIN;
    void* procedure = DLL_FindProc(module, name, 1, stringFlags, &form);
    if (!procedure) {
        g_pErrorConsole->Output("Could not find function \"%s\" in \"%s\" with argument types [%s].\n", name,
                                path, "1");
        return;
    }
    const char* text = argument ? argument : "";
    if (form == DLL_FORM_RVALUE) {
        ScopedRValue result;
        ScopedRValue arg;
        RValue_SetString(&arg, text);
        using RValueFunction = void (*)(RValue*, void*, void*, int32_t, RValue*);
        reinterpret_cast<RValueFunction>(procedure)(&result, nullptr, nullptr, 1, &arg);
    } else {
        reinterpret_cast<double (*)(const char*)>(procedure)(text);
    }
}
