// The game options: the OPTN chunk's flags and constants.
//
// OPTN (format 2; offsets from the chunk data):
//   0 s32 marker (negative; 0 or more: no flags, nothing to read)   4 u32 version, must be 2
//   8 u64 option flags   20 u32 window colour (red in the low byte)
//   60 u32 constant count n   64 + 8i: offsets of constant i's name and value text
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Option flag bits (of the 64-bit word). "Negated" bits turn their setting on when clear.
constexpr uint64_t OPTN_FULL_SCREEN = 1ull << 0;
constexpr uint64_t OPTN_SHOW_CURSOR = 1ull << 4;
constexpr uint64_t OPTN_ALT_ENTER = 1ull << 9;
constexpr uint64_t OPTN_FREEZE_INACTIVE = 1ull << 15;
constexpr uint64_t OPTN_ABORT_ON_ERRORS = 1ull << 21;
constexpr uint64_t OPTN_INTEGER_COLLISIONS = 1ull << 27;
constexpr uint64_t OPTN_FILES_OUTSIDE_SANDBOX = 1ull << 28;
constexpr uint64_t OPTN_COPY_ON_WRITE = 1ull << 29;
constexpr uint64_t OPTN_LAX_JSON = 1ull << 30;         // negated: strict JSON parsing
constexpr uint64_t OPTN_LAX_NUMBERS = 1ull << 31;      // negated: strict number parsing
constexpr uint64_t OPTN_KEEP_METHOD_SELF = 1ull << 32; // negated: a bound method's caller self becomes other
constexpr uint64_t OPTN_AUDIO_ERRORS_AS_WARNINGS = 1ull << 33; // negated: audio errors are runtime errors
constexpr uint64_t OPTN_DEPRECATED_ALLOWED = 1ull << 34;
constexpr uint64_t OPTN_KEEP_DRAW_OFFSETS = 1ull << 35;
constexpr uint64_t OPTN_MOUSE_FROM_CURSOR = 1ull << 36;

// The settings the options chunk makes. Their readers in other subsystems take them from here
// until they own the setting themselves; a setting whose owner exists is set in place (copy-on-write,
// strict numbers, the method caller rule, the sleep margin, the error-abort flag, Alt+Enter
// switching, freezing while inactive, integer collision boxes, the draw colour and the primitive
// offset).
struct GameOptions {
    bool fullScreen = false; // kept, not read by this runner
    uint64_t keptFlags = 0;  // bits 1, 3, 5, 20 and 22 as they came
    bool showCursor = true;
    bool filesOutsideSandbox = false;
    bool strictJson = true;
    bool audioErrorsRaise = true;
    bool deprecatedAllowed = false;
    bool mouseFromSystemCursor = false;
    uint32_t windowColour = 0xFF000000u; // alpha in the top byte; not reset between games
    int32_t versionMajor = 0, versionMinor = 0, versionBuild = 0, versionRevision = 0;
    std::vector<std::string> constantNames; // the constants nothing in the runner reads
    std::vector<std::string> constantValues;
};

extern GameOptions g_GameOptions;

// Before the chunks load: the defaults (the window colour stays), the error dialog on again.
void Options_Reset();
// The OPTN loader -> false (reported) for a chunk of another version or one that is damaged.
struct DataChunk;
bool Options_LoadChunk(const DataChunk& chunk);
