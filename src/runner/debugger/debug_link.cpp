#include "runner/debugger/debug_link.h"

#include <deque>
#include <string>

namespace {

constexpr size_t kMaxLogLines = 256;

std::deque<std::string>& Log() {
    static auto* log = new std::deque<std::string>(); // lives for the process
    return *log;
}

} // namespace

bool Debug_IsConnected() {
    return false;
}
void Debug_Poll() {}

void Debug_QueueLogMessage(int32_t kind, const char* text) {
    Log().push_back(std::to_string(kind) + ":" + (text ? text : ""));
    if (Log().size() > kMaxLogLines) Log().pop_front();
}

int32_t Debug_LogMessageCount() {
    return static_cast<int32_t>(Log().size());
}
const char* Debug_LogMessage(int32_t index) {
    return index >= 0 && index < Debug_LogMessageCount() ? Log()[static_cast<size_t>(index)].c_str()
                                                         : nullptr;
}
void Debug_ClearLogMessages() {
    Log().clear();
}

void Debug_AfterRestart() {}
