// The global built-in variables: the arguments of the call in progress, constants, the room and
// its views, input, the clock, the event being run, score, lives and health, the game's identity
// and folders, the last error and a few handles. Their getters ignore self unless a row says so.
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "input/io.h"
#include "runner/console.h"
#include "runner/datafile/game_header.h"
#include "runner/error_show.h"
#include "runner/event/perform_event.h"
#include "runner/event_context.h"
#include "runner/frame/frame.h"
#include "runner/host_paths.h"
#include "runner/host_state.h"
#include "runner/room_change.h"
#include "runner/support/timing.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/builtin_variables.h"
#include "runtime/code_entry.h"
#include "runtime/error_report.h"
#include "runtime/memory_manager.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/string_record.h"
#include "world/frame_timing.h"
#include "world/instance.h"
#include "world/instance_list.h"
#include "world/room.h"
#include "world/variable_builtin.h"

int32_t g_Score = 0;
int32_t g_Lives = -1;
double g_Health = 100;
int32_t g_CursorSprite = -1;
int32_t g_TransitionKind = 0;
int32_t g_FontTexturePageSize = 1024;
bool g_ShowScoreAssigned = false;
bool g_CurrentActionRelative = false;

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

// Other events sent when lives or health run out.
constexpr int kEventOther = 7;
constexpr int kOtherNoMoreLives = 6;
constexpr int kOtherNoMoreHealth = 9;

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
bool GV_ArgumentRelative(CInstance*, int32_t, RValue* out) {
    return Real(out, g_CurrentActionRelative ? 1 : 0);
}

bool GV_Argument(CInstance*, int32_t arrayIndex, RValue* out) {
    if (arrayIndex < 0 || arrayIndex >= g_CurrentArgumentCount || !g_CurrentArguments) {
        ReportRuntimeError("illegal access of argument, argument is not provided to script");
        return false;
    }
    RValue_Assign(out, &g_CurrentArguments[arrayIndex]);
    return true;
}

// Writes reach only the arguments the call has.
bool SV_Argument(CInstance* self, int32_t arrayIndex, const RValue* value) {
    const int32_t i = static_cast<uint32_t>(arrayIndex) > 15u ? 0 : arrayIndex;
    if (i >= g_CurrentArgumentCount || !g_CurrentArguments) return false;
    Array_SetElement(&g_CurrentArguments[i], value, self, ARRAY_INDEX_WHOLE);
    return true;
}

template <int N>
bool GV_ArgumentN(CInstance* self, int32_t arrayIndex, RValue* out) {
    if (g_CurrentArgumentCount <= N || !g_CurrentArguments) return Undefined(out);
    return Array_IndexValue(out, &g_CurrentArguments[N], self, arrayIndex, false, false);
}

template <int N>
bool SV_ArgumentN(CInstance* self, int32_t arrayIndex, const RValue* value) {
    if (g_CurrentArgumentCount <= N || !g_CurrentArguments) return false;
    Array_SetElement(&g_CurrentArguments[N], value, self, arrayIndex);
    return true;
}

bool GV_ArgumentCount(CInstance*, int32_t, RValue* out) {
    return Real(out, g_CurrentArgumentCount);
}

// --- constants -------------------------------------------------------------------------------------
bool GV_DebugMode(CInstance*, int32_t, RValue* out) {
    return Real(out, (g_GameHeader.debugLogOff & 1) ? 0 : 1);
}
bool GV_PointerInvalid(CInstance*, int32_t, RValue* out) {
    RValue_Release(out);
    RValue_InitPtr(out, reinterpret_cast<void*>(~uintptr_t{0}));
    return true;
}
bool GV_PointerNull(CInstance*, int32_t, RValue* out) {
    RValue_Release(out);
    RValue_InitPtr(out, nullptr);
    return true;
}
bool GV_Undefined(CInstance*, int32_t, RValue* out) {
    return Undefined(out);
}
bool GV_NaN(CInstance*, int32_t, RValue* out) {
    const uint64_t bits = 0x7FF8000000000000ull;
    double nan;
    memcpy(&nan, &bits, sizeof nan);
    return Real(out, nan);
}
bool GV_Infinity(CInstance*, int32_t, RValue* out) {
    return Real(out, std::numeric_limits<double>::infinity());
}

