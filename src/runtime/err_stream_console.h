// A console that writes into a growing text buffer: error reports are composed in one before they
// are shown. The buffer starts at 102400 bytes and grows by the new text's length plus 1024 when
// text length + new length + 2 reaches the capacity.
#pragma once

#include <cstdint>

#include "base/console.h"

class TErrStreamConsole : public tagIConsole {
public:
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    bool IsActive() override { return true; }
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    // The same append -> where the appended text begins (each text is formatted into 16384 bytes).
    const char* Append(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* Text() const { return text_; }

private:
    const char* AppendText(const char* text);
    int32_t capacity_;
    char* text_;
};
