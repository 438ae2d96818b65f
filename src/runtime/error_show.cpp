#include "runtime/error_show.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/main_thread.h"
#include "base/memory_manager.h"
#include "runtime/error_report.h"
#include "runtime/script_exception.h"
#include "runtime/stack_trace.h"
#include "runtime/string_record.h"
#include "runtime/variable_names.h"

std::atomic<bool> g_ErrorAborting{false};
bool g_OptionAbortOnAllErrors = false;
std::atomic<bool> g_ErrorOccurredVariable{false};
ErrorShowHooks g_ErrorShowHooks{};

namespace {

constexpr int kReportSize = 32768;

RefCountedString* g_LastErrorText = nullptr; // replaced under "MemoryManagerMutex"

// A report raised while the same thread is composing or showing one (an allocation failing inside
// the reporter reports again) is dropped instead of recursing.
thread_local bool t_InReport = false;
struct ReportScope {
    bool entered;
    ReportScope() : entered(!t_InReport) { t_InReport = true; }
    ~ReportScope() {
        if (entered) t_InReport = false;
    }
};

// The header and the message -> the length (the buffer holds at most size - 1 characters).
int FormatHeader(char* out, int size, const char* message) {
    int n = g_ErrorShowHooks.formatHeader ? g_ErrorShowHooks.formatHeader(out, size, message)
                                          : snprintf(out, size, "%s", message);
    return n < 0 ? 0 : (n < size ? n : size - 1);
}

// One text per stack-trace frame, innermost first: "name (line n)", or the name alone for a
// negative line.
std::vector<std::string> StackTraceTexts() {
    std::vector<std::string> texts;
    char text[1100];
    for (const StackTraceFrame* frame = g_StackTraceTop; frame; frame = frame->next) {
        const char* name = frame->name ? frame->name : "";
        if (frame->line < 0) {
            snprintf(text, sizeof text, "%s", name);
        } else {
            snprintf(text, sizeof text, "%s (line %d)", name, frame->line);
        }
        texts.emplace_back(text);
    }
    return texts;
}

} // namespace

RefCountedString* Error_AcquireLastText() {
    MemoryManager_Lock();
    RefCountedString* text = g_LastErrorText;
    if (text) RefString_AddRef(text);
    MemoryManager_Unlock();
    return text;
}

void Error_SetLastText(const char* text) {
    RefCountedString* record = RefString_CreateFromCString(text ? text : "");
    MemoryManager_Lock();
    RefCountedString* old = g_LastErrorText;
    g_LastErrorText = record;
    if (old) RefString_Release(old);
    MemoryManager_Unlock();
}

void Error_Show(const char* message, bool abort, bool noThrow) {
    ReportScope scope;
    if (!scope.entered) return;
    if (!message) message = "";

    // The bytecode machine's current line joins the report here when it runs (the action number
    // and the " at %s (line %d) - %s\n" line).
    char report[kReportSize];
    int length = FormatHeader(report, kReportSize - 1, message);

    if (!noThrow && IsMainThread() && Variable_NameTableExists()) {
        std::vector<std::string> frames = StackTraceTexts();
        std::vector<const char*> texts;
        texts.reserve(frames.size());
        for (const std::string& frame : frames) texts.push_back(frame.c_str());
        const char* script = g_StackTraceTop && g_StackTraceTop->name ? g_StackTraceTop->name : "unknown";
        t_InReport = false; // the raise leaves the reporter
        ScriptException_Raise(message, report, script, 0, texts.data(), static_cast<int>(texts.size()));
    }

    report[length] = '\n';
    report[length + 1] = '\0';
    Error_ShowReport(report, abort);
}

void Error_ShowReport(const char* text, bool abort) {
    if (g_ErrorAborting) return;
    ReportScope scope;
    if (!text) text = "";
    if (g_OptionAbortOnAllErrors) abort = true;

    if (g_ErrorShowHooks.showDialog) abort = g_ErrorShowHooks.showDialog(text, abort);
    if (g_ErrorShowHooks.clearInput) g_ErrorShowHooks.clearInput();
    Error_SetLastText(text);
    if (!g_ErrorsSuppressed) g_pErrorConsole->Output("ERROR!!! :: %s\n", text);
    g_ErrorOccurredVariable = true;

    if (abort) {
        g_ErrorAborting = true;
        if (g_ErrorShowHooks.abortGame) g_ErrorShowHooks.abortGame();
    }
}