// --- rooms -----------------------------------------------------------------------------------------
bool GV_Room(CInstance*, int32_t, RValue* out) {
    return Ref(out, REFTYPE_ROOM, g_CurrentRoom);
}
// Waits for the room table's check of the index (room_goto): the request is made as given.
bool SV_Room(CInstance*, int32_t, const RValue* value) {
    g_RoomChangeCode = Arg_GetInt32(value, 0);
    return true;
}
bool GV_RoomFirst(CInstance*, int32_t, RValue* out) {
    const auto& order = g_GameHeader.roomOrder;
    return Ref(out, REFTYPE_ROOM, order.empty() ? -1 : order.front());
}
bool GV_RoomLast(CInstance*, int32_t, RValue* out) {
    const auto& order = g_GameHeader.roomOrder;
    return Ref(out, REFTYPE_ROOM, order.empty() ? -1 : order.back());
}
bool GV_TransitionKind(CInstance*, int32_t, RValue* out) {
    return Real(out, g_TransitionKind);
}
bool SV_TransitionKind(CInstance*, int32_t, const RValue*) {
    g_pDebugConsole->Output("BUG: Room transitions don't function well - setting to 0 - look at "
                            "Variable_BuiltIn SV_TransitionKind() .\n");
    g_TransitionKind = 0;
    return true;
}
bool GV_TransitionSteps(CInstance*, int32_t, RValue* out) {
    return Real(out, 0);
}
bool SV_TransitionSteps(CInstance*, int32_t, const RValue*) {
    return true;
}

// --- score, lives, health --------------------------------------------------------------------------
bool GV_Score(CInstance*, int32_t, RValue* out) {
    return Real(out, g_Score);
}
bool SV_Score(CInstance*, int32_t, const RValue* value) {
    g_Score = BuiltinValue_Round(BuiltinValue_Number(value));
    return true;
}
bool GV_Lives(CInstance*, int32_t, RValue* out) {
    return Real(out, g_Lives);
}
bool SV_Lives(CInstance*, int32_t, const RValue* value) {
    const int32_t before = g_Lives;
    g_Lives = BuiltinValue_Round(BuiltinValue_Number(value));
    if (before > 0 && g_Lives <= 0) PerformEventAll(kEventOther, kOtherNoMoreLives);
    return true;
}
bool GV_Health(CInstance*, int32_t, RValue* out) {
    return Real(out, g_Health);
}
bool SV_Health(CInstance*, int32_t, const RValue* value) {
    const double before = g_Health;
    g_Health = BuiltinValue_Number(value);
    if (before > 0 && g_Health <= 0) PerformEventAll(kEventOther, kOtherNoMoreHealth);
    return true;
}

// --- the game's identity and folders ---------------------------------------------------------------
bool GV_GameId(CInstance*, int32_t, RValue* out) {
    return Real(out, g_GameHeader.gameId[0]);
}
bool GV_GameDisplayName(CInstance*, int32_t, RValue* out) {
    return Text(out, g_GameHeader.displayName);
}
bool GV_GameProjectName(CInstance*, int32_t, RValue* out) {
    return Text(out, g_GameHeader.projectName);
}
bool GV_GameSaveId(CInstance*, int32_t, RValue* out) {
    RValue_SetDirectory(out, GetSavePrePend());
    return true;
}
bool GV_WorkingDirectory(CInstance*, int32_t, RValue* out) {
    RValue_SetDirectory(out, GetDataFileDirectory());
    return true;
}
// Wait for the file system's temporary and cache folders: there are none yet.
bool GV_TempDirectory(CInstance*, int32_t, RValue* out) {
    return Undefined(out);
}
bool GV_CacheDirectory(CInstance*, int32_t, RValue* out) {
    return Undefined(out);
}
bool GV_ProgramDirectory(CInstance*, int32_t, RValue* out) {
    std::string path = GetExecutablePath() ? GetExecutablePath() : "";
    const size_t slash = path.find_last_of("/\\");
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    RValue_SetDirectory(out, path.c_str());
    return true;
}

// --- instances of the current room -----------------------------------------------------------------
bool GV_InstanceCount(CInstance*, int32_t, RValue* out) {
    return Real(out, CurrentRoom ? Room_InstanceCount() : -1);
}
bool GV_InstanceId(CInstance*, int32_t arrayIndex, RValue* out) {
    if (!CurrentRoom || arrayIndex < 0 || arrayIndex >= Room_InstanceCount())
        return Ref(out, REFTYPE_INSTANCE, -4);
    return Ref(out, REFTYPE_INSTANCE, Room_InstanceAt(arrayIndex)->id);
}

