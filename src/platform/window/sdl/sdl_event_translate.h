// SDL events to window messages. Pure apart from the display's DPI lookup, so the tables of
// cases can be tested without a display.
#pragma once

#include "platform/window/window.h"

#include <SDL_events.h>

#include <vector>

// What the translation of one window's events keeps between events.
struct SdlTranslateState {
    PlatformWindow* window = nullptr; // the messages' window
    int clientWidth = 0;              // client size as last reported
    int clientHeight = 0;
    int x = 0; // client corner on the screen as last reported
    int y = 0;
    uint16_t mod = 0;     // SDL modifier state as of the last key event
    uint32_t buttons = 0; // MK_*BUTTON bits held
    bool capture = false; // the window holds the mouse capture: no WM_SETCURSOR
    bool minimised = false;
    bool maximised = false;
    int requestedWidth = -1; // a client size the program asked for: its resize is not the user's
    int requestedHeight = -1;
    bool programResize = false; // the next resize comes from a full-screen, maximise or restore
    bool userResizing = false;  // a user resize was seen in this pump pass
    int dpi = 0;                // of the display showing the window; 0 unknown
    struct Touch {
        SDL_FingerID finger;
        uint16_t pointerId;
        bool used;
    };
    Touch touches[10] = {};
    uint16_t nextPointerId = 2; // pointer 1 is the mouse on Windows
};

// Appends the messages for one event (none for events the window layer has no message for).
void SdlEvent_Translate(const SDL_Event& event, SdlTranslateState& state, std::vector<WindowMessage>& out);
// At the end of a pump pass: WM_EXITSIZEMOVE after a user resize.
void SdlEvent_EndPass(SdlTranslateState& state, std::vector<WindowMessage>& out);

// UTF-8 to UTF-16 code units; a malformed sequence gives U+FFFD.
void Utf8ToUtf16(const char* text, std::vector<uint16_t>& out);
