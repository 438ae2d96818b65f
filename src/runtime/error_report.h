// The runtime's one error reporter and the warning printer.
//
// ReportRuntimeError formats a message of up to 1023 bytes. While errors are suppressed (trial
// conversions) it only sets the error-occurred flag and returns. Otherwise, on the main thread the
// error becomes a script exception thrown from here, the one throw point of script-visible errors.
#pragma once

#include <exception>
#include <string>

void ReportRuntimeError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportRuntimeErrorText(const char* text);

// "Warning! - %s(%d) : %s\n" on the error console, with the innermost stack-trace frame's name and
// line + 1; raised as a runtime error instead while warnings are errors ("ErrorOnWarning").
void ReportWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into 1024 bytes (longer output truncated) and writes it to the debug console.
void Extension_DebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

extern bool g_ErrorsSuppressed;
extern bool g_ErrorOccurred;
extern bool g_WarningsAreErrors;

// The native exception that carries a runtime error up to a compiled try/catch or the top level.
class RuntimeErrorException : public std::exception {
public:
    explicit RuntimeErrorException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }

private:
    std::string message_;
};
