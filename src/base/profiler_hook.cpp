#include "base/profiler_hook.h"

ProfilerHooks g_ProfilerHooks{};
std::atomic<bool> g_ProfilerActive{false};
