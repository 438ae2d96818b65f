#include "runner/host_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/console.h"
#include "base/memory_manager.h"
#include "base/text_utils.h"
#include "runner/host_state.h"
#include "runner/load_game.h"

namespace {
char* g_ExecutablePath = nullptr;
char* g_DataFileDirectory = nullptr;
char* g_SavePrePend = nullptr;

char* CopyText(const std::string& text) {
    char* copy = static_cast<char*>(MemMgr_AllocNoClear(text.size() + 1));
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

bool IsPlainFolderName(const char* name) {
    if (!*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        if (*p == '/' || *p == '\\' || *p < 32 || *p == 127) return false;
    }
    return true;
}

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::string UserDataFolder() {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || !*home) return std::string();
    return std::string(home) + "/.local/share";
}
} // namespace

const char* GetExecutablePath() {
    if (!g_ExecutablePath) {
        char path[PATH_MAX + 1];
        ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
        path[n > 0 ? n : 0] = '\0';
        g_ExecutablePath = CopyText(path);
    }
    return g_ExecutablePath;
}

const char* GetDataFileDirectory() {
    if (!g_DataFileDirectory) g_DataFileDirectory = Path_GetDirectory(g_DataFilePath, true);
    return g_DataFileDirectory;
}

void ForgetDataFileDirectory() {
    if (g_DataFileDirectory) MemMgr_Free(g_DataFileDirectory);
    g_DataFileDirectory = nullptr;
}

const char* GetSavePrePend() {
    if (g_SavePrePend) return g_SavePrePend;
    const char* project = g_GameProjectName ? g_GameProjectName : "";
    if (!*project) return "";
    if (!IsPlainFolderName(project)) {
        g_pErrorConsole->Output("Project name \"%s\" cannot name a save folder: no save area\n", project);
        return "";
    }
    // Roaming and local application data are one folder here (header flag 0x2000 chooses between
    // them on systems that have both).
    std::string base = UserDataFolder();
    if (base.empty()) return "";
    g_SavePrePend = CopyText(base + "/" + project + "/");
    g_pStartupConsole->Output("SavePrePend = %s\n", g_SavePrePend);
    return g_SavePrePend;
}

void SetSavePrePend(const char* prefix) {
    if (g_SavePrePend) MemMgr_Free(g_SavePrePend);
    g_SavePrePend = prefix ? CopyText(prefix) : nullptr;
}
