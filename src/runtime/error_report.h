// The runtime's one error reporter and the warning printer.
//
// ReportRuntimeError formats a message of up to 1023 bytes. While errors are suppressed (trial
// conversions) it only sets the error-occurred flag and returns. Otherwise the error reporter
// (Error_Show) takes it: on the main thread the error becomes a script exception thrown from there,
// the one throw point of script-visible errors; on other threads the report is shown and the game
// aborted, and ReportRuntimeError returns.
#pragma once

#include <exception>
#include <string>
#include <vector>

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

// The native exception that carries a runtime error up to a compiled try/catch or the top level,
// with the parts of the script exception: the message as reported, the long message (the report
// header), the script that raised it, its line and one text per stack-trace frame, innermost first.
class RuntimeErrorException : public std::exception {
public:
    explicit RuntimeErrorException(std::string message) : message_(std::move(message)) {}
    RuntimeErrorException(std::string message, std::string longMessage, std::string script, int line,
                          std::vector<std::string> stacktrace)
        : message_(std::move(message)),
          longMessage_(std::move(longMessage)),
          script_(std::move(script)),
          line_(line),
          stacktrace_(std::move(stacktrace)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }
    const std::string& longMessage() const { return longMessage_; }
    const std::string& script() const { return script_; }
    int line() const { return line_; }
    const std::vector<std::string>& stacktrace() const { return stacktrace_; }

private:
    std::string message_;
    std::string longMessage_;
    std::string script_ = "unknown";
    int line_ = 0;
    std::vector<std::string> stacktrace_;
};
