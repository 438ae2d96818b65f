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
#include "gfx/font/font_freetype.h"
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
#include "world/layers/layer_hooks.h"
#include "world/room.h"
#include "world/room_table.h"
#include "world/variable_builtin.h"

int32_t g_Score = 0;
int32_t g_Lives = -1;
double g_Health = 100;
int32_t g_CursorSprite = -1;
int32_t g_TransitionKind = 0;
bool g_ShowScoreAssigned = false;
bool g_CurrentActionRelative = false;
int32_t g_EventDataMap = -1;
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

namespace {
std::string g_WorkingDirectory;
bool g_WorkingDirectorySettled = false;
} // namespace

void Variable_BuiltIn_SetWorkingDirectory(const char* dataFilePath) {
    if (g_WorkingDirectorySettled) return;
    g_WorkingDirectorySettled = true;
    const std::string path = dataFilePath ? dataFilePath : "";
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) cut = path.find_last_of('\\');
    g_WorkingDirectory = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    if (g_WorkingDirectory.empty()) return;
    const std::string hashes(73, '#');
    g_pDebugConsole->Output("%s\n", hashes.c_str());
    g_pDebugConsole->Output("####!!!!$$$$$$ pwd - %s\n", g_WorkingDirectory.c_str());
    g_pDebugConsole->Output("%s\n", hashes.c_str());
}

void Variable_BuiltIn_ForgetWorkingDirectory() {
    g_WorkingDirectory.clear();
    g_WorkingDirectorySettled = false;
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

// The argument vector holds only the call's arguments: a write past them is refused with the
// read's report and changes nothing.
bool ReportNoArgument() {
    ReportRuntimeError("illegal access of argument, argument is not provided to script");
    return false;
}

bool SV_Argument(BRObjectBase* self, int32_t arrayIndex, const RValue* value) {
    const int32_t i = static_cast<uint32_t>(arrayIndex) > 15u ? 0 : arrayIndex;
    if (i >= g_CurrentArgumentCount || !g_CurrentArguments) return ReportNoArgument();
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
    if (g_CurrentArgumentCount <= N || !g_CurrentArguments) return ReportNoArgument();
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
// The room's setter is the room built-ins' (RoomGoto), which they provide at start-up.
bool GV_Room(BRObjectBase*, int32_t, RValue* out) {
    return Ref(out, REFTYPE_ROOM, g_CurrentRoom);
}
bool GV_RoomFirst(BRObjectBase*, int32_t, RValue* out) {
    return Ref(out, REFTYPE_ROOM, Room_First());
}
bool GV_RoomLast(BRObjectBase*, int32_t, RValue* out) {
    return Ref(out, REFTYPE_ROOM, Room_Last());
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
bool GV_WorkingDirectory(BRObjectBase*, int32_t, RValue* out) {
    RValue_SetDirectory(out, g_WorkingDirectory.c_str());
    return true;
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

// --- the current room's record and views: without a room the getters read -1 (room_caption "",
// view_camera 0) and the setters do nothing.
bool GV_RoomWidth(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, CurrentRoom ? CurrentRoom->m_width : -1);
}
bool SV_RoomWidth(BRObjectBase*, int32_t, const RValue* value) {
    const int32_t width = BuiltinValue_Round(BuiltinValue_Number(value));
    if (CurrentRoom) CurrentRoom->m_width = width;
    return true;
}
bool GV_RoomHeight(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, CurrentRoom ? CurrentRoom->m_height : -1);
}
bool SV_RoomHeight(BRObjectBase*, int32_t, const RValue* value) {
    const int32_t height = BuiltinValue_Round(BuiltinValue_Number(value));
    if (CurrentRoom) CurrentRoom->m_height = height;
    return true;
}
bool GV_RoomCaption(BRObjectBase*, int32_t, RValue* out) {
    return Text(out, CurrentRoom ? CurrentRoom->m_pCaption : nullptr);
}
// A string's text, or no text for any other value.
bool SV_RoomCaption(BRObjectBase*, int32_t, const RValue* value) {
    if (!CurrentRoom) return true;
    CurrentRoom->SetCaption((value->kind & KIND_MASK) == VALUE_STRING ? RValue_GetCString(value) : nullptr);
    return true;
}
bool GV_RoomPersistent(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, CurrentRoom ? (CurrentRoom->m_persistent ? 1 : 0) : -1);
}
bool SV_RoomPersistent(BRObjectBase*, int32_t, const RValue* value) {
    const bool on = BuiltinValue_AboveHalf(value);
    if (CurrentRoom) CurrentRoom->m_persistent = on;
    return true;
}
bool GV_ViewEnabled(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, CurrentRoom ? (CurrentRoom->m_enableViews ? 1 : 0) : -1);
}
bool SV_ViewEnabled(BRObjectBase*, int32_t, const RValue* value) {
    const bool on = BuiltinValue_AboveHalf(value);
    if (CurrentRoom) CurrentRoom->m_enableViews = on;
    return true;
}
// The view being drawn, as the room drawing keeps it.
bool GV_ViewCurrent(BRObjectBase*, int32_t, RValue* out) {
    if (!CurrentRoom) return Real(out, -1);
    return Real(out, g_LayerHooks.currentView ? g_LayerHooks.currentView() : 0);
}

