#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "base/data_file.h"
#include "base/timing.h"
#include "draw/draw_state.h"
#include "draw/window_state.h"
#include "runner/datafile/optn.h"

#include "runner/game_options.h"
#include "runner/options.h"
#include "runtime/array.h"
#include "runtime/calls.h"
#include "runtime/error_show.h"
#include "runtime/number_parse.h"
#include "world/collision_lists.h"

GameOptions g_GameOptions;

namespace {

constexpr uint64_t kKeptBits = (1ull << 1) | (1ull << 3) | (1ull << 5) | (1ull << 20) | (1ull << 22);

struct Constant {
    const char* name;
    const char* value;
};

bool ReadConstants(const DataChunk& chunk, uint32_t count, std::vector<Constant>& out) {
    const uint64_t table = chunk.offset + 64;
    if (count > (chunk.size - 64) / 8)
        return DataFile_Error("OPTN at offset %" PRIu64 " lists %u constants but holds room for %u",
                              chunk.header, count, (chunk.size - 64) / 8);
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!DataFile_ReadText(table + 8ull * i, "an option constant's name", &out[i].name) ||
            !DataFile_ReadText(table + 8ull * i + 4, "an option constant's value", &out[i].value))
            return false;
        if (!out[i].name) out[i].name = "";
        if (!out[i].value) out[i].value = "";
    }
    return true;
}

void ApplyFlags(uint64_t flags) {
    GameOptions& o = g_GameOptions;
    o.fullScreen = (flags & OPTN_FULL_SCREEN) && !g_Windowed;
    o.keptFlags = flags & kKeptBits;
    o.showCursor = flags & OPTN_SHOW_CURSOR;
    g_OptionFullscreenToggle = flags & OPTN_ALT_ENTER;
    g_OptionFreezeWhenInactive = flags & OPTN_FREEZE_INACTIVE;
    g_OptionAbortOnAllErrors = flags & OPTN_ABORT_ON_ERRORS;
    g_CollisionCompatibility = flags & OPTN_INTEGER_COLLISIONS;
    o.filesOutsideSandbox = (flags & OPTN_FILES_OUTSIDE_SANDBOX) && !g_Wallpaper;
    g_ArrayCopyOnWrite = flags & OPTN_COPY_ON_WRITE;
    o.strictJson = !(flags & OPTN_LAX_JSON);
    g_StrictNumberParsing = !(flags & OPTN_LAX_NUMBERS);
    g_MethodCallerSelfIsOther = !(flags & OPTN_KEEP_METHOD_SELF);
    o.audioErrorsRaise = !(flags & OPTN_AUDIO_ERRORS_AS_WARNINGS);
    o.deprecatedAllowed = flags & OPTN_DEPRECATED_ALLOWED;
    DrawState_KeepPrimitiveOffset(flags & OPTN_KEEP_DRAW_OFFSETS);
    o.mouseFromSystemCursor = flags & OPTN_MOUSE_FROM_CURSOR;
}

} // namespace

void Options_Reset() {
    GameOptions& o = g_GameOptions;
    o.fullScreen = false;
    o.keptFlags = 0;
    g_OptionFreezeWhenInactive = false;
    g_OptionAbortOnAllErrors = false;
    o.showCursor = true;
    g_OptionFullscreenToggle = true;
    g_ErrorDialogEnabled = true;
    o.constantNames.clear();
    o.constantValues.clear();
}

bool Options_LoadChunk(const DataChunk& chunk) {
    const FileView& v = g_DataFile.view;
    if (chunk.size < 4)
        return DataFile_Error("OPTN at offset %" PRIu64 " is too short for its marker", chunk.header);
    // A chunk without the marker carries no flags and no constants.
    if (v.I32(chunk.offset) >= 0) return true;
    if (chunk.size < 64)
        return DataFile_Error("OPTN at offset %" PRIu64 " holds %u bytes, too few for its fields",
                              chunk.header, chunk.size);
    const uint32_t version = v.U32(chunk.offset + 4);
    if (version != 2)
        return DataFile_Error("OPTN at offset %" PRIu64 " is of version %u; only version 2 is read",
                              chunk.header, version);
    std::vector<Constant> constants;
    if (!ReadConstants(chunk, v.U32(chunk.offset + 60), constants)) return false;

    GameOptions& o = g_GameOptions;
    ApplyFlags(v.U64(chunk.offset + 8));
    o.windowColour = v.U32(chunk.offset + 20) | 0xFF000000u;
    g_Window.colour = o.windowColour;

    o.constantNames.clear();
    o.constantValues.clear();
    for (const Constant& c : constants) {
        if (strcmp(c.name, "@@SleepMargin") == 0) {
            g_SleepMargin = static_cast<int32_t>(strtol(c.value, nullptr, 10));
        } else if (strcmp(c.name, "@@DrawColour") == 0) {
            DrawState_SetDefaultColour(static_cast<uint32_t>(strtoul(c.value, nullptr, 0)));
        } else if (strcmp(c.name, "@@VersionMajor") == 0) {
            o.versionMajor = static_cast<int32_t>(strtol(c.value, nullptr, 10));
        } else if (strcmp(c.name, "@@VersionMinor") == 0) {
            o.versionMinor = static_cast<int32_t>(strtol(c.value, nullptr, 10));
        } else if (strcmp(c.name, "@@VersionBuild") == 0) {
            o.versionBuild = static_cast<int32_t>(strtol(c.value, nullptr, 10));
        } else if (strcmp(c.name, "@@VersionRevision") == 0) {
            o.versionRevision = static_cast<int32_t>(strtol(c.value, nullptr, 10));
        } else {
            // Kept as texts: nothing in this runner reads them.
            o.constantNames.emplace_back(c.name);
            o.constantValues.emplace_back(c.value);
        }
    }
    return true;
}
