// The global built-in variables: the arguments of the call in progress, constants, the room and
// its views, input, the clock, the event being run, score, lives and health, the game's identity
// and folders, the last error and a few handles. Their getters ignore self unless a row says so.
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "base/console.h"
#include "base/game_header.h"
#include "base/memory_manager.h"
#include "base/timing.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/builtin_variables.h"
#include "runtime/code_entry.h"
#include "runtime/error_report.h"
#include "runtime/error_show.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/string_record.h"
#include "world/event/event.h"
#include "world/event/event_context.h"
#include "world/event/perform_event.h"
#include "world/frame_timing.h"
#include "world/instance.h"
#include "world/instance_list.h"
#include "world/room.h"
#include "world/room_change_code.h"
#include "world/variable_builtin.h"

int32_t g_Score = 0;
int32_t g_Lives = -1;
double g_Health = 100;
int32_t g_CursorSprite = -1;
int32_t g_TransitionKind = 0;
int32_t g_FontTexturePageSize = 1024;
bool g_ShowScoreAssigned = false;
bool g_CurrentActionRelative = false;
CaptionText g_CaptionScore = {nullptr, true};
CaptionText g_CaptionLives = {nullptr, true};
CaptionText g_CaptionHealth = {nullptr, true};

void Variable_BuiltIn_ResetGameGlobals() {
    g_Score = 0;
    g_Lives = -1;
    g_Health = 100;
    g_CursorSprite = -1;
    g_TransitionKind = 0;
    g_FontTexturePageSize = 1024;
    g_ShowScoreAssigned = false;
    g_CaptionScore.show = true;
    g_CaptionLives.show = false;
    g_CaptionHealth.show = false;
}

void RValue_SetDirectory(RValue* out, const char* path) {
    std::string text = path ? path : "";
    // This platform's separator; a text that already ends in either separator keeps it.
    if (!text.empty() && text.back() != '/' && text.back() != '\\') text += '/';
    RValue_SetString(out, text.c_str());
}

namespace {

// The application surface's id until the surface exists.
constexpr int32_t kApplicationSurfacePlaceholder = static_cast<int32_t>(0xFEEEDEAD);

inline bool Real(RValue* out, double d) {
    RValue_AssignReal(out, d);
    return true;
}
inline bool Ref(RValue* out, int32_t refType, int32_t index) {
    RValue_Release(out);
    RValue_InitRefValue(out, refType, index);
    return true;
}
inline bool Undefined(RValue* out) {
    RValue_AssignUndefined(out);
    return true;
}
inline bool Text(RValue* out, const char* text) {
    RValue_SetString(out, text ? text : "");
    return true;
}

// --- arguments of the call in progress -------------------------------------------------------------
bool GV_ArgumentRelative(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_CurrentActionRelative ? 1 : 0);
}

bool GV_Argument(BRObjectBase*, int32_t arrayIndex, RValue* out) {
    if (arrayIndex < 0 || arrayIndex >= g_CurrentArgumentCount || !g_CurrentArguments) {
        ReportRuntimeError("illegal access of argument, argument is not provided to script");
        return false;
    }
    RValue_Assign(out, &g_CurrentArguments[arrayIndex]);
    return true;
}

// Writes reach only the arguments the call has.
bool SV_Argument(BRObjectBase* self, int32_t arrayIndex, const RValue* value) {
    const int32_t i = static_cast<uint32_t>(arrayIndex) > 15u ? 0 : arrayIndex;
    if (i >= g_CurrentArgumentCount || !g_CurrentArguments) return false;
    Array_SetElement(&g_CurrentArguments[i], value, self, ARRAY_INDEX_WHOLE);
    return true;
}

template <int N>
bool GV_ArgumentN(BRObjectBase* self, int32_t arrayIndex, RValue* out) {
    if (g_CurrentArgumentCount <= N || !g_CurrentArguments) return Undefined(out);
    return Array_IndexValue(out, &g_CurrentArguments[N], self, arrayIndex, false, false);
}

