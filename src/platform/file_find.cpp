#include "platform/file_find.h"

#include <glob.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace platform {

namespace {

const char* NameOf(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

uint32_t AttributesOf(const char* path, const struct stat& info) {
    uint32_t attributes = 0;
    if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (NameOf(path)[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (S_ISREG(info.st_mode)) attributes |= FILE_ATTRIBUTE_ARCHIVE;
    return attributes;
}

} // namespace

void FindFiles(const char* pattern, FindFilesVisitor visit, void* context) {
    if (!pattern || !*pattern) return;
    std::string glob = pattern;
    const size_t length = glob.size();
    if (length >= 3 && glob.compare(length - 3, 3, "*.*") == 0 && (length == 3 || glob[length - 4] == '/'))
        glob.erase(length - 2); // Windows' "*.*" is every name, with a point or without
    glob_t found{};
    if (::glob(glob.c_str(), GLOB_PERIOD | GLOB_NOESCAPE, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            const char* path = found.gl_pathv[i];
            struct stat info;
            if (stat(path, &info) != 0) continue;
            visit(context, NameOf(path), AttributesOf(path, info));
        }
    }
    globfree(&found);
}

bool GetFileAttributes(const char* path, uint32_t* attributes) {
    struct stat info;
    if (!path || !*path || stat(path, &info) != 0) return false;
    *attributes = AttributesOf(path, info);
    return true;
}

} // namespace platform
