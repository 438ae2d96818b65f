// Errors of the base services (a memory request that failed, a buffer too small for base64, a task
// token the job manager does not know). Once the runtime has registered its hooks they are runtime
// errors of the script in progress; before that, and in a program without the runtime, the text
// goes to the error console and the caller carries on with its failure result.
#pragma once

struct BaseErrorHooks {
    // The finished text (at most 1023 bytes). May raise; may run on any thread.
    void (*report)(const char* text);
    // The same report shown without raising, for callers that must go on whatever the report does
    // (a job is queued and run even when its token was refused).
    void (*reportAndContinue)(const char* text);
};
// Filled by Runtime_RegisterHooks.
extern BaseErrorHooks g_BaseErrorHooks;

void Base_ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Never raises: the caller goes on after the report.
void Base_ReportErrorAndContinue(const char* format, ...) __attribute__((format(printf, 1, 2)));
