#include "io/file_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/memory_manager.h"
#include "io/allow_list.h"

namespace {
std::string g_SaveRoot;

std::string WorkingDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string ProgramDirectory() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsInside(const std::string& root, const std::string& path) {
    if (root.empty() || path.size() <= root.size() || path.compare(0, root.size(), root) != 0) return false;
    return root.back() == '/' || path[root.size()] == '/';
}

// The name with '/' separators, or "" when it is refused.
std::string Normalise(const char* name) {
    if (name == nullptr || *name == '\0') return std::string();
    std::string path(name);
    for (char& c : path)
        if (c == '\\') c = '/';
    // No component may climb out of the folder the name is resolved in.
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end - start == 2 && path.compare(start, 2, "..") == 0) return std::string();
        start = end + 1;
    }
    return path;
}

bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return std::string();
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

int32_t Answer(char* out, int32_t size, const std::string& path) {
    if (path.empty() || out == nullptr || size <= 0 || path.size() + 1 > static_cast<size_t>(size)) return -1;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return static_cast<int32_t>(path.size());
}

// Absolute names are taken as they are when they lie in one of the allowed folders or on the
// allow list of their direction.
std::string ResolveAbsolute(const std::string& path, bool forWriting) {
    if (IsInside(g_SaveRoot, path)) return path;
    if (forWriting) return PathMatchesAllowList(WriteAllowList, path.c_str()) ? path : std::string();
    if (IsInside(WorkingDirectory(), path) || IsInside(ProgramDirectory(), path)) return path;
    return PathMatchesAllowList(ReadAllowList, path.c_str()) ? path : std::string();
}

std::string ResolveSave(const char* name) {
    std::string path = Normalise(name);
    if (path.empty()) return path;
    if (path[0] == '/') return ResolveAbsolute(path, true);
    return Join(g_SaveRoot, path);
}

std::string ResolveRead(const char* name) {
    std::string path = Normalise(name);
    if (path.empty()) return path;
    if (path[0] == '/') return ResolveAbsolute(path, false);
    for (const std::string& folder : {WorkingDirectory(), ProgramDirectory()}) {
        std::string candidate = Join(folder, path);
        if (!candidate.empty() && IsFile(candidate)) return candidate;
    }
    // A search pattern names no one file: it is searched among the game's own files.
    if (path.find_first_of("*?") != std::string::npos) return Join(WorkingDirectory(), path);
    return Join(g_SaveRoot, path);
}

uint8_t* ReadWhole(const std::string& path, int32_t* size) {
    if (size) *size = 0;
    // Regular files only: a folder, pipe or device named by a script is not read.
    if (path.empty() || !IsFile(path)) return nullptr;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    uint8_t* block = nullptr;
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0) length = ftell(file);
    if (length >= 0 && length < INT32_MAX && fseek(file, 0, SEEK_SET) == 0) {
        block = static_cast<uint8_t*>(MemMgr_AllocNoClear(static_cast<uint64_t>(length) + 1));
        if (block && fread(block, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length)) {
            block[length] = 0;
            if (size) *size = static_cast<int32_t>(length);
        } else {
            MemMgr_Free(block);
            block = nullptr;
        }
    }
    fclose(file);
    return block;
}
} // namespace

void SaveArea_SetRoot(const char* path) {
    g_SaveRoot = path ? path : "";
    while (g_SaveRoot.size() > 1 && g_SaveRoot.back() == '/') g_SaveRoot.pop_back();
}
const char* SaveArea_Root() {
    return g_SaveRoot.c_str();
}

int32_t ResolveReadPath(char* out, int32_t size, const char* name) {
    return Answer(out, size, ResolveRead(name));
}
int32_t ResolveSavePath(char* out, int32_t size, const char* name) {
    return Answer(out, size, ResolveSave(name));
}

bool SaveFileExists(const char* name) {
    std::string path = ResolveSave(name);
    return !path.empty() && IsFile(path);
}
bool BundleFileExists(const char* name) {
    std::string path = ResolveRead(name);
    return !path.empty() && IsFile(path);
}

uint8_t* ReadSaveFile(const char* name, int32_t* size) {
    return ReadWhole(ResolveSave(name), size);
}
uint8_t* ReadBundleFile(const char* name, int32_t* size) {
    return ReadWhole(ResolveRead(name), size);
}