template <int N>
bool SV_ArgumentN(BRObjectBase* self, int32_t arrayIndex, const RValue* value) {
    if (g_CurrentArgumentCount <= N || !g_CurrentArguments) return false;
    Array_SetElement(&g_CurrentArguments[N], value, self, arrayIndex);
    return true;
}

bool GV_ArgumentCount(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_CurrentArgumentCount);
}

// --- constants -------------------------------------------------------------------------------------
bool GV_DebugMode(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, (g_GameHeader.debugLogOff & 1) ? 0 : 1);
}
bool GV_PointerInvalid(BRObjectBase*, int32_t, RValue* out) {
    RValue_Release(out);
    RValue_InitPtr(out, reinterpret_cast<void*>(~uintptr_t{0}));
    return true;
}
bool GV_PointerNull(BRObjectBase*, int32_t, RValue* out) {
    RValue_Release(out);
    RValue_InitPtr(out, nullptr);
    return true;
}
bool GV_Undefined(BRObjectBase*, int32_t, RValue* out) {
    return Undefined(out);
}
bool GV_NaN(BRObjectBase*, int32_t, RValue* out) {
    const uint64_t bits = 0x7FF8000000000000ull;
    double nan;
    memcpy(&nan, &bits, sizeof nan);
    return Real(out, nan);
}
bool GV_Infinity(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, std::numeric_limits<double>::infinity());
}

// --- rooms -----------------------------------------------------------------------------------------
bool GV_Room(BRObjectBase*, int32_t, RValue* out) {
    return Ref(out, REFTYPE_ROOM, g_CurrentRoom);
}
// Waits for the room table's check of the index (room_goto): the request is made as given.
bool SV_Room(BRObjectBase*, int32_t, const RValue* value) {
    g_RoomChangeCode = Arg_GetInt32(value, 0);
    return true;
}
bool GV_RoomFirst(BRObjectBase*, int32_t, RValue* out) {
    const auto& order = g_GameHeader.roomOrder;
    return Ref(out, REFTYPE_ROOM, order.empty() ? -1 : order.front());
}
bool GV_RoomLast(BRObjectBase*, int32_t, RValue* out) {
    const auto& order = g_GameHeader.roomOrder;
    return Ref(out, REFTYPE_ROOM, order.empty() ? -1 : order.back());
}
bool GV_TransitionKind(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_TransitionKind);
}
bool SV_TransitionKind(BRObjectBase*, int32_t, const RValue*) {
    g_pDebugConsole->Output("BUG: Room transitions don't function well - setting to 0 - look at "
                            "Variable_BuiltIn SV_TransitionKind() .\n");
    g_TransitionKind = 0;
    return true;
}
bool GV_TransitionSteps(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, 0);
}
bool SV_TransitionSteps(BRObjectBase*, int32_t, const RValue*) {
    return true;
}

// --- score, lives, health --------------------------------------------------------------------------
bool GV_Score(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_Score);
}
bool SV_Score(BRObjectBase*, int32_t, const RValue* value) {
    g_Score = BuiltinValue_Round(BuiltinValue_Number(value));
    return true;
}
bool GV_Lives(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_Lives);
}
bool SV_Lives(BRObjectBase*, int32_t, const RValue* value) {
    const int32_t before = g_Lives;
    g_Lives = BuiltinValue_Round(BuiltinValue_Number(value));
    if (before > 0 && g_Lives <= 0) PerformEventAll(EVENT_OTHER, OTHER_NO_MORE_LIVES);
    return true;
}
bool GV_Health(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_Health);
}
bool SV_Health(BRObjectBase*, int32_t, const RValue* value) {
    const double before = g_Health;
    g_Health = BuiltinValue_Number(value);
    if (before > 0 && g_Health <= 0) PerformEventAll(EVENT_OTHER, OTHER_NO_MORE_HEALTH);
    return true;
}

