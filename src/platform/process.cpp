#include "platform/process.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {
constexpr int kNiceHigh = -10;
constexpr int kNiceAboveNormal = -5;
constexpr int kHighestSteps = 2;

id_t CurrentThreadId() {
    return static_cast<id_t>(syscall(SYS_gettid));
}

uint32_t SetNice(int nice) {
    if (setpriority(PRIO_PROCESS, CurrentThreadId(), nice) != 0) return static_cast<uint32_t>(errno);
    return 0;
}
} // namespace

bool Timer_GetDevCaps(TimerCaps* caps) {
    caps->periodMin = 1;
    caps->periodMax = 1000000;
    return true;
}

bool Timer_BeginPeriod(uint32_t) {
    return true;
}
void Timer_EndPeriod(uint32_t) {}

uint32_t Process_SetPriorityClass(PriorityClass priority) {
    return SetNice(priority == PriorityClass::High ? kNiceHigh : kNiceAboveNormal);
}

uint32_t Thread_SetHighestPriority() {
    errno = 0;
    int current = getpriority(PRIO_PROCESS, CurrentThreadId());
    if (current == -1 && errno != 0) return static_cast<uint32_t>(errno);
    return SetNice(current - kHighestSteps);
}

bool Process_KeepTimerResolution() {
    return true;
}

uint32_t Thread_RegisterMultimediaTask(const char*, void** handle) {
    *handle = nullptr;
    return ENOSYS;
}

uint32_t Thread_SetMultimediaPriorityCritical(void*) {
    return ENOSYS;
}

int64_t Process_PrivateBytes() {
    FILE* status = fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    int64_t bytes = -1;
    while (fgets(line, sizeof line, status)) {
        long long kilobytes = 0;
        if (sscanf(line, "RssAnon: %lld kB", &kilobytes) == 1) {
            bytes = static_cast<int64_t>(kilobytes) * 1024;
            break;
        }
    }
    fclose(status);
    return bytes;
}

} // namespace platform
