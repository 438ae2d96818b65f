// Errors of the base services (a memory request that failed, a buffer too small for base64). Once
// the runtime has registered its hook they are runtime errors of the script in progress (raised
// on the main thread, shown elsewhere); before that, and in a program without the runtime, the
// text goes to the error console and the caller carries on with its failure result.
#pragma once

struct BaseErrorHooks {
    // The finished text (at most 1023 bytes). May raise; may run on any thread.
    void (*report)(const char* text);
};
// Filled by Runtime_RegisterHooks.
extern BaseErrorHooks g_BaseErrorHooks;

void Base_ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