// --- the game's identity and folders ---------------------------------------------------------------
bool GV_GameId(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_GameHeader.gameId[0]);
}
bool GV_GameDisplayName(BRObjectBase*, int32_t, RValue* out) {
    return Text(out, g_GameHeader.displayName);
}
bool GV_GameProjectName(BRObjectBase*, int32_t, RValue* out) {
    return Text(out, g_GameHeader.projectName);
}
// Wait for the file system's temporary and cache folders: there are none yet.
bool GV_TempDirectory(BRObjectBase*, int32_t, RValue* out) {
    return Undefined(out);
}
bool GV_CacheDirectory(BRObjectBase*, int32_t, RValue* out) {
    return Undefined(out);
}
// --- instances of the current room -----------------------------------------------------------------
bool GV_InstanceCount(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, CurrentRoom ? Room_InstanceCount() : -1);
}
bool GV_InstanceId(BRObjectBase*, int32_t arrayIndex, RValue* out) {
    if (!CurrentRoom || arrayIndex < 0 || arrayIndex >= Room_InstanceCount())
        return Ref(out, REFTYPE_INSTANCE, -4);
    return Ref(out, REFTYPE_INSTANCE, Room_InstanceAt(arrayIndex)->id);
}

// --- the room's record and views: wait for the room record; without a room the getters read -1
// (room_caption "", view_camera 0); a write is refused with a report until the room record takes it.
bool GV_RoomNone(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, -1);
}
bool GV_RoomCaption(BRObjectBase*, int32_t, RValue* out) {
    return Text(out, "");
}
bool GV_ViewCamera(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, 0);
}
bool GV_ViewSurfaceId(BRObjectBase*, int32_t, RValue* out) {
    return Ref(out, REFTYPE_SURFACE, -1);
}

bool GV_RoomSpeed(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, Timing_GetFPS());
}
bool SV_RoomSpeed(BRObjectBase*, int32_t, const RValue* value) {
    const double speed = BuiltinValue_Number(value);
    if (BuiltinValue_Round(speed) <= 0) {
        ReportRuntimeError("Trying to set the room speed to a value <= 0.");
        return false;
    }
    Timing_SetFPS(speed);
    return true;
}

// --- cursor, show and caption ----------------------------------------------------------------------
bool GV_CursorSprite(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_CursorSprite);
}
bool SV_CursorSprite(BRObjectBase*, int32_t, const RValue* value) {
    g_CursorSprite = BuiltinValue_Round(BuiltinValue_Number(value));
    return true;
}
bool GV_ShowScore(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_CaptionScore.show ? 1 : 0);
}
bool SV_ShowScore(BRObjectBase*, int32_t, const RValue* value) {
    g_CaptionScore.show = BuiltinValue_AboveHalf(value);
    g_ShowScoreAssigned = true;
    return true;
}
bool GV_ShowLives(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_CaptionLives.show ? 1 : 0);
}
bool SV_ShowLives(BRObjectBase*, int32_t, const RValue* value) {
    g_CaptionLives.show = BuiltinValue_AboveHalf(value);
    return true;
}
bool GV_ShowHealth(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_CaptionHealth.show ? 1 : 0);
}
bool SV_ShowHealth(BRObjectBase*, int32_t, const RValue* value) {
    g_CaptionHealth.show = BuiltinValue_AboveHalf(value);
    return true;
}

