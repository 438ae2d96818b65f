// The runner's option flags, set from the command line.
//
// Least form: the flags that loading the game reads. The command line's own file (every option
// with its parsing) replaces this one; the names and meanings are the same.
#pragma once

#include <cstdint>

// --- reset on every parse ---
extern bool g_CodeExecution;          // -oldexec clears: code entries return without running
extern bool g_DebugMode;              // -debug
extern bool g_Windowed;               // -inawindow: the full-screen option bit is cleared
extern uint32_t g_DebugFeatures;      // debug-feature word: -debug sets 0x40000002

// --- kept across parses ---
extern bool g_ScriptTrace;            // -trace
extern bool g_ErrorDialogEnabled;     // -noerrors clears; the game options switch it on again at load
extern bool g_Steam;                  // -steam: the external-call built-ins are not registered
extern bool g_Headless;               // -headless: no dialogs, splash or main loop
extern bool g_SleepMarginFromCommandLine;  // -sleepmargin MS (options.ini may not override it)
extern int32_t g_VertexBufferMethod;  // -multivb: 1 (stored)
extern bool g_NoVertexBuffer;         // -novb (stored)
extern bool g_VertexBufferMethodFromCommandLine;
extern bool g_ManualVSync;            // -manualvsync (stored; options.ini "AlternateSyncMethod" is then not read)
extern bool g_Wallpaper;              // -wallpaper: live-wallpaper mode
