// RunnerLoadGame: finding and reading the data file with options.ini and the debug side file
// beside it; and PrepareGame, the preparation of the loaded game.
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/console.h"
#include "base/data_file.h"
#include "base/file_image.h"
#include "base/memory_manager.h"
#include "base/timing.h"
#include "draw/window_state.h"
#include "gfx/background.h"
#include "gfx/font/font_table.h"
#include "gfx/render_state.h"
#include "gfx/sprite.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_pages.h"
#include "gfx/texture_value.h"
#include "io/file_read.h"
#include "io/ini_file.h"
#include "runner/datafile/game_header.h"
#include "runner/extension/dll_load.h"
#include "runner/host_state.h"
#include "runner/load_game.h"
#include "runner/options.h"
#include "runner/room_change.h"
#include "runner/scripts/script_prepare.h"
#include "runner/timeline/timeline_table.h"
#include "runner/window/main_window.h"
#include "runtime/code_entry.h"
#include "runtime/debug_info.h"
#include "runtime/functions/compiled_binding.h"
#include "runtime/scripts/script.h"
#include "sequence/sequences.h"
#include "world/frame_timing.h"
#include "world/object_type.h"
#include "world/room_table.h"
#include "world/variable_builtin.h"

namespace {

uint8_t* g_FileImage = nullptr;
int64_t g_FileSize = 0;
std::string g_GameFileName;
CompiledCodeDescriptor g_LoadedDescriptor; // lives for the game: its slots are bound in place

// Frees the image and forgets everything that points into it.
void FreeImage() {
    // Sprites (their frame records lie in the image), then pages and groups read from the image
    // (and their textures' sources in it) go first.
    Sprite_FreeAll();
    Background_FreeAll();
    Font_Shutdown();
    TexturePage_ResetAll();
    TextureGroup_FreeAll();
    TPageEntry_ForgetFileEntries();
    Code_SetRecords({});
    g_GameHeader = GameHeader{};
    g_GameProjectName = "";
    g_GameDisplayName = nullptr;
    MemMgr_Free(g_FileImage);
    g_FileImage = nullptr;
    g_FileSize = 0;
}

// "True", "False", else the integer's truth.
bool IniBool(const char* text) {
    if (strcmp(text, "True") == 0) return true;
    if (strcmp(text, "False") == 0) return false;
    return strtol(text, nullptr, 10) != 0;
}

// Screen orientations are a hook of platforms that rotate; there is nothing to do here.
void Platform_SetOrientations(bool, bool, bool, bool) {}

void Runner_PreGraphicsOptions(const IniFile* ini) {
    // Every section naming a "PreGraphicsInitFile" library has its "PreGraphicsInitialisation"
    // called with the section's "PreGraphicsInitArg".
    for (int32_t i = 0; ini && i < ini->SectionCount(); ++i) {
        const char* section = ini->SectionName(i);
        const char* file = ini->Read(section, "PreGraphicsInitFile");
        if (!file) continue;
        const char* argument = ini->Read(section, "PreGraphicsInitArg");
        DLL_RunPreGraphicsInit(file, argument ? argument : "");
    }
    const char* value;
    if (ini && !g_VertexBufferMethodFromCommandLine && (value = ini->Read("Windows", "VertexBufferMethod"))) {
        const long method = strtol(value, nullptr, 10);
        if (method == 0 || method == 1) g_VertexBufferMethod = static_cast<int32_t>(method);
        if (method == 2) g_NoVertexBuffer = true;
    }
    if (ini && !g_ManualVSync && (value = ini->Read("Windows", "AlternateSyncMethod")))
        g_ManualVSync = strtol(value, nullptr, 10) != 0;
    if (ini && !g_SleepMarginFromCommandLine && (value = ini->Read("Windows", "SleepMargin"))) {
        const long margin = strtol(value, nullptr, 10);
        g_SleepMargin = margin > 0 ? static_cast<int32_t>(margin) : 0;
    }
}

void Runner_ReadIniOptions(const IniFile* ini) {
    Runner_PreGraphicsOptions(ini);
    if (!ini) return;
    auto flag = [ini](const char* key) {
        const char* value = ini->Read("DEFAULT", key);
        return value && IniBool(value);
    };
    Platform_SetOrientations(flag("OrientLandscape"), flag("OrientLandscapeFlipped"), flag("OrientPortrait"),
                             flag("OrientPortraitFlipped"));
    if (const char* debug = ini->Read("DEFAULT", "Debug")) {
        if (strtol(debug, nullptr, 10) != 0) {
            g_DebugMode = true;
            g_DebugFeatures = 0x40000002;
        } else {
            g_DebugMode = false;
        }
    }
    if (const char* trace = ini->Read("DEFAULT", "Trace")) g_ScriptTrace = strtol(trace, nullptr, 10) != 0;
}

// The folder of a path, or "" when it has no separator.
std::string FolderOf(const std::string& path) {
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The descriptor of the game to load, from the compiled code the program set.
void PrepareDescriptor() {
    Runner_InitDescriptor(&g_LoadedDescriptor);
    Runner_SetDescriptor(&g_LoadedDescriptor);
    Code_SetCompiledFunctions(g_LoadedDescriptor.functions, g_LoadedDescriptor.functionCount);
}

// Takes a read image as the game's -> false (reported) when it is no FORM container of its size.
bool AdoptImage(uint8_t* image, uint64_t size, const char* name) {
    FreeImage();
    g_FileImage = image;
    g_FileSize = static_cast<int64_t>(size);
    g_GameFileName = name ? name : "";
    DataFile_Begin(image, size, name);
    if (!DataFile_CheckForm(g_DataFile.view)) {
        FreeImage();
        return false;
    }
    return true;
}

} // namespace

const uint8_t* Game_FileImage() {
    return g_FileImage;
}
int64_t Game_FileSize() {
    return g_FileSize;
}
void Game_FreeFileImage() {
    Background_Clear(); // its entries lie in the image
    FreeImage();
}

bool RunnerLoadGame(const char* path) {
    g_pStartupConsole->Output("RunnerLoadGame: %s\n", path ? path : "(null)");
    DataFile_ClearError();
    PrepareDescriptor();

    std::string name;
    bool fromSaveArea = false;
    if (g_LoadedDescriptor.embeddedData) {
        name = "<embedded data>";
    } else if (path && *path) {
        Variable_BuiltIn_SetWorkingDirectory(path);
        name = path;
        if (!FileImage_Exists(path)) {
            char resolved[4096];
            if (ResolveSavePath(resolved, sizeof resolved, path) >= 0 && FileImage_Exists(resolved)) {
                name = resolved;
                fromSaveArea = true;
            }
            g_pStartupConsole->Output("not in bundle\n");
        }
    } else {
        // No dialog can ask for a file on this platform, so -headless or not the start-up ends.
        g_pErrorConsole->Output(
            "No game data file: put data.win beside the program or name one with -game FILE\n");
        return false;
    }
    g_pStartupConsole->Output("RunnerLoadGame() - %s\n", name.c_str());
    g_pStartupConsole->Output("BRG Game launching. Game file: %s\n", name.c_str());

    if (!g_LoadedDescriptor.embeddedData) {
        std::unique_ptr<IniFile> ini;
        const std::string folder = FolderOf(name);
        if (name.find_first_of("/\\") != std::string::npos) {
            const std::string iniPath = folder + "/options.ini";
            g_pStartupConsole->Output("Checking if INIFile exists at %s\n", iniPath.c_str());
            if (FileImage_Exists(iniPath.c_str())) {
                g_pStartupConsole->Output("INIFile %s Exists, loading....\n", iniPath.c_str());
                ini = std::make_unique<IniFile>(iniPath.c_str());
            }
        }
        Runner_ReadIniOptions(ini.get());
        DebugInfo_Load(name.c_str());
    }

    // The previous game's image goes before the next is read: two large images need not coexist.
    FreeImage();
    const int64_t start = Timing_Time();
    uint8_t* image = nullptr;
    uint64_t size = 0;
    const char* reason = "no such file";
    if (g_LoadedDescriptor.embeddedData) {
        // Loaders patch the image in place, so embedded data is copied.
        size = g_LoadedDescriptor.embeddedDataSize;
        image = static_cast<uint8_t*>(MemMgr_Alloc(size + FILE_IMAGE_PADDING));
        if (image) memcpy(image, g_LoadedDescriptor.embeddedData, size);
    } else {
        image = FileImage_Read(name.c_str(), &size, &reason);
        if (image)
            g_pStartupConsole->Output("Loaded File %s(%" PRIu64 ")\n", name.c_str(), size);
        else
            g_pErrorConsole->Output("FAILED to load File %s\n", name.c_str());
    }
    g_pErrorConsole->Output("Reading File %s took %d ms\n", name.c_str(),
                            static_cast<int32_t>((Timing_Time() - start) / 1000));
    if (!image) {
        g_pErrorConsole->Output("Unable to find game!!: %s (%s%s)\n", name.c_str(), reason,
                                fromSaveArea ? ", from the save area" : "");
        return false;
    }
    return AdoptImage(image, size, name.c_str());
}

bool RunnerLoadGameImage(uint8_t* image, int64_t size, const char* name) {
    DataFile_ClearError();
    PrepareDescriptor();
    if (!image || size < 0) return DataFile_Error("no image");
    return AdoptImage(image, static_cast<uint64_t>(size), name);
}

void Game_Prepare() {
    // From version 14 the header holds the game speed; older games run at 60 until their rooms
    // set their own.
    Timing_SetFPS(g_GameHeader.gameSpeedFromHeader ? g_GameHeader.gameSpeed : 60.0);
    g_RoomChangeCode = ROOM_CHANGE_NONE;
    g_FrameCount = 0;
    // The cursor setting of the window joins here with the window built-ins.
    // The configured sampler-state set: header option bit 3 interpolates between texels.
    RenderStateManager::ResetSamplerStates((g_GameOptionFlags & 0x8) != 0);
}

bool PrepareGame() {
    auto fail = [](const char* text) {
        g_pErrorConsole->Output("%s\n", text);
        return false;
    };
    g_pErrorConsole->Output("Audio_Init()\n");
    g_pErrorConsole->Output("Game_Prepare()\n");
    Game_Prepare();
    g_pErrorConsole->Output("Script_Prepare() \n");
    if (!Script_Prepare()) return fail("Failed to compile the scripts.");
    g_pErrorConsole->Output("TimeLine_Prepare() \n");
    if (!TimeLine_PrepareAll()) return fail("Failed to compile the actions in the time lines.");
    g_pErrorConsole->Output("Object_Prepare() \n");
    Object_Prepare();
    g_pErrorConsole->Output("Room_Prepare() \n");
    Room_Prepare();
    if (!Sequences_Prepare()) return fail("Failed to prepare Sequences");
    // The window's cursor at every game start: the arrow, or none when the options hide it.
    Window_SetCursor((g_GameOptionFlags & WINDOW_OPTION_SHOW_CURSOR) ? 0 : -1);
    // The states every game start returns to: one entry on the GPU state stack.
    RenderStateManager::PushStates();
    g_pErrorConsole->Output("Finished PrepareGame() \n");
    return true;
}