// A caption takes a copy of an assigned string; other values leave it as it is.
bool SetCaptionText(CaptionText* caption, const RValue* value) {
    if ((value->kind & KIND_MASK) != VALUE_STRING) return true;
    const char* text = RValue_GetCString(value);
    const size_t length = text ? strlen(text) : 0;
    auto* copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    if (length) memcpy(copy, text, length);
    copy[length] = 0;
    MemMgr_Free(caption->text);
    caption->text = copy;
    return true;
}
bool GV_CaptionScore(BRObjectBase*, int32_t, RValue* out) {
    return Text(out, g_CaptionScore.text);
}
bool SV_CaptionScore(BRObjectBase*, int32_t, const RValue* value) {
    return SetCaptionText(&g_CaptionScore, value);
}
bool GV_CaptionLives(BRObjectBase*, int32_t, RValue* out) {
    return Text(out, g_CaptionLives.text);
}
bool SV_CaptionLives(BRObjectBase*, int32_t, const RValue* value) {
    return SetCaptionText(&g_CaptionLives, value);
}
bool GV_CaptionHealth(BRObjectBase*, int32_t, RValue* out) {
    return Text(out, g_CaptionHealth.text);
}
bool SV_CaptionHealth(BRObjectBase*, int32_t, const RValue* value) {
    return SetCaptionText(&g_CaptionHealth, value);
}

// --- the clock -------------------------------------------------------------------------------------
bool GV_CurrentTime(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, static_cast<double>(Timing_Time() / 1000));
}

tm CurrentTm() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return local;
}
bool GV_CurrentYear(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_year + 1900);
}
bool GV_CurrentMonth(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_mon + 1);
}
bool GV_CurrentDay(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_mday);
}
bool GV_CurrentWeekday(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_wday);
}
bool GV_CurrentHour(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_hour);
}
bool GV_CurrentMinute(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_min);
}
bool GV_CurrentSecond(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_sec);
}

// --- the event being run ---------------------------------------------------------------------------
bool GV_EventType(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_EventType);
}
bool GV_EventNumber(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_EventNumber);
}
bool GV_EventObject(BRObjectBase*, int32_t, RValue* out) {
    return Ref(out, REFTYPE_OBJECT, g_EventObject);
}
bool GV_EventAction(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_EventAction);
}

// --- errors ----------------------------------------------------------------------------------------
bool GV_ErrorOccurred(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, g_ErrorOccurredVariable ? 1 : 0);
}
bool SV_ErrorOccurred(BRObjectBase*, int32_t, const RValue* value) {
    g_ErrorOccurredVariable = BuiltinValue_Number(value) >= 0.5;
    return true;
}
bool GV_ErrorLast(BRObjectBase*, int32_t, RValue* out) {
    RefCountedString* text = Error_AcquireLastText();
    if (!text) return Text(out, "");
    RValue_SetStringRecord(out, text);
    RefString_Release(text);
    return true;
}
// error_last takes an assigned string; other values leave it as it is.
bool SV_ErrorLast(BRObjectBase*, int32_t, const RValue* value) {
    if ((value->kind & KIND_MASK) == VALUE_STRING) Error_SetLastText(RValue_GetCString(value));
    return true;
}

// --- handles ---------------------------------------------------------------------------------------
bool GV_ApplicationSurface(BRObjectBase*, int32_t, RValue* out) {
    return Ref(out, REFTYPE_SURFACE, kApplicationSurfacePlaceholder);
}
bool GV_FontTexturePageSize(BRObjectBase*, int32_t, RValue* out) {
    RValue_AssignInt64(out, g_FontTexturePageSize);
    return true;
}
bool SV_FontTexturePageSize(BRObjectBase*, int32_t, const RValue* value) {
    g_FontTexturePageSize = Arg_GetInt32(value, 0);
    return true;
}

// Rows whose subsystem has not arrived read undefined; their writes are refused with a report
// (BuiltinVariable_WaitingSetter). Rows of the layers above are provided by them at start-up.
bool GV_Waiting(BRObjectBase*, int32_t, RValue* out) {
    return Undefined(out);
}

struct BuiltinRow {
    const char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter; // null: read-only
};

