#include "runtime/script_exception.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/error_show.h"
#include "runner/host.h"
#include "runner/host_state.h"
#include "runtime/error_report.h"

void ScriptException_Raise(const char* message, const char* longMessage, const char* script, int line,
                           const char* const* stacktrace, int count) {
    std::vector<std::string> frames;
    frames.reserve(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) frames.emplace_back(stacktrace[i] ? stacktrace[i] : "");
    throw RuntimeErrorException(message ? message : "", longMessage ? longMessage : "",
                                script ? script : "unknown", line, std::move(frames));
}

void ExceptionUnhandled_FormatReport(const RuntimeErrorException& exception, char* out, int size) {
    if (size <= 0) return;
    const std::string hashes(92, '#');
    std::string report = hashes + "\n" + exception.longMessage() + hashes + "\n";
    for (const std::string& frame : exception.stacktrace()) report += frame + "\n";
    snprintf(out, static_cast<size_t>(size), "%s", report.c_str());
}

void ExceptionUnhandled_Fatal(const RuntimeErrorException& exception) {
    static bool ending = false;
    if (ending) std::exit(g_ExitCode);  // raised again by the game end below
    ending = true;
    static char report[32768];
    ExceptionUnhandled_FormatReport(exception, report, sizeof report);
    Error_ShowReport(report, true);
    g_ExitCode = 1;
    try {
        Runner_GameEnd();
        Runner_Shutdown();
    } catch (...) {
        // A second error while ending does not start another report.
    }
    std::exit(g_ExitCode);
}