// The view an array index selects: anything outside 0 to 7 (NoArrayIndex and negatives included)
// is view 0; null without a room.
RoomView* ViewAt(int32_t arrayIndex) {
    if (!CurrentRoom) return nullptr;
    const uint32_t i = static_cast<uint32_t>(arrayIndex);
    return &CurrentRoom->m_views[i < static_cast<uint32_t>(ROOM_VIEW_COUNT) ? i : 0];
}

// A view field read as a number (-1 without a room) and written as a float or rounded integer;
// the value is read (with its errors) before the room is looked at.
#define VIEW_FLOAT(Name, field)                                                                              \
    bool GV_##Name(BRObjectBase*, int32_t arrayIndex, RValue* out) {                                         \
        const RoomView* view = ViewAt(arrayIndex);                                                           \
        return Real(out, view ? view->field : -1);                                                           \
    }                                                                                                        \
    bool SV_##Name(BRObjectBase*, int32_t arrayIndex, const RValue* value) {                                 \
        const float number = static_cast<float>(BuiltinValue_Number(value));                                 \
        if (RoomView* view = ViewAt(arrayIndex)) view->field = number;                                       \
        return true;                                                                                         \
    }
#define VIEW_INT(Name, field)                                                                                \
    bool GV_##Name(BRObjectBase*, int32_t arrayIndex, RValue* out) {                                         \
        const RoomView* view = ViewAt(arrayIndex);                                                           \
        return Real(out, view ? view->field : -1);                                                           \
    }                                                                                                        \
    bool SV_##Name(BRObjectBase*, int32_t arrayIndex, const RValue* value) {                                 \
        const int32_t number = BuiltinValue_Round(BuiltinValue_Number(value));                               \
        if (RoomView* view = ViewAt(arrayIndex)) view->field = number;                                       \
        return true;                                                                                         \
    }
VIEW_FLOAT(ViewXview, xview)
VIEW_FLOAT(ViewYview, yview)
VIEW_FLOAT(ViewWview, wview)
VIEW_FLOAT(ViewHview, hview)
VIEW_INT(ViewXport, xport)
VIEW_INT(ViewYport, yport)
VIEW_INT(ViewWport, wport)
VIEW_INT(ViewHport, hport)
VIEW_FLOAT(ViewAngle, angle)
VIEW_INT(ViewHborder, hborder)
VIEW_INT(ViewVborder, vborder)
VIEW_INT(ViewHspeed, hspeed)
VIEW_INT(ViewVspeed, vspeed)
VIEW_INT(ViewObject, object)
#undef VIEW_FLOAT
#undef VIEW_INT

