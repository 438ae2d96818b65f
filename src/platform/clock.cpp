#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

namespace {
constexpr int64_t kNanosPerSecond = 1000000000;

timespec Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}
} // namespace

int64_t Clock_Frequency() {
    return kNanosPerSecond;
}

int64_t Clock_Counter() {
    timespec t = Now();
    return static_cast<int64_t>(t.tv_sec) * kNanosPerSecond + t.tv_nsec;
}

uint64_t Clock_TickCount64() {
    return static_cast<uint64_t>(Clock_Counter() / 1000000);
}

void Clock_Wait(int64_t microseconds) {
    if (microseconds <= 0) return;
    timespec deadline = Now();
    int64_t nanos = deadline.tv_nsec + (microseconds % 1000000) * 1000;
    deadline.tv_sec += static_cast<time_t>(microseconds / 1000000 + nanos / kNanosPerSecond);
    deadline.tv_nsec = static_cast<long>(nanos % kNanosPerSecond);
    // An absolute deadline: a wait interrupted by a signal resumes for the remaining time only.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

} // namespace platform
