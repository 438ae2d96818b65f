#include "platform/dialogs.h"

#include <cstdio>

namespace platform {

int Dialog_RunCodeError(const char* text, bool allowIgnore) {
    fputs("[Code Error]\n", stderr);
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p != '\r') fputc(*p, stderr); // the edit control's CR LF line breaks
    }
    fprintf(stderr, "\n[Abort]%s [Copy] [Clear]\n", allowIgnore ? " [Ignore]" : "");
    fflush(stderr);
    return allowIgnore ? DIALOG_RESULT_IGNORE : DIALOG_RESULT_ABORT;
}

void Dialog_MessageBox(const char* text, const char* caption) {
    fprintf(stderr, "[%s]\n%s\n[OK]\n", caption ? caption : "", text ? text : "");
    fflush(stderr);
}

void Dialog_ShowMessage(const char* text) {
    Dialog_MessageBox(text, "Message");
}

} // namespace platform
