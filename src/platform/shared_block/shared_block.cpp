#include "platform/shared_block/shared_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Constant-initialised, so the block holds its defaults before any static initialiser runs.
constexpr SharedRunnerBlock kDefaultBlock = {
    640, 480, 640, 480, 0, 0, -1, -1,         // sizes, position, saved full-screen size
    0,   0,   0,   0,                         // styles
    -1,  -1,  -1,  -1,                        // size limits
    1,   0,   0,   0,   0, 0, 0,  0,  0, {}}; // focus, full-screen bytes, the rest
SharedRunnerBlock g_OwnBlock = kDefaultBlock;

SharedRunnerBlock* MapView(int handle) {
    void* view = mmap(nullptr, sizeof(SharedRunnerBlock), PROT_READ | PROT_WRITE, MAP_SHARED, handle, 0);
    return view == MAP_FAILED ? nullptr : static_cast<SharedRunnerBlock*>(view);
}

// Plain hexadecimal of 1 to 16 digits, nothing else.
bool ParseHex(const char* text, unsigned long long* value) {
    if (!text || !*text || strlen(text) > 16) return false;
    unsigned long long v = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            return false;
        }
        v = v * 16 + static_cast<unsigned>(digit);
    }
    *value = v;
    return true;
}

} // namespace

SharedRunnerBlock* g_pSharedRunnerBlock = &g_OwnBlock;
bool g_SharedRunnerBlockShared = false;
bool g_SharedRunnerBlockFreshStart = true;
int g_SharedRunnerBlockHandle = -1;

void SharedRunnerBlock_SetDefaults(SharedRunnerBlock* block) {
    *block = kDefaultBlock;
}

namespace platform {

bool SharedBlock_Create(int* handle, SharedRunnerBlock** view, uint32_t* error, bool* mapFailed) {
    *handle = -1;
    *view = nullptr;
    *mapFailed = false;
    const int fd = memfd_create("SharedRunnerBlock", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, sizeof(SharedRunnerBlock)) != 0) {
        *error = static_cast<uint32_t>(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    SharedRunnerBlock* mapped = MapView(fd);
    if (!mapped) {
        *error = static_cast<uint32_t>(errno);
        *mapFailed = true;
        close(fd);
        return false;
    }
    *handle = fd;
    *view = mapped;
    return true;
}

bool SharedBlock_MapInherited(const char* text, int* handle, SharedRunnerBlock** view, uint32_t* error) {
    *handle = -1;
    *view = nullptr;
    unsigned long long value = 0;
    if (!ParseHex(text, &value) || value > static_cast<unsigned long long>(INT32_MAX)) {
        *error = EINVAL;
        return false;
    }
    const int fd = static_cast<int>(value);
    struct stat info;
    if (fstat(fd, &info) != 0) {
        *error = static_cast<uint32_t>(errno);
        return false;
    }
    // Mapping past the end of a shorter file would fault on the first access beyond it.
    if (!S_ISREG(info.st_mode) || info.st_size < static_cast<off_t>(sizeof(SharedRunnerBlock))) {
        *error = EINVAL;
        return false;
    }
    SharedRunnerBlock* mapped = MapView(fd);
    if (!mapped) {
        *error = static_cast<uint32_t>(errno);
        return false;
    }
    // The inherited descriptor does not pass on by itself: only a game change exports it.
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    *handle = fd;
    *view = mapped;
    return true;
}

void SharedBlock_Close(int handle, SharedRunnerBlock* view) {
    if (view) munmap(view, sizeof(SharedRunnerBlock));
    if (handle >= 0) close(handle);
}

bool SharedBlock_Export(int handle) {
    if (handle < 0) return false;
    const int flags = fcntl(handle, F_GETFD);
    if (flags < 0 || fcntl(handle, F_SETFD, flags & ~FD_CLOEXEC) != 0) return false;
    char text[32];
    snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
    return setenv(kSharedBlockVariable, text, 1) == 0;
}

void SharedBlock_ClearExport(int handle) {
    unsetenv(kSharedBlockVariable);
    if (handle >= 0) fcntl(handle, F_SETFD, fcntl(handle, F_GETFD) | FD_CLOEXEC);
}

} // namespace platform
