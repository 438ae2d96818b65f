#include "io/file_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "io/file_read.h"

namespace {

// Makes every missing folder on the way to the file.
bool MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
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
    if (!MakeFolders(path)) return Fail(why, "its folder cannot be made");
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