bool GV_ViewVisible(BRObjectBase*, int32_t arrayIndex, RValue* out) {
    const RoomView* view = ViewAt(arrayIndex);
    return Real(out, view ? (view->visible ? 1 : 0) : -1);
}
bool SV_ViewVisible(BRObjectBase*, int32_t arrayIndex, const RValue* value) {
    const bool on = BuiltinValue_AboveHalf(value);
    if (RoomView* view = ViewAt(arrayIndex)) view->visible = on;
    return true;
}
bool GV_ViewSurfaceId(BRObjectBase*, int32_t arrayIndex, RValue* out) {
    const RoomView* view = ViewAt(arrayIndex);
    return Ref(out, REFTYPE_SURFACE, view ? view->surfaceId : -1);
}
// Without a room nothing happens, as for the other view setters.
bool SV_ViewSurfaceId(BRObjectBase*, int32_t arrayIndex, const RValue* value) {
    const int32_t surface = Arg_GetRefChecked(value, 0, REFTYPE_SURFACE, nullptr);
    if (RoomView* view = ViewAt(arrayIndex)) view->surfaceId = surface;
    return true;
}
bool GV_ViewCamera(BRObjectBase*, int32_t arrayIndex, RValue* out) {
    const RoomView* view = ViewAt(arrayIndex);
    return Real(out, view ? view->cameraID : 0);
}
bool SV_ViewCamera(BRObjectBase*, int32_t arrayIndex, const RValue* value) {
    const int32_t camera = BuiltinValue_Round(BuiltinValue_Number(value));
    if (RoomView* view = ViewAt(arrayIndex)) view->cameraID = camera;
    return true;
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
    {"room", GV_Room, BuiltinVariable_WaitingSetter}, // the room built-ins provide the setter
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
    {"game_save_id", GV_Waiting, nullptr}, // the host provides it
    {"working_directory", GV_WorkingDirectory, nullptr},
    {"temp_directory", GV_TempDirectory, nullptr},   // LEAST(io): waits for the file system
    {"cache_directory", GV_CacheDirectory, nullptr}, // LEAST(io): waits for the file system
    {"program_directory", GV_Waiting, nullptr},      // the host provides it
    {"instance_count", GV_InstanceCount, nullptr},
    {"instance_id", GV_InstanceId, nullptr},
    {"room_width", GV_RoomWidth, SV_RoomWidth},
    {"room_height", GV_RoomHeight, SV_RoomHeight},
    {"room_caption", GV_RoomCaption, SV_RoomCaption},
    {"room_speed", GV_RoomSpeed, SV_RoomSpeed},
    {"room_persistent", GV_RoomPersistent, SV_RoomPersistent},
    {"view_enabled", GV_ViewEnabled, SV_ViewEnabled},
    {"view_current", GV_ViewCurrent, nullptr},
    {"view_visible", GV_ViewVisible, SV_ViewVisible},
    {"view_xview", GV_ViewXview, SV_ViewXview},
    {"view_yview", GV_ViewYview, SV_ViewYview},
    {"view_wview", GV_ViewWview, SV_ViewWview},
    {"view_hview", GV_ViewHview, SV_ViewHview},
    {"view_xport", GV_ViewXport, SV_ViewXport},
    {"view_yport", GV_ViewYport, SV_ViewYport},
    {"view_wport", GV_ViewWport, SV_ViewWport},
    {"view_hport", GV_ViewHport, SV_ViewHport},
    {"view_angle", GV_ViewAngle, SV_ViewAngle},
    {"view_hborder", GV_ViewHborder, SV_ViewHborder},
    {"view_vborder", GV_ViewVborder, SV_ViewVborder},
    {"view_hspeed", GV_ViewHspeed, SV_ViewHspeed},
    {"view_vspeed", GV_ViewVspeed, SV_ViewVspeed},
    {"view_object", GV_ViewObject, SV_ViewObject},
    {"view_surface_id", GV_ViewSurfaceId, SV_ViewSurfaceId},
    {"view_camera", GV_ViewCamera, SV_ViewCamera},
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
