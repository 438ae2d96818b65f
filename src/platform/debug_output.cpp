#include "platform/debug_output.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

void DebugOutput_Write(const char* text) {
    if (!text) return;
    fputs(text, stderr);
    fflush(stderr);
}

bool Debugger_IsAttached() {
    FILE* status = fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    bool attached = false;
    while (fgets(line, sizeof line, status)) {
        if (strncmp(line, "TracerPid:", 10) == 0) {
            attached = strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    fclose(status);
    return attached;
}

void Debugger_Break() {
    raise(SIGTRAP);
}

} // namespace platform