// --- the room's record and views: wait for the room record; without a room the getters read -1
// (room_caption "", view_camera 0) and the setters change nothing, which is all a room reads as yet.
bool GV_RoomNone(CInstance*, int32_t, RValue* out) {
    return Real(out, -1);
}
bool GV_RoomCaption(CInstance*, int32_t, RValue* out) {
    return Text(out, "");
}
bool GV_ViewCamera(CInstance*, int32_t, RValue* out) {
    return Real(out, 0);
}
bool SV_RoomWaiting(CInstance*, int32_t, const RValue* value) {
    BuiltinValue_Number(value);
    return true;
}
bool SV_RoomCaption(CInstance*, int32_t, const RValue*) {
    return true;
}
bool GV_ViewSurfaceId(CInstance*, int32_t, RValue* out) {
    return Ref(out, REFTYPE_SURFACE, -1);
}

bool GV_RoomSpeed(CInstance*, int32_t, RValue* out) {
    return Real(out, Timing_GetFPS());
}
bool SV_RoomSpeed(CInstance*, int32_t, const RValue* value) {
    const double speed = BuiltinValue_Number(value);
    if (BuiltinValue_Round(speed) <= 0) {
        ReportRuntimeError("Trying to set the room speed to a value <= 0.");
        return false;
    }
    Timing_SetFPS(speed);
    return true;
}

// --- input -----------------------------------------------------------------------------------------
// Room coordinates wait for the views: without them a room point is the window point.
bool GV_MouseX(CInstance*, int32_t, RValue* out) {
    return Real(out, IO_GetDeviceX(0));
}
bool GV_MouseY(CInstance*, int32_t, RValue* out) {
    return Real(out, IO_GetDeviceY(0));
}
bool GV_MouseButton(CInstance*, int32_t, RValue* out) {
    return Real(out, IO_GetMouseButton(0));
}
bool GV_MouseLastbutton(CInstance*, int32_t, RValue* out) {
    return Real(out, IO_GetLastMouseButton(0));
}
bool GV_KeyboardKey(CInstance*, int32_t, RValue* out) {
    return Real(out, IO_GetCurrentKey());
}
bool GV_KeyboardLastkey(CInstance*, int32_t, RValue* out) {
    return Real(out, IO_GetLastKey());
}
bool GV_KeyboardLastchar(CInstance*, int32_t, RValue* out) {
    const uint32_t c = static_cast<uint32_t>(IO_GetLastChar());
    char text[5] = {};
    if (c < 0x80) {
        text[0] = static_cast<char>(c);
    } else if (c < 0x800) {
        text[0] = static_cast<char>(0xC0 | (c >> 6));
        text[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text[0] = static_cast<char>(0xE0 | (c >> 12));
        text[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text[2] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text[0] = static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        text[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text[3] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return Text(out, text);
}
bool GV_KeyboardString(CInstance*, int32_t, RValue* out) {
    return Text(out, IO_GetKeyboardString());
}
// The input state takes no writes from scripts yet: the setters wait for the input built-ins.
bool SV_InputWaiting(CInstance*, int32_t, const RValue*) {
    return true;
}

// --- cursor, show and caption ----------------------------------------------------------------------
bool GV_CursorSprite(CInstance*, int32_t, RValue* out) {
    return Real(out, g_CursorSprite);
}
bool SV_CursorSprite(CInstance*, int32_t, const RValue* value) {
    g_CursorSprite = BuiltinValue_Round(BuiltinValue_Number(value));
    return true;
}
bool GV_ShowScore(CInstance*, int32_t, RValue* out) {
    return Real(out, g_CaptionScore.show ? 1 : 0);
}
bool SV_ShowScore(CInstance*, int32_t, const RValue* value) {
    g_CaptionScore.show = BuiltinValue_AboveHalf(value);
    g_ShowScoreAssigned = true;
    return true;
}
bool GV_ShowLives(CInstance*, int32_t, RValue* out) {
    return Real(out, g_CaptionLives.show ? 1 : 0);
}
bool SV_ShowLives(CInstance*, int32_t, const RValue* value) {
    g_CaptionLives.show = BuiltinValue_AboveHalf(value);
    return true;
}
bool GV_ShowHealth(CInstance*, int32_t, RValue* out) {
    return Real(out, g_CaptionHealth.show ? 1 : 0);
}
bool SV_ShowHealth(CInstance*, int32_t, const RValue* value) {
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
bool GV_CaptionScore(CInstance*, int32_t, RValue* out) {
    return Text(out, g_CaptionScore.text);
}
bool SV_CaptionScore(CInstance*, int32_t, const RValue* value) {
    return SetCaptionText(&g_CaptionScore, value);
}
bool GV_CaptionLives(CInstance*, int32_t, RValue* out) {
    return Text(out, g_CaptionLives.text);
}
bool SV_CaptionLives(CInstance*, int32_t, const RValue* value) {
    return SetCaptionText(&g_CaptionLives, value);
}
bool GV_CaptionHealth(CInstance*, int32_t, RValue* out) {
    return Text(out, g_CaptionHealth.text);
}
bool SV_CaptionHealth(CInstance*, int32_t, const RValue* value) {
    return SetCaptionText(&g_CaptionHealth, value);
}

// --- the clock -------------------------------------------------------------------------------------
bool GV_Fps(CInstance*, int32_t, RValue* out) {
    return Real(out, Frame_Clocks().fpsShown);
}
bool GV_FpsReal(CInstance*, int32_t, RValue* out) {
    const int64_t work = Frame_Clocks().workTime;
    return Real(out, work > 0 ? 1000000.0 / static_cast<double>(work) : 0.0);
}
bool GV_CurrentTime(CInstance*, int32_t, RValue* out) {
    return Real(out, static_cast<double>(Timing_Time() / 1000));
}

tm CurrentTm() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return local;
}
bool GV_CurrentYear(CInstance*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_year + 1900);
}
bool GV_CurrentMonth(CInstance*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_mon + 1);
}
bool GV_CurrentDay(CInstance*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_mday);
}
bool GV_CurrentWeekday(CInstance*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_wday);
}
bool GV_CurrentHour(CInstance*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_hour);
}
bool GV_CurrentMinute(CInstance*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_min);
}
bool GV_CurrentSecond(CInstance*, int32_t, RValue* out) {
    return Real(out, CurrentTm().tm_sec);
}

