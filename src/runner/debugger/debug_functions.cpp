#include "runner/debugger/debug_functions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "draw/surface_table.h"
#include "gfx/font/font_table.h"
#include "gfx/sprite.h"
#include "platform/process.h"
#include "runner/datafile/game_header.h"
#include "runner/debugger/debug_link.h"
#include "runner/error_dialog.h"
#include "runner/options.h"
#include "runner/time_source/time_source_tree.h"
#include "runner/timeline/timeline_table.h"
#include "runner/window/window_messages.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/call_operations.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/object_base.h"
#include "runtime/string_format.h"
#include "runtime/string_record.h"
#include "runtime/text_form.h"
#include "ui/debug_overlay.h"
#include "world/instance.h"
#include "world/object_type.h"
#include "world/room.h"
#include "world/room_table.h"

DebugEventFlags g_DebugEventFlags;

namespace {

constexpr size_t kPieceLength = 1023; // console pieces of a long message
constexpr uint32_t kOverlayOpenWithFps = DEBUG_OVERLAY_OPEN | DEBUG_OVERLAY_FPS_WINDOW;

bool IsString(const RValue* value) {
    return (value->kind & KIND_MASK) == VALUE_STRING;
}

// A string's own text, else the value's text form.
std::string TextOf(const RValue* value) {
    if (IsString(value)) {
        const RefCountedString* s = value->pString;
        return s && s->text ? std::string(s->text, RefString_Length(s)) : std::string();
    }
    char* text = RValue_TextForm(value);
    std::string out = text ? text : "";
    MemMgr_Free(text);
    return out;
}

bool DebuggerDisabled() {
    return g_GameHeader.debugLogOff != 0;
}

void PrintText(const std::string& text) {
    size_t at = 0;
    while (text.size() - at > 1024) {
        g_pDebugConsole->Output("%s", text.substr(at, kPieceLength).c_str());
        at += kPieceLength;
    }
    g_pDebugConsole->Output("%s\n", text.c_str() + at);
    if (!DebuggerDisabled()) Debug_QueueLogMessage(DEBUG_LOG_EVENTS, text.c_str());
}

void PrintFormatted(const RValue* format, const std::vector<std::string>& texts) {
    const std::string formatText = TextOf(format);
    PrintText(String_FormatPlaceholders(formatText.c_str(), texts, true));
}

// An optional argument counts when it is given and not undefined.
bool Given(int32_t argc, const RValue* args, int32_t i) {
    return i < argc && (args[i].kind & KIND_MASK) != VALUE_UNDEFINED;
}

void F_ShowDebugMessage(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    if (!IsString(&args[0]) || argc == 1) {
        DebugMessage_Print(&args[0]);
        return;
    }
    std::vector<std::string> texts;
    for (int32_t i = 1; i < argc; ++i) texts.emplace_back(Arg_GetString(args, i));
    PrintFormatted(&args[0], texts);
}

void F_ShowDebugMessageExt(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    if (!IsString(&args[0])) {
        ReportRuntimeError("show_debug_message_ext :: argument 0 is not a string");
        return;
    }
    if ((args[1].kind & KIND_MASK) != VALUE_ARRAY) {
        ReportRuntimeError("show_debug_message_ext :: argument 1 is not an array");
        return;
    }
    std::vector<std::string> texts;
    if (const RValueArray* array = args[1].pArray) {
        for (int32_t i = 0; i < array->length; ++i) texts.push_back(TextOf(&array->items[i]));
    }
    PrintFormatted(&args[0], texts);
}

void F_ShowDebugOverlay(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    if (Arg_GetBool(args, 0)) {
        g_DebugOverlayWord |= kOverlayOpenWithFps;
        g_DebugOverlayExpandedFlags |= kOverlayOpenWithFps;
    } else {
        g_DebugOverlayWord &= ~DEBUG_OVERLAY_OPEN; // the window bits stay for the next opening
    }
    if (Given(argc, args, 1)) {
        if (Arg_GetBool(args, 1))
            g_DebugOverlayExpandedFlags |= kOverlayOpenWithFps;
        else
            g_DebugOverlayExpandedFlags &= ~DEBUG_OVERLAY_FPS_WINDOW;
    }
    if (Given(argc, args, 2))
        g_DebugOverlayScale = std::clamp(static_cast<float>(Arg_GetReal(args, 2)), 0.5f, 4.0f);
    if (Given(argc, args, 3))
        g_DebugOverlayAlpha = std::clamp(static_cast<float>(Arg_GetReal(args, 3)), 0.0f, 1.0f);
    g_DebugOverlayGamepadNav = true;
    if (Given(argc, args, 4)) g_DebugOverlayGamepadNav = Arg_GetBool(args, 4);
    g_DebugOverlayGamepadIndex = -1;
    if (Given(argc, args, 5)) g_DebugOverlayGamepadIndex = Arg_GetInt32(args, 5);
}

void F_IsDebugOverlayOpen(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    RValue_AssignBool(&result, (g_DebugOverlayWord & DEBUG_OVERLAY_OPEN) != 0);
}

void F_ShowDebugLog(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    constexpr uint32_t kOpenWithLog = DEBUG_OVERLAY_OPEN | DEBUG_OVERLAY_LOG_WINDOW;
    if (Arg_GetBool(args, 0))
        g_DebugOverlayWord |= kOpenWithLog;
    else
        g_DebugOverlayWord &= ~kOpenWithLog;
}

// --- debug_event --------------------------------------------------------------------------------------

struct EventContext {
    BRObjectBase* result;
    bool quiet; // exactly two arguments, the second true
};

bool StoreMemoryFigure(void* context, const char* name, int64_t value) {
    static_cast<BRObjectBase*>(context)->AddInt64ByName(name, value, 0);
    return true;
}

void DumpMemory(EventContext& e) {
    MemoryManager_ReportStats(StoreMemoryFigure, e.result, e.quiet);
}

void CrashNow(EventContext&) {
    // An orderly stop: the error report ends the game with this text.
    ReportRuntimeError("debug_event: CrashNow");
}

void Nothing(EventContext&) {}

void DumpInstances(EventContext&) {
    if (!CurrentRoom) return;
    int32_t n = 0;
    for (CInstance* instance = CurrentRoom->m_active.first; instance; instance = instance->m_pNext, ++n) {
        const CObjectType* object = Object_FindByIndex(instance->i_objectindex);
        if (object && object->m_pName)
            g_pDebugConsole->Output("Instance %d of type %s\n", n, object->m_pName);
        else
            g_pDebugConsole->Output("Instance %d of unknown type \n", n);
    }
}

void GetUsedMem(EventContext& e) {
    e.result->AddInt64ByName("usedMem", platform::Process_PrivateBytes(), 0);
}

// A table's live count, highest live index (-1 when none) and allocated length.
struct TableStats {
    int32_t count = 0, maxIndex = -1, allocated = 0;
};

// ResourceCounts: the tables in the order of the report; the single counts join the struct after the
// vertex buffers (surfaces), the particle systems (emitters) and the particle types (the rest), and
// their lines follow the particle types' line. Tables of subsystems still to come report none until
// their owners add their figures here.
void ResourceCounts(EventContext& e) {
    if (!e.quiet) g_pDebugConsole->Output("Resource Counts\n");
    auto table = [&](const char* prefix, const char* line, const TableStats& stats) {
        const std::string p = prefix;
        e.result->AddIntByName((p + "Count").c_str(), stats.count, 0);
        e.result->AddIntByName((p + "MaxIndex").c_str(), stats.maxIndex, 0);
        e.result->AddIntByName((p + "ArrayAllocatedSize").c_str(), stats.allocated, 0);
        if (!e.quiet) g_pDebugConsole->Output(line, stats.count, stats.maxIndex, stats.allocated);
    };
    struct Single {
        const char* key;
        const char* line;
        int32_t count;
    };
    const Single surfaces{"surfaceCount", "Surfaces: %d\n", GR_Surface_Count()};
    const Single emitters{"partEmitterCount", "Particle Emitters: %d\n", 0}; // LEAST(motion)
    const Single rest[] = {
        {"timeSourceCount", "Time Sources: %d\n", TimeSource_Count()},
        {"spriteCount", "Sprites: %d\n", Sprite_CountLive()},
        {"pathCount", "Paths: %d\n", 0}, // LEAST(motion)
        {"fontCount", "Fonts: %d\n", Font_CountLive()},
        {"roomCount", "Rooms: %d\n", Room_CountExisting()},
        {"timelineCount", "Timelines: %d\n", TimeLine_CountUsed()},
    };
    auto key = [&](const Single& s) { e.result->AddIntByName(s.key, s.count, 0); };
    // LEAST(io): the data-structure and buffer tables report their figures once they keep them.
    table("list", "DS Lists: %d (Max Index %d Allocated Size %d)\n", {});
    table("map", "DS Maps: %d (Max Index %d Allocated Size %d)\n", {});
    table("queue", "DS Queues: %d (Max Index %d Allocated Size %d)\n", {});
    table("grid", "DS Grids: %d (Max Index %d Allocated Size %d)\n", {});
    table("priority", "DS Priority: %d (Max Index %d Allocated Size %d)\n", {});
    table("stack", "DS Stacks: %d (Max Index %d Allocated Size %d)\n", {});
    table("mpGrid", "MPGrids : %d (Max Index %d Allocated Size %d)\n", {}); // LEAST(motion)
    table("buffer", "Buffers : %d (Max Index %d Allocated Size %d)\n", {});
    table("vertexBuffer", "VertexBuffers : %d (Max Index %d Allocated Size %d)\n", {}); // LEAST(draw)
    key(surfaces);
    table("audioEmitter", "Audio Emitters : %d (Max Index %d Allocated Size %d)\n", {}); // LEAST(audio)
    table("partSystem", "Particle Systems : %d (Max Index %d Allocated Size %d)\n", {}); // LEAST(motion)
    key(emitters);
    table("partType", "Particle Types : %d (Max Index %d Allocated Size %d)\n", {}); // LEAST(motion)
    for (const Single& s : rest) key(s);
    if (!e.quiet) {
        g_pDebugConsole->Output(surfaces.line, surfaces.count);
        g_pDebugConsole->Output(emitters.line, emitters.count);
        for (const Single& s : rest) g_pDebugConsole->Output(s.line, s.count);
    }
    if (CurrentRoom) {
        e.result->AddIntByName("instanceCount", CurrentRoom->m_active.count, 0);
        if (!e.quiet) g_pDebugConsole->Output("Instances: %d\n", CurrentRoom->m_active.count);
    }
}

void VMTraceOn(EventContext&) {
    g_VMTrace = true;
}
void VMTraceOff(EventContext&) {
    g_VMTrace = false;
}
void VMBadRefsIgnore(EventContext&) {
    g_DebugEventFlags.vmBadRefsIgnore = true;
}
void VMBadRefsCrash(EventContext&) {
    g_DebugEventFlags.vmBadRefsIgnore = false;
}
void MultithreadGCOn(EventContext&) {
    GC_SetThreadEnabled(true);
}
void MultithreadGCOff(EventContext&) {
    GC_SetThreadEnabled(false);
}
void OutputDebugOn(EventContext&) {
    g_OutputDebugString = true;
}
void OutputDebugOff(EventContext&) {
    g_OutputDebugString = false;
}
void BreakOnError(EventContext&) {
    g_BreakOnError = true;
}
void ErrorOnWarning(EventContext&) {
    g_WarningsAreErrors = true;
}
void DebugActivation(EventContext&) {
    g_LogActivation = true;
}
void SetTearing(bool allowed) {
    if (g_DebugEventFlags.allowTearing == allowed) return;
    g_DebugEventFlags.allowTearing = allowed;
    g_DebugEventFlags.swapChainRecreate = true;
}
void TearingOn(EventContext&) {
    SetTearing(true);
}
void TearingOff(EventContext&) {
    SetTearing(false);
}
void PresentRestartOn(EventContext&) {
    g_DebugEventFlags.presentRestart = true;
}
void PresentRestartOff(EventContext&) {
    g_DebugEventFlags.presentRestart = false;
}
void PresentDoNotWaitOn(EventContext&) {
    g_DebugEventFlags.presentDoNotWait = true;
}
void PresentDoNotWaitOff(EventContext&) {
    g_DebugEventFlags.presentDoNotWait = false;
}

// ORDER: the first word whose first `compared` characters begin the command runs.
struct DebugCommand {
    const char* word;
    size_t compared;
    void (*run)(EventContext&);
};
const DebugCommand kCommands[] = {
    {"DumpMemory", 6, DumpMemory},
    {"CrashNow", 8, CrashNow},
    {"gg_callback", 11, Nothing},
    {"glDebug", 7, Nothing},
    {"VMTraceOn", 9, VMTraceOn},
    {"VMTraceOff", 10, VMTraceOff},
    {"VMBadRefsIgnore", 15, VMBadRefsIgnore},
    {"VMBadRefsCrash", 14, VMBadRefsCrash},
    {"MultithreadGCOn", 15, MultithreadGCOn},
    {"MultithreadGCOff", 15, MultithreadGCOff},
    {"OutputDebugOn", 13, OutputDebugOn},
    {"OutputDebugOff", 14, OutputDebugOff},
    {"BreakOnError", 12, BreakOnError},
    {"ErrorOnWarning", 12, ErrorOnWarning},
    {"DebugActivation", 15, DebugActivation},
    {"ResourceCounts", 14, ResourceCounts},
    {"DumpInstances", 10, DumpInstances},
    {"GetUsedMem", 10, GetUsedMem},
    {"WinAllowTearingOn", 17, TearingOn},
    {"WinAllowTearingOff", 18, TearingOff},
    {"WinPresentRestartOn", 19, PresentRestartOn},
    {"WinPresentRestartOff", 20, PresentRestartOff},
    {"WinPresentDoNotWaitOn", 21, PresentDoNotWaitOn},
    {"WinPresentDoNotWaitOff", 21, PresentDoNotWaitOff},
};

void F_DebugEvent(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const std::string command = argc >= 1 ? std::string(Arg_GetString(args, 0)) : std::string();
    RValue_Release(&result);
    RValue_InitNewStruct(&result);
    EventContext e{result.pObj, argc == 2 && Arg_GetBool(args, 1)};
    for (const DebugCommand& c : kCommands) {
        if (strncmp(command.c_str(), c.word, c.compared) == 0) {
            c.run(e);
            break;
        }
    }
    if (!DebuggerDisabled()) Debug_QueueLogMessage(DEBUG_LOG_EVENTS, command.c_str());
}

} // namespace

void DebugMessage_Print(const RValue* value) {
    PrintText(TextOf(value));
}

void DebugMessageFunctions_Register() {
    Function_Add("show_debug_message", F_ShowDebugMessage, -1, true);
    Function_Add("show_debug_message_ext", F_ShowDebugMessageExt, 2, true);
    Function_Add("show_debug_overlay", F_ShowDebugOverlay, -1, true);
    Function_Add("is_debug_overlay_open", F_IsDebugOverlayOpen, 0, true);
    Function_Add("show_debug_log", F_ShowDebugLog, 1, true);
    Function_Add("debug_event", F_DebugEvent, -1, true);
}