// ORDER: the global variables' ids are the boundary plus these rows' positions. The first 18
// rows are addressed by the byte code from the boundary.
const BuiltinRow kGlobalVariables[] = {
    {"argument_relative", GV_ArgumentRelative, nullptr},
    {"argument", GV_Argument, SV_Argument},
    {"argument0", GV_ArgumentN<0>, SV_ArgumentN<0>},
    {"argument1", GV_ArgumentN<1>, SV_ArgumentN<1>},
    {"argument2", GV_ArgumentN<2>, SV_ArgumentN<2>},
    {"argument3", GV_ArgumentN<3>, SV_ArgumentN<3>},
    {"argument4", GV_ArgumentN<4>, SV_ArgumentN<4>},
    {"argument5", GV_ArgumentN<5>, SV_ArgumentN<5>},
    {"argument6", GV_ArgumentN<6>, SV_ArgumentN<6>},
    {"argument7", GV_ArgumentN<7>, SV_ArgumentN<7>},
    {"argument8", GV_ArgumentN<8>, SV_ArgumentN<8>},
    {"argument9", GV_ArgumentN<9>, SV_ArgumentN<9>},
    {"argument10", GV_ArgumentN<10>, SV_ArgumentN<10>},
    {"argument11", GV_ArgumentN<11>, SV_ArgumentN<11>},
    {"argument12", GV_ArgumentN<12>, SV_ArgumentN<12>},
    {"argument13", GV_ArgumentN<13>, SV_ArgumentN<13>},
    {"argument14", GV_ArgumentN<14>, SV_ArgumentN<14>},
    {"argument15", GV_ArgumentN<15>, SV_ArgumentN<15>},
    {"argument_count", GV_ArgumentCount, nullptr},
    {"debug_mode", GV_DebugMode, nullptr},
    {"pointer_invalid", GV_PointerInvalid, nullptr},
    {"pointer_null", GV_PointerNull, nullptr},
    {"undefined", GV_Undefined, nullptr},
    {"NaN", GV_NaN, nullptr},
    {"infinity", GV_Infinity, nullptr},
    {"room", GV_Room, SV_Room},
    {"room_first", GV_RoomFirst, nullptr},
    {"room_last", GV_RoomLast, nullptr},
    {"transition_kind", GV_TransitionKind, SV_TransitionKind},
    {"transition_steps", GV_TransitionSteps, SV_TransitionSteps},
    {"score", GV_Score, SV_Score},
    {"lives", GV_Lives, SV_Lives},
    {"health", GV_Health, SV_Health},
    {"game_id", GV_GameId, nullptr},
    {"game_display_name", GV_GameDisplayName, nullptr},
    {"game_project_name", GV_GameProjectName, nullptr},
    {"game_save_id", GV_Waiting, nullptr},           // the host provides it
    {"working_directory", GV_Waiting, nullptr},      // the host provides it
    {"temp_directory", GV_TempDirectory, nullptr},   // LEAST(io): waits for the file system
    {"cache_directory", GV_CacheDirectory, nullptr}, // LEAST(io): waits for the file system
    {"program_directory", GV_Waiting, nullptr},      // the host provides it
    {"instance_count", GV_InstanceCount, nullptr},
    {"instance_id", GV_InstanceId, nullptr},
    // LEAST(world): the room record and its views wait for the room record (see GV_RoomNone).
    {"room_width", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"room_height", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"room_caption", GV_RoomCaption, BuiltinVariable_WaitingSetter},
    {"room_speed", GV_RoomSpeed, SV_RoomSpeed},
    {"room_persistent", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_enabled", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_current", GV_RoomNone, nullptr},
    {"view_visible", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_xview", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_yview", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_wview", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_hview", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_xport", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_yport", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_wport", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_hport", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_angle", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_hborder", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_vborder", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_hspeed", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_vspeed", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_object", GV_RoomNone, BuiltinVariable_WaitingSetter},
    {"view_surface_id", GV_ViewSurfaceId, BuiltinVariable_WaitingSetter},
    {"view_camera", GV_ViewCamera, BuiltinVariable_WaitingSetter},
    {"mouse_x", GV_Waiting, nullptr},                                 // input provides it
    {"mouse_y", GV_Waiting, nullptr},                                 // input provides it
    {"mouse_button", GV_Waiting, BuiltinVariable_WaitingSetter},      // input provides it
    {"mouse_lastbutton", GV_Waiting, BuiltinVariable_WaitingSetter},  // input provides it
    {"keyboard_key", GV_Waiting, BuiltinVariable_WaitingSetter},      // input provides it
    {"keyboard_lastkey", GV_Waiting, BuiltinVariable_WaitingSetter},  // input provides it
    {"keyboard_lastchar", GV_Waiting, BuiltinVariable_WaitingSetter}, // input provides it
    {"keyboard_string", GV_Waiting, BuiltinVariable_WaitingSetter},   // input provides it
    {"cursor_sprite", GV_CursorSprite, SV_CursorSprite},
    {"show_score", GV_ShowScore, SV_ShowScore},
    {"show_lives", GV_ShowLives, SV_ShowLives},
    {"show_health", GV_ShowHealth, SV_ShowHealth},
    {"caption_score", GV_CaptionScore, SV_CaptionScore},
    {"caption_lives", GV_CaptionLives, SV_CaptionLives},
    {"caption_health", GV_CaptionHealth, SV_CaptionHealth},
    {"fps", GV_Waiting, nullptr},      // the host's frame clocks provide it
    {"fps_real", GV_Waiting, nullptr}, // the host's frame clocks provide it
    {"current_time", GV_CurrentTime, nullptr},
    {"current_year", GV_CurrentYear, nullptr},
    {"current_month", GV_CurrentMonth, nullptr},
    {"current_day", GV_CurrentDay, nullptr},
    {"current_weekday", GV_CurrentWeekday, nullptr},
    {"current_hour", GV_CurrentHour, nullptr},
    {"current_minute", GV_CurrentMinute, nullptr},
    {"current_second", GV_CurrentSecond, nullptr},
    {"event_type", GV_EventType, nullptr},
    {"event_number", GV_EventNumber, nullptr},
    {"event_object", GV_EventObject, nullptr},
    {"event_action", GV_EventAction, nullptr},
    {"error_occurred", GV_ErrorOccurred, SV_ErrorOccurred},
    {"error_last", GV_ErrorLast, SV_ErrorLast},
    {"application_surface", GV_ApplicationSurface, nullptr},
    {"font_texture_page_size", GV_FontTexturePageSize, SV_FontTexturePageSize},
    {"audio_bus_main", GV_Waiting, nullptr}, // LEAST(audio): waits for the audio buses
    // The registrations handed over to the operating-system, rollback and live-wallpaper variables.
    {"os_type", GV_Waiting, nullptr}, // LEAST(runner): os_* and browser_width wait for the system information
    {"os_device", GV_Waiting, nullptr},
    {"os_version", GV_Waiting, nullptr},
    {"os_browser", GV_Waiting, nullptr},
    {"browser_width", GV_Waiting, nullptr},
    {"rollback_current_frame", GV_Waiting, nullptr}, // LEAST(net): rollback_* wait for rollback sessions
    {"rollback_confirmed_frame", GV_Waiting, nullptr},
    {"rollback_event_id", GV_Waiting, nullptr},
    {"rollback_event_param", GV_Waiting, nullptr},
    {"rollback_game_running", GV_Waiting, nullptr},
    // The live-wallpaper mode's two: the host provides their getters (Wallpaper_ProvideVariables).
    {"wallpaper_config", GV_Waiting, nullptr},
    {"wallpaper_subscription_data", GV_Waiting, nullptr},
};
static_assert(sizeof kGlobalVariables / sizeof kGlobalVariables[0] == 101 + 12, "the global variables");

} // namespace

void Variable_BuiltIn_RegisterGlobals() {
    BuiltinVariable_MarkBoundary();
    for (const BuiltinRow& row : kGlobalVariables) BuiltinVariable_Register(row.name, row.getter, row.setter);
}
