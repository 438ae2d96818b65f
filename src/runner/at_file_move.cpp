#include "runner/at_file_move.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool IsCandidate(int dir, const char* name) {
    if (name[0] == '.') return false; // hidden (and "." / "..")
    struct stat st;
    if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISREG(st.st_mode)) return false;
    return (st.st_mode & 0222) != 0; // read-only files stay
}

// The folder parts and the file name a name spells, or false when the name is refused.
bool SplitAtName(const std::string& name, std::vector<std::string>* parts) {
    size_t start = 0;
    for (;;) {
        size_t at = name.find('@', start);
        parts->push_back(name.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    if (parts->front().empty() || parts->back().empty()) return false;
    for (const std::string& part : *parts) {
        if (part == "." || part == "..") return false;
    }
    return true;
}

// Creates the folder when missing; true when it is a real folder (not a link) afterwards.
bool MakeFolder(int dir, const std::string& path) {
    if (mkdirat(dir, path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    struct stat st;
    return fstatat(dir, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Moves without replacing: the target must not exist.
bool MoveNoReplace(int dir, const char* from, const char* to) {
    if (renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace rename: a hard link fails when the target exists.
    if (linkat(dir, from, dir, to, 0) != 0) return false;
    unlinkat(dir, from, 0);
    return true;
}

} // namespace

int Runner_MoveAtFiles(const char* folder) {
    DIR* listing = opendir(folder);
    if (!listing) return 0;
    int dir = dirfd(listing);
    // Names first: the moves below add folders to the listing being read.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        if (std::string(entry->d_name).find('@') == std::string::npos) continue;
        if (IsCandidate(dir, entry->d_name)) names.emplace_back(entry->d_name);
    }

    int moved = 0;
    for (const std::string& name : names) {
        std::vector<std::string> parts;
        if (!SplitAtName(name, &parts)) continue;
        std::string path;
        bool ok = true;
        for (size_t i = 0; i + 1 < parts.size() && ok; ++i) {
            if (parts[i].empty()) continue; // "a@@b": a doubled separator, as a/b
            if (!path.empty()) path += '/';
            path += parts[i];
            ok = MakeFolder(dir, path);
        }
        if (!ok) continue;
        path += '/';
        path += parts.back();
        if (MoveNoReplace(dir, name.c_str(), path.c_str())) ++moved;
    }
    closedir(listing);
    return moved;
}
