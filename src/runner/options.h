// The runner's option flags and file names, set from the command line (command_line.cpp).
//
// Texts are private UTF-8 copies from the memory manager (null while not given); a repeated option
// frees the earlier copy. The start-of-parse resets touch only the flags marked "reset per parse";
// every other option keeps its value across the passes of the game-switch loop.
#pragma once

#include <cstdint>

// --- reset on every parse ---
extern bool g_DebugMode;          // -debug (only while no data file is known yet)
extern bool g_NoExtensionBinding; // -ext: extension functions are not bound
extern bool g_InputRecord;        // -record FILE
extern bool g_InputPlayback;      // -playback FILE
extern bool g_AudioEnabled;       // -noaudio clears: every audio entry point refuses
extern bool g_Windowed;           // -inawindow: the full-screen option bit is cleared
extern uint32_t g_DebugFeatures;  // debug-feature word: -debug sets 0x40000002, -audiodebug adds 0x40000010

// --- kept across parses ---
extern bool g_ScriptTrace;        // -trace: bytecode script calls print "script call = %s\n"
extern bool g_VMTrace;            // -vmtrace (stored)
extern bool g_ErrorDialogEnabled; // -noerrors clears; the game options switch it on again at load
extern bool g_CrashDumps;         // -minidump, -fullminidump, -headless
extern bool g_FullCrashDump;      // -fullminidump; -minidump and -headless clear it
extern char* g_MiniDumpDir;       // -minidumpdir FOLDER
extern char* g_ExitDataFile;      // -exit FILE: the data file to switch to when this game ends
extern char* g_DirOption;         // -dir FOLDER (stored)
extern char* g_BrDebugPath;       // -brdebugpath PATH (stored)
extern char* g_InputFileName;     // -record / -playback FILE (one name for both)
extern bool g_Steam;              // -steam: the external-call built-ins are not registered
extern bool g_SoftwareRender;     // -software (stored)
extern bool g_IntelGraphics;      // -intel (stored, with the next flag)
extern bool g_IntelWorkarounds;
extern bool g_NetworkDebug;     // -networkdebug: network receive logging
extern bool g_VanillaGFX;       // -vanillaGFX (stored)
extern bool g_Headless;         // -headless: no dialogs, splash or main loop
extern char* g_ProfileDumpFile; // -profiledump FILE COUNT
extern int32_t g_ProfileDumpCount;
extern bool g_SleepMarginFromCommandLine; // -sleepmargin MS (options.ini may not override it)
extern int32_t g_VertexBufferMethod;      // -multivb: 1 (stored)
extern bool g_NoVertexBuffer;             // -novb (stored)
extern bool g_VertexBufferMethodFromCommandLine;
extern bool g_CompressTextures; // -compresstextures (stored)
extern bool g_ManualVSync;      // -manualvsync (stored; options.ini "AlternateSyncMethod" is then not read)
extern bool g_NoDirectInput;    // -nodirectinput: DirectInput-like gamepads off
extern bool g_RunTest;          // -runTest (stored)
extern bool g_NoSteamRestart;   // -nosteamrestart (stored)
extern bool g_Wallpaper;        // -wallpaper: live-wallpaper mode
extern int32_t g_WallpaperMonitorMode; // -monitor: 0 the primary monitor, 1 monitor number, 2 all ("span")
extern int32_t g_WallpaperMonitor;     // the monitor number of mode 1; -1 (primary) by default
extern bool g_HighPriority;            // -normalprocesspriority clears: no priority raise at start-up
