#include "runner/error_dialog.h"

#include "gfx/modal_dialog.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/dialogs.h"
#include "runner/debugger/debug_link.h"
#include "runner/host.h"
#include "runtime/bytecode/vm_debug.h"

ErrorDialogState g_ErrorDialogState = {nullptr, false};
bool g_BreakOnError = false;

namespace {
constexpr int kTabSpaces = 7;
constexpr int kRuleLength = 43;
constexpr int64_t kSettleMicros = 100000;

inline bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}
} // namespace

std::string ErrorDialog_Layout(const char* text) {
    // Sized as it is built: each tab adds seven characters, so no fixed multiple of the input holds
    // every text.
    std::string out = "\r\n" + std::string(kRuleLength, '_') + "\r\n";
    std::string line;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (IsLineBreak(*p)) {
            out += line;
            out += "\r\n";
            line.clear();
            if (IsLineBreak(p[1])) ++p;
        } else if (*p == '\t') {
            line.append(kTabSpaces, ' ');
        } else {
            line += *p;
        }
    }
    out += line;
    return out;
}

bool ErrorDialog_Show(const char* text, bool allowIgnore) {
    BeforeModalDialog();
    std::string laidOut = ErrorDialog_Layout(text);
    g_ErrorDialogState.text = laidOut.c_str();
    g_ErrorDialogState.allowIgnore = allowIgnore;
    if (Debug_IsConnected()) {
        // The debugger takes the report with the paused game and holds the game until it resumes.
        Debug_SetPendingError(g_ErrorDialogState.text);
        g_VMStep.state = -1;
        Debug_PausedLoop();
        Debug_SetPendingError(nullptr);
        g_ErrorDialogState.text = nullptr;
        return false;
    }
    bool abort = ErrorDialog_Run(&g_ErrorDialogState) == platform::DIALOG_RESULT_ABORT;
    g_ErrorDialogState.text = nullptr;
    return abort;
}

int ErrorDialog_Run(ErrorDialogState* state) {
    if (g_BreakOnError && platform::Debugger_IsAttached()) platform::Debugger_Break();
    // Let the window settle before the modal loop takes over.
    platform::Clock_Wait(kSettleMicros);
    Runner_ProcessMessages();
    platform::Clock_Wait(kSettleMicros);
    Runner_ProcessMessages();
    return platform::Dialog_RunCodeError(state->text, state->allowIgnore);
}
