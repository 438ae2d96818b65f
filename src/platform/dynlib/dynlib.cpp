#include "platform/dynlib/dynlib.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {
thread_local int t_errorCode = 0;
thread_local char t_errorText[1024] = "";

void KeepError(int code, const char* text) {
    t_errorCode = code;
    snprintf(t_errorText, sizeof t_errorText, "%s", text ? text : "");
}
} // namespace

LibraryHandle Library_Open(const char* path) {
    if (!path || !*path) {
        KeepError(ENOENT, "empty library path");
        return nullptr;
    }
    errno = 0;
    dlerror(); // forget an older error, so the text below is this open's
    LibraryHandle library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) KeepError(errno, dlerror());
    return library;
}

void* Library_Symbol(LibraryHandle library, const char* name) {
    if (!library || !name) return nullptr;
    return dlsym(library, name);
}

void Library_Close(LibraryHandle library) {
    if (library) dlclose(library);
}

int Library_LastErrorCode() {
    return t_errorCode;
}

const char* Library_LastErrorText() {
    return t_errorText;
}

} // namespace platform