// --- the event being run ---------------------------------------------------------------------------
bool GV_EventType(CInstance*, int32_t, RValue* out) {
    return Real(out, g_EventType);
}
bool GV_EventNumber(CInstance*, int32_t, RValue* out) {
    return Real(out, g_EventNumber);
}
bool GV_EventObject(CInstance*, int32_t, RValue* out) {
    return Ref(out, REFTYPE_OBJECT, g_EventObject);
}
bool GV_EventAction(CInstance*, int32_t, RValue* out) {
    return Real(out, g_EventAction);
}

// --- errors ----------------------------------------------------------------------------------------
bool GV_ErrorOccurred(CInstance*, int32_t, RValue* out) {
    return Real(out, g_ErrorOccurredVariable ? 1 : 0);
}
bool SV_ErrorOccurred(CInstance*, int32_t, const RValue* value) {
    g_ErrorOccurredVariable = BuiltinValue_Number(value) >= 0.5;
    return true;
}
bool GV_ErrorLast(CInstance*, int32_t, RValue* out) {
    RefCountedString* text = Error_AcquireLastText();
    if (!text) return Text(out, "");
    RValue_SetStringRecord(out, text);
    RefString_Release(text);
    return true;
}
// error_last takes an assigned string; other values leave it as it is.
bool SV_ErrorLast(CInstance*, int32_t, const RValue* value) {
    if ((value->kind & KIND_MASK) == VALUE_STRING) Error_SetLastText(RValue_GetCString(value));
    return true;
}

// --- handles ---------------------------------------------------------------------------------------
bool GV_ApplicationSurface(CInstance*, int32_t, RValue* out) {
    return Ref(out, REFTYPE_SURFACE, kApplicationSurfacePlaceholder);
}
bool GV_FontTexturePageSize(CInstance*, int32_t, RValue* out) {
    RValue_AssignInt64(out, g_FontTexturePageSize);
    return true;
}
bool SV_FontTexturePageSize(CInstance*, int32_t, const RValue* value) {
    g_FontTexturePageSize = Arg_GetInt32(value, 0);
    return true;
}

