#include "runtime/err_stream_console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/memory_manager.h"

namespace {
constexpr int32_t kInitialCapacity = 102400;
constexpr size_t kScratchSize = 16384;
} // namespace

TErrStreamConsole::TErrStreamConsole()
    : capacity_(kInitialCapacity), text_(static_cast<char*>(MemMgr_Alloc(kInitialCapacity))) {
    if (text_)
        text_[0] = '\0';
    else
        capacity_ = 0;
}

TErrStreamConsole::~TErrStreamConsole() {
    MemMgr_Free(text_);
}

const char* TErrStreamConsole::AppendText(const char* text) {
    const size_t used = text_ ? strlen(text_) : 0;
    const size_t length = strlen(text);
    if (!text_ || used + length + 2 >= static_cast<size_t>(capacity_)) {
        const int32_t grown = capacity_ + static_cast<int32_t>(length) + 1024;
        auto* area = static_cast<char*>(MemMgr_Realloc(text_, static_cast<uint64_t>(grown)));
        if (!area) return text_ ? text_ + used : "";
        if (!text_) area[0] = '\0';
        text_ = area;
        capacity_ = grown;
    }
    memcpy(text_ + used, text, length + 1);
    return text_ + used;
}

void TErrStreamConsole::Output(const char* format, ...) {
    char scratch[kScratchSize];
    va_list args;
    va_start(args, format);
    vsnprintf(scratch, sizeof scratch, format, args);
    va_end(args);
    AppendText(scratch);
}

const char* TErrStreamConsole::Append(const char* format, ...) {
    char scratch[kScratchSize];
    va_list args;
    va_start(args, format);
    vsnprintf(scratch, sizeof scratch, format, args);
    va_end(args);
    return AppendText(scratch);
}
