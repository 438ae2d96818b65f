#include "io/file_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/console.h"
#include "io/file_read.h"

namespace {

bool IsFolder(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool Fail(const char** why, const char* reason) {
    if (why) *why = reason;
    return false;
}

} // namespace

bool WriteSaveFile(const char* name, const void* block, int64_t size, const char** why) {
    char resolved[4096];
    if (size < 0 || (size > 0 && !block)) return Fail(why, "nothing to write");
    if (ResolveSavePath(resolved, sizeof resolved, name) < 0) return Fail(why, "the name is not allowed");
    const std::string path(resolved);
    if (!CreateFoldersForPath(path.c_str())) return Fail(why, "its folder cannot be made");
    // Beside the target, so the rename stays on one file system.
    const std::string temporary = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file) return Fail(why, "the file cannot be created");
    bool ok = size == 0 || fwrite(block, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    ok = fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = fclose(file) == 0 && ok;
    if (!ok) {
        unlink(temporary.c_str());
        return Fail(why, "the write failed");
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return Fail(why, "the file cannot be replaced");
    }
    return true;
}

bool CreateDirectoryRecursive(const char* path) {
    if (!path || !*path) return false;
    if (IsFolder(path)) return true;
    const std::string folder(path);
    const size_t cut = folder.find_last_of("/\\");
    // The parent first, unless the path has none (or is the root's child).
    if (cut != std::string::npos && cut > 0 && !CreateDirectoryRecursive(folder.substr(0, cut).c_str()))
        return false;
    if (mkdir(path, 0777) == 0 || (errno == EEXIST && IsFolder(path))) return true;
    g_pDebugConsole->Output("Error creating directory %s (error code %u)\n", path,
                            static_cast<unsigned>(errno));
    return false;
}

bool CreateFoldersForPath(const char* path) {
    if (!path) return true;
    const std::string file(path);
    const size_t cut = file.find_last_of("/\\");
    if (cut == std::string::npos || cut == 0) return true;
    return CreateDirectoryRecursive(file.substr(0, cut).c_str());
}