// Rows whose subsystem has not arrived: undefined, writes ignored.
bool GV_Waiting(CInstance*, int32_t, RValue* out) {
    return Undefined(out);
}
bool SV_Waiting(CInstance*, int32_t, const RValue*) {
    return true;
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
    {"game_save_id", GV_GameSaveId, nullptr},
    {"working_directory", GV_WorkingDirectory, nullptr},
    {"temp_directory", GV_TempDirectory, nullptr},   // waits for the file system
    {"cache_directory", GV_CacheDirectory, nullptr}, // waits for the file system
    {"program_directory", GV_ProgramDirectory, nullptr},
    {"instance_count", GV_InstanceCount, nullptr},
    {"instance_id", GV_InstanceId, nullptr},
    // The room record and its views: wait for the room record (see GV_RoomNone).
    {"room_width", GV_RoomNone, SV_RoomWaiting},
    {"room_height", GV_RoomNone, SV_RoomWaiting},
    {"room_caption", GV_RoomCaption, SV_RoomCaption},
    {"room_speed", GV_RoomSpeed, SV_RoomSpeed},
    {"room_persistent", GV_RoomNone, SV_RoomWaiting},
    {"view_enabled", GV_RoomNone, SV_RoomWaiting},
    {"view_current", GV_RoomNone, nullptr},
    {"view_visible", GV_RoomNone, SV_RoomWaiting},
    {"view_xview", GV_RoomNone, SV_RoomWaiting},
    {"view_yview", GV_RoomNone, SV_RoomWaiting},
    {"view_wview", GV_RoomNone, SV_RoomWaiting},
    {"view_hview", GV_RoomNone, SV_RoomWaiting},
    {"view_xport", GV_RoomNone, SV_RoomWaiting},
    {"view_yport", GV_RoomNone, SV_RoomWaiting},
    {"view_wport", GV_RoomNone, SV_RoomWaiting},
    {"view_hport", GV_RoomNone, SV_RoomWaiting},
    {"view_angle", GV_RoomNone, SV_RoomWaiting},
    {"view_hborder", GV_RoomNone, SV_RoomWaiting},
    {"view_vborder", GV_RoomNone, SV_RoomWaiting},
    {"view_hspeed", GV_RoomNone, SV_RoomWaiting},
    {"view_vspeed", GV_RoomNone, SV_RoomWaiting},
    {"view_object", GV_RoomNone, SV_RoomWaiting},
    {"view_surface_id", GV_ViewSurfaceId, SV_Waiting},
    {"view_camera", GV_ViewCamera, SV_RoomWaiting},
    {"mouse_x", GV_MouseX, nullptr},
    {"mouse_y", GV_MouseY, nullptr},
    {"mouse_button", GV_MouseButton, SV_InputWaiting},
    {"mouse_lastbutton", GV_MouseLastbutton, SV_InputWaiting},
    {"keyboard_key", GV_KeyboardKey, SV_InputWaiting},
    {"keyboard_lastkey", GV_KeyboardLastkey, SV_InputWaiting},
    {"keyboard_lastchar", GV_KeyboardLastchar, SV_InputWaiting},
    {"keyboard_string", GV_KeyboardString, SV_InputWaiting},
    {"cursor_sprite", GV_CursorSprite, SV_CursorSprite},
    {"show_score", GV_ShowScore, SV_ShowScore},
    {"show_lives", GV_ShowLives, SV_ShowLives},
    {"show_health", GV_ShowHealth, SV_ShowHealth},
    {"caption_score", GV_CaptionScore, SV_CaptionScore},
    {"caption_lives", GV_CaptionLives, SV_CaptionLives},
    {"caption_health", GV_CaptionHealth, SV_CaptionHealth},
    {"fps", GV_Fps, nullptr},
    {"fps_real", GV_FpsReal, nullptr},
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
    {"audio_bus_main", GV_Waiting, nullptr}, // waits for the audio buses
    // The registrations handed over to the operating-system, rollback and live-wallpaper variables.
    {"os_type", GV_Waiting, nullptr}, // waits for the system information
    {"os_device", GV_Waiting, nullptr},
    {"os_version", GV_Waiting, nullptr},
    {"os_browser", GV_Waiting, nullptr},
    {"browser_width", GV_Waiting, nullptr},
    {"rollback_current_frame", GV_Waiting, nullptr}, // wait for rollback sessions
    {"rollback_confirmed_frame", GV_Waiting, nullptr},
    {"rollback_event_id", GV_Waiting, nullptr},
    {"rollback_event_param", GV_Waiting, nullptr},
    {"rollback_game_running", GV_Waiting, nullptr},
    // The live-wallpaper mode's two: the host gives them their getters (Wallpaper_ProvideVariables).
    {"wallpaper_config", GV_Waiting, nullptr},
    {"wallpaper_subscription_data", GV_Waiting, nullptr},
};
static_assert(sizeof kGlobalVariables / sizeof kGlobalVariables[0] == 101 + 12, "the global variables");

} // namespace

void Variable_BuiltIn_RegisterGlobals() {
    BuiltinVariable_MarkBoundary();
    for (const BuiltinRow& row : kGlobalVariables) BuiltinVariable_Register(row.name, row.getter, row.setter);
}
