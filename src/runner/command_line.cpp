#include "runner/command_line.h"

#include <climits>
#include <cstring>

#include "base/console.h"
#include "base/memory_manager.h"
#include "base/timing.h"
#include "runner/host_state.h"
#include "runner/options.h"
#include "runtime/code_entry.h"
#include "runtime/script_exception.h"
#include "ui/debug_overlay.h"

namespace {

constexpr int kVersion[4] = {1, 0, 0, 23};
constexpr uint32_t kDebugFeatureWord = 0x40000002;
constexpr uint32_t kAudioDebugFeature = 0x40000010;

char g_Token[COMMAND_LINE_TOKEN_SIZE];
char* g_Arguments[COMMAND_LINE_MAX_ARGUMENTS];
int32_t g_ArgumentCount = 0;
bool g_ArgumentsOverflowed = false;

// The line being parsed and the offset after the token read last.
const char* g_ParseLine = nullptr;
size_t g_ParseOffset = 0;

inline bool IsSeparator(unsigned char c) {
    return c >= 1 && c <= 32;
}

char* CopyText(const char* text) {
    size_t length = strlen(text);
    char* copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    memcpy(copy, text, length + 1);
    return copy;
}

void FreeArguments() {
    for (int32_t i = 0; i < g_ArgumentCount; ++i) {
        MemMgr_Free(g_Arguments[i]);
        g_Arguments[i] = nullptr;
    }
    g_ArgumentCount = 0;
    g_ArgumentsOverflowed = false;
}

void AppendArgument(const char* token) {
    if (g_ArgumentCount < COMMAND_LINE_MAX_ARGUMENTS) {
        g_Arguments[g_ArgumentCount++] = CopyText(token);
    } else if (!g_ArgumentsOverflowed) {
        g_ArgumentsOverflowed = true;
        g_pErrorConsole->Output("Command line has more than %d parameters: only the first %d are kept\n",
                                COMMAND_LINE_MAX_ARGUMENTS, COMMAND_LINE_MAX_ARGUMENTS);
    }
}

// Reads the option's argument: the next token, copied (an empty text at the end of the line).
const char* NextArgument() {
    g_ParseOffset = Runner_NextToken(g_ParseOffset, g_ParseLine);
    return g_Token;
}

void SetText(char** place, const char* text) {
    if (*place) MemMgr_Free(*place);
    *place = CopyText(text);
}

// Like atoi: an optional sign and the leading digits, 0 without digits; saturates at the int range.
int32_t ParseInt(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) return static_cast<int32_t>(-value);
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

struct Option {
    const char* name;
    void (*apply)();
};

// ORDER: the first match wins, so the table keeps the runner's order of options.
const Option kOptions[] = {
    {"-debug",
     [] {
         // Only while no data file is known: one beside the executable or an earlier -game wins.
         if (g_DataFilePath) return;
         g_DebugMode = true;
         g_DebugFeatures = kDebugFeatureWord;
         g_DebugOverlayWord = kDebugFeatureWord;
         g_DebugOverlayExpandedFlags = kDebugFeatureWord;
     }},
    {"-trace", [] { g_ScriptTrace = true; }},
    {"-vmtrace", [] { g_VMTrace = true; }},
    {"-ext", [] { g_NoExtensionBinding = true; }},
    {"-noerrors", [] { g_ErrorDialogEnabled = false; }},
    {"-oldexec", [] { g_CodeExecution = false; }},
    {"-noaudio", [] { g_AudioEnabled = false; }},
    {"-inawindow", [] { g_Windowed = true; }},
    {"-minidump",
     [] {
         g_CrashDumps = true;
         g_FullCrashDump = false;
     }},
    {"-fullminidump",
     [] {
         g_CrashDumps = true;
         g_FullCrashDump = true;
     }},
    {"-outputdebugstring", [] { g_OutputDebugString = true; }},
    {"-minidumpdir", [] { SetText(&g_MiniDumpDir, NextArgument()); }},
    {"-game", [] { SetText(&g_DataFilePath, NextArgument()); }},
    {"-exit", [] { SetText(&g_ExitDataFile, NextArgument()); }},
    {"-dir", [] { SetText(&g_DirOption, NextArgument()); }},
    {"-brdebugpath", [] { SetText(&g_BrDebugPath, NextArgument()); }},
    {"-record",
     [] {
         g_InputRecord = true;
         SetText(&g_InputFileName, NextArgument());
     }},
    {"-steam", [] { g_Steam = true; }},
    {"-software", [] { g_SoftwareRender = true; }},
    {"-intel",
     [] {
         g_IntelGraphics = true;
         g_IntelWorkarounds = true;
     }},
    // A bit of its own in the debug-feature word: set alongside -debug's bits, never carried into them.
    {"-audiodebug", [] { g_DebugFeatures |= kAudioDebugFeature; }},
    {"-networkdebug", [] { g_NetworkDebug = true; }},
    {"-vanillaGFX", [] { g_VanillaGFX = true; }},
    {"-playback",
     [] {
         g_InputPlayback = true;
         SetText(&g_InputFileName, NextArgument());
     }},
    {"-output", [] { SetText(&g_OutputFileName, NextArgument()); }},
    {"-debugoutput",
     [] {
         SetText(&g_DebugOutputFileName, NextArgument());
         Console_SetStartupOutput(true);
     }},
    {"-headless",
     [] {
         g_Headless = true;
         g_CrashDumps = true;
         g_FullCrashDump = false;
     }},
    {"-profiledump",
     [] {
         SetText(&g_ProfileDumpFile, NextArgument());
         g_ProfileDumpCount = ParseInt(NextArgument());
     }},
    {"-sleepmargin",
     [] {
         // A negative margin would sleep past the wait; options.ini clamps the same way.
         int32_t ms = ParseInt(NextArgument());
         g_SleepMargin = ms < 0 ? 0 : ms;
         g_SleepMarginFromCommandLine = true;
     }},
    {"-multivb",
     [] {
         g_VertexBufferMethod = 1;
         g_VertexBufferMethodFromCommandLine = true;
     }},
    {"-novb",
     [] {
         g_NoVertexBuffer = true;
         g_VertexBufferMethodFromCommandLine = true;
     }},
    {"-compresstextures", [] { g_CompressTextures = true; }},
    {"-manualvsync", [] { g_ManualVSync = true; }},
    {"-nodirectinput", [] { g_NoDirectInput = true; }},
    {"-runTest", [] { g_RunTest = true; }},
    {"-nosteamrestart", [] { g_NoSteamRestart = true; }},
    {"-wallpaper", [] { g_Wallpaper = true; }},
    {"-jsonErrors", [] { g_JsonErrors = true; }},
    {"-monitor",
     [] {
         const char* choice = NextArgument();
         if (strcmp(choice, "span") == 0) {
             g_WallpaperMonitorMode = 2;
         } else if (strcmp(choice, "main") == 0) {
             g_WallpaperMonitorMode = 0;
         } else {
             g_WallpaperMonitorMode = 1;
             g_WallpaperMonitor = ParseInt(choice);
         }
     }},
    {"-normalprocesspriority", [] { g_HighPriority = false; }},
};

} // namespace

