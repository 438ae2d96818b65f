#include "runner/functions/function_groups.h"

#include "base/console.h"
#include "builtins/asset_tag_functions.h"
#include "builtins/motion_planning_functions.h"
#include "builtins/room_functions.h"
#include "builtins/script_builtins.h"
#include "builtins/timeline_functions.h"
#include "builtins/type_builtins.h"
#include "draw/app_surface_functions.h"
#include "draw/camera_functions.h"
#include "draw/gpu_functions.h"
#include "draw/graphics_functions.h"
#include "draw/shader_functions.h"
#include "draw/vertex_buffer_functions.h"
#include "draw/vertex_format_functions.h"
#include "gfx/view_frustum.h"
#include "io/file_find.h"
#include "io/game_change.h"
#include "motion/path_draw.h"
#include "runner/debugger/debug_functions.h"
#include "runner/event/event_functions.h"
#include "runner/extension/extension_builtins.h"
#include "runner/frame/draw_event_function.h"
#include "runner/options.h"
#include "runner/platform_stubs.h"
#include "runner/save/game_save_functions.h"
#include "runner/time_source/time_source_functions.h"
#include "runner/wallpaper/wallpaper_config.h"
#include "runner/window/window_functions.h"
#include "runtime/functions/function_registry.h"
#include "runtime/internal_functions.h"
#include "runtime/method.h"
#include "runtime/script_exception.h"
#include "runtime/string_format.h"
#include "world/layers/layer_builtins.h"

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
// txl_release_mode(release): release on switches to the unchecked forms (not in wallpaper mode).
void F_TxlReleaseMode(RValue& result, BRObjectBase* self, BRObjectBase* other, int argc, RValue* args) {
    if (g_Wallpaper) return;
    Function_SetChecked(Arg_GetReal(args, 0) < 0.5);
}
void ReleaseModeFunction_Register() {
    Function_Add("txl_release_mode", F_TxlReleaseMode, 1, true);
}

// Each group's registration functions in the order they run, null-terminated. Subsystems add
// theirs at their place in their group as they are built.
// instances, collisions, motion, motion planning, rooms, game; sphere_is_visible (the sprite
// code's) among them
const FunctionRegistration kGame[] = {&MotionPlanningFunctions_Register, &RoomFunctions_Register,
                                      &GameSaveFunctions_Register,       &GameChangeFunctions_Register,
                                      &ViewFrustumFunctions_Register,    nullptr};
// math, strings, arrays, structs, methods; then the internal "@@" functions of the language
const FunctionRegistration kMath[] = {&MathFunctions_Register, &InternalFunctions_Register, nullptr};
const FunctionRegistration kGraphic[] = {&GraphicsFunctions_Register, nullptr}; // drawing, sprites, display
// files, directories, ini, zip, HTTP files
const FunctionRegistration kFile[] = {&FileFindFunctions_Register, nullptr};
// assets, animation curves, layers, tags, room queries; objects, paths, timelines, scripts
const FunctionRegistration kResource[] = {&Layer_RegisterBuiltins, &AssetTagFunctions_Register,
                                          &ScriptFunctions_Register, &TimelineFunctions_Register, nullptr};
// window, mouse and dialog interaction; first the graphics rows whose handlers live above draw
const FunctionRegistration kInteraction[] = {&DrawEventFunction_Register, &PathDrawFunction_Register,
                                             nullptr};
// 3-D drawing and GPU state, then vertex buffers
const FunctionRegistration k3D[] = {&GPU_RegisterFunctions, &VertexBufferFunctions_Register, nullptr};
const FunctionRegistration kParticle[] = {nullptr};
// The UI layers' flex panels first; then events, external_* (only when neither -steam nor GEN8
// option bit 12), window handles, debug messages and overlay, the call stack; the GIF, alarm,
// variable, struct, static, collector, clipboard, date, game-speed built-ins join after it in that
// order; the extension packages' queries; the release-mode switch.
const FunctionRegistration kMisc[] = {&EventFunctions_Register,      &ExternalFunctions_Register,
                                      &WindowFunctions_Register,     &DebugMessageFunctions_Register,
                                      &DebugFunctions_Register,      &ExtensionFunctions_Register,
                                      &ReleaseModeFunction_Register, nullptr};
const FunctionRegistration kTime[] = {&TimeSourceFunctions_Register, nullptr}; // time sources
const FunctionRegistration kDS[] = {nullptr};                                  // data structures
const FunctionRegistration kSound[] = {nullptr};
const FunctionRegistration kPhysics[] = {nullptr};
const FunctionRegistration kGamepad[] = {nullptr};
// buffers, then vertex formats
const FunctionRegistration kBuffers[] = {&VertexFormatFunctions_Register, nullptr};
const FunctionRegistration kNetworking[] = {nullptr};
const FunctionRegistration kShaders[] = {&ShaderFunctions_Register, nullptr}; // shaders, then effects
// system, display, cloud and hashing (the application surface and GUI size among them);
// platform-service stubs; the built-in variables' functions
const FunctionRegistration kBrelo[] = {&AppSurfaceFunctions_Register, &PlatformStubs_Register, nullptr};
// rollback multiplayer; the wallpaper built-ins
const FunctionRegistration kMultiplayer[] = {&WallpaperFunctions_Register, nullptr};

// The groups in registration order, each with the text printed before it runs.
// clang-format off
#define TXL_FUNCTION_GROUPS(X)       \
    X("Game..", kGame)               \
    X("Math..", kMath)               \
    X("Graphic..", kGraphic)         \
    X("File..", kFile)               \
    X("Resource..", kResource)       \
    X("Interaction..", kInteraction) \
    X("3D..", k3D)                   \
    X("Particle..", kParticle)       \
    X("Misc..", kMisc)               \
    X("Time..", kTime)               \
    X("DS..", kDS)                   \
    X("Sound..", kSound)             \
    X("Physics..", kPhysics)         \
    X("Gamepad..", kGamepad)         \
    X("Buffers..", kBuffers)         \
    X("Networking..", kNetworking)   \
    X("Shaders..", kShaders)         \
    X("Brelo..", kBrelo)             \
    X("Multiplayer..", kMultiplayer)
// clang-format on

struct FunctionGroup {
    const char* printed;
    const FunctionRegistration* registrations;
};

#define FUNCTION_GROUP_ROW(printed, list) {printed, list},
const FunctionGroup kGroups[] = {TXL_FUNCTION_GROUPS(FUNCTION_GROUP_ROW)};
#undef FUNCTION_GROUP_ROW

} // namespace

void InitTXLFunctions() {
    // The camera and view built-ins hold the first ids: the runner's initialisation registers them
    // before the header pass, and a registry still empty here (tests) gets them first all the same.
    if (Function_Count() == 0) Camera_RegisterFunctions();
    // Once per process (or after Function_Free): a second header pass must not register twice. The
    // camera rows alone are not a finished registration; any other record is.
    if (Function_Count() != CAMERA_FUNCTION_COUNT || Function_Find("camera_create") != 0) return;
    for (const FunctionGroup& group : kGroups) {
        g_pStartupConsole->Output("%s", group.printed);
        for (const FunctionRegistration* r = group.registrations; *r; ++r) (*r)();
    }
    g_pStartupConsole->Output("Fini\n");
}
