#include "runner/functions/function_groups.h"

#include "builtins/method.h"
#include "builtins/room_functions.h"
#include "builtins/script_builtins.h"
#include "builtins/string_format.h"
#include "builtins/type_builtins.h"
#include "io/file_find.h"
#include "io/game_change.h"
#include "runner/console.h"
#include "runner/functions/function_registry.h"
#include "runner/platform_stubs.h"
#include "runner/wallpaper/wallpaper_config.h"
#include "runtime/internal_functions.h"
#include "runtime/script_exception.h"

namespace {

// The math group's methods, types and the `string` formatter, in the group's order.
void MathFunctions_Register() {
    Function_Add("method", F_Method, 2, true);
    Function_Add("typeof", F_Typeof, 1, true);
    Function_Add("instanceof", F_Instanceof, 1, true);
    Function_Add("@@string@@", F_StringInternal, -1, true);
}
void ScriptFunctions_Register() {
    Function_Add("script_execute", F_ScriptExecute, -1, true);
}
void DebugFunctions_Register() {
    Function_Add("debug_get_callstack", F_DebugGetCallstack, 0, true);
}
void ReleaseModeFunction_Register() {
    Function_Add("txl_release_mode", F_TxlReleaseMode, 1, true);
}

// Each group's registration functions in the order they run, null-terminated. Subsystems add
// theirs at their place in their group as they are built.
// instances, collisions, motion, rooms, game
const FunctionRegistration kGame[] = {&RoomFunctions_Register, &GameChangeFunctions_Register, nullptr};
// math, strings, arrays, structs, methods; then the internal "@@" functions of the language
const FunctionRegistration kMath[] = {&MathFunctions_Register, &InternalFunctions_Register, nullptr};
const FunctionRegistration kGraphic[] = {nullptr}; // drawing, sprites, display
// files, directories, ini, zip, HTTP files
const FunctionRegistration kFile[] = {&FileFindFunctions_Register, nullptr};
// assets, animation curves, layers, tags, room queries; objects, paths, timelines, scripts
const FunctionRegistration kResource[] = {&ScriptFunctions_Register, nullptr};
const FunctionRegistration kInteraction[] = {nullptr}; // window, mouse and dialog interaction
const FunctionRegistration k3D[] = {nullptr};          // 3-D drawing, vertex buffers, GPU state
const FunctionRegistration kParticle[] = {nullptr};
// events, external_* (only when neither -steam nor GEN8 option bit 12), window handle, debug
// messages and overlay; the release-mode switch
const FunctionRegistration kMisc[] = {&DebugFunctions_Register, &ReleaseModeFunction_Register, nullptr};
const FunctionRegistration kTime[] = {nullptr}; // time sources
const FunctionRegistration kDS[] = {nullptr};   // data structures
const FunctionRegistration kSound[] = {nullptr};
const FunctionRegistration kPhysics[] = {nullptr};
const FunctionRegistration kGamepad[] = {nullptr};
const FunctionRegistration kBuffers[] = {nullptr}; // buffers, then vertex formats
const FunctionRegistration kNetworking[] = {nullptr};
const FunctionRegistration kShaders[] = {nullptr}; // shaders, then effects
// system, display, cloud and hashing; platform-service stubs; the built-in variables' functions
const FunctionRegistration kBrelo[] = {&PlatformStubs_Register, nullptr};
// rollback multiplayer; the wallpaper built-ins
const FunctionRegistration kMultiplayer[] = {&WallpaperFunctions_Register, nullptr};

// The groups in registration order, each with the text printed before it runs.
#define TXL_FUNCTION_GROUPS(X)                                                                               \
    X("Game..", kGame)                                                                                       \
    X("Math..", kMath) X("Graphic..", kGraphic) X("File..", kFile) X("Resource..", kResource)                \
        X("Interaction..", kInteraction) X("3D..", k3D) X("Particle..", kParticle) X("Misc..", kMisc)        \
            X("Time..", kTime) X("DS..", kDS) X("Sound..", kSound) X("Physics..", kPhysics)                  \
                X("Gamepad..", kGamepad) X("Buffers..", kBuffers) X("Networking..", kNetworking)             \
                    X("Shaders..", kShaders) X("Brelo..", kBrelo) X("Multiplayer..", kMultiplayer)

struct FunctionGroup {
    const char* printed;
    const FunctionRegistration* registrations;
};

#define FUNCTION_GROUP_ROW(printed, list) {printed, list},
const FunctionGroup kGroups[] = {TXL_FUNCTION_GROUPS(FUNCTION_GROUP_ROW)};
#undef FUNCTION_GROUP_ROW

} // namespace

void InitTXLFunctions() {
    // Once per process (or after Function_Free): a second header pass must not register twice.
    if (Function_Count() > 0) return;
    for (const FunctionGroup& group : kGroups) {
        g_pStartupConsole->Output("%s", group.printed);
        for (const FunctionRegistration* r = group.registrations; *r; ++r) (*r)();
    }
    g_pStartupConsole->Output("Fini\n");
}