void Runner_PrintBanner() {
    g_pErrorConsole->Output("\n***************************************\n *     Torvex v%d.%d.%d.%d    *\n"
                            "***************************************\n",
                            kVersion[0], kVersion[1], kVersion[2], kVersion[3]);
}

const char* Runner_CurrentToken() {
    return g_Token;
}

size_t Runner_NextToken(size_t start, const char* commandLine) {
    g_Token[0] = '\0';
    if (!commandLine || commandLine[start] == '\0') return start;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(commandLine);
    size_t pos = start;
    while (IsSeparator(text[pos])) ++pos;
    if (text[pos] == '\0') return pos; // only separators were left: no token

    size_t length = 0;
    bool cut = false;
    bool inQuotes = false;
    for (; text[pos] != '\0'; ++pos) {
        unsigned char c = text[pos];
        if (c == '"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (!inQuotes && IsSeparator(c)) break;
        if (length + 1 < COMMAND_LINE_TOKEN_SIZE) {
            g_Token[length++] = static_cast<char>(c);
        } else {
            cut = true; // the rest of the token is read and dropped
        }
    }
    g_Token[length] = '\0';
    if (cut) {
        g_pErrorConsole->Output("Command-line token longer than %d bytes cut: %.40s...\n",
                                static_cast<int>(COMMAND_LINE_TOKEN_SIZE - 1), g_Token);
    }
    AppendArgument(g_Token);
    return pos;
}

void Runner_ParseCommandLine(const char* commandLine) {
    Runner_PrintBanner();

    g_CodeExecution = true;
    g_DebugMode = false;
    g_NoExtensionBinding = false;
    g_InputRecord = false;
    g_InputPlayback = false;
    g_AudioEnabled = true;
    g_Windowed = false;
    g_DebugFeatures = 0;

    if (!commandLine || commandLine[0] == '\0') return;
    FreeArguments();
    g_ParseLine = commandLine;
    g_ParseOffset = 0;
    while (commandLine[g_ParseOffset] != '\0') {
        g_ParseOffset = Runner_NextToken(g_ParseOffset, commandLine);
        for (const Option& option : kOptions) {
            if (strcmp(g_Token, option.name) == 0) {
                option.apply();
                break;
            }
        }
    }
    g_ParseLine = nullptr;
}

int32_t Runner_ParameterCount() {
    return g_ArgumentCount;
}

const char* Runner_ParameterString(int32_t n) {
    if (n < 0 || n >= g_ArgumentCount) return "";
    return g_Arguments[n];
}

char* Runner_CommandLineFromArgs(int argc, const char* const* argv) {
    size_t size = 1;
    for (int i = 0; i < argc; ++i) size += strlen(argv[i]) + 3;
    char* line = static_cast<char*>(MemMgr_AllocNoClear(size));
    size_t n = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line[n++] = ' ';
        line[n++] = '"';
        for (const char* p = argv[i]; *p; ++p) {
            if (*p != '"') line[n++] = *p;
        }
        line[n++] = '"';
    }
    line[n] = '\0';
    return line;
}
