// libFuzzer target: any bytes as a game data file through the whole load (the FORM check, the
// header pass, the chunk dispatch and the preparation), then the start of the first room and a few
// frames on the null window, as the start-up stages and the main loop run them. A damaged file must
// give an error, never a crash or a read or write outside the image. Inputs of even size load as
// compiled code, odd sizes as byte code.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/job_manager.h"
#include "base/memory_manager.h"
#include "base/timing.h"
#include "gfx/display.h"
#include "input/io.h"
#include "runner/frame/frame.h"
#include "runner/host.h"
#include "runner/host_state.h"
#include "runner/load_game.h"
#include "runner/room_change.h"
#include "runner/runner_hooks.h"
#include "runner/window/main_window.h"
#include "runtime/code_entry.h"
#include "runtime/compiled_code.h"
#include "runtime/error_report.h"
#include "runtime/functions/compiled_binding.h"

namespace {

RValue& NoScript(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    return result;
}
void NoEvent(BRObjectBase*, BRObjectBase*) {}

NameSlot g_Slot{"txl_Script_scr_a", -1};
NameSlot g_Variable{"score", -1};
NameSlot* g_VariableSlots[] = {&g_Variable, nullptr};
NameSlot* g_FunctionSlots[] = {&g_Slot, nullptr};
const CompiledFunctionEntry g_Rows[] = {
    {"txl_GlobalScript_init", CompiledRow_Script(NoScript), nullptr},
    {"txl_Script_scr_a", CompiledRow_Script(NoScript), &g_Slot},
    {"txl_Object_obj_a_Create_0", CompiledRow_Event(NoEvent), nullptr},
};

CompiledCodeDescriptor MakeDescriptor() {
    CompiledCodeDescriptor d;
    d.globalVariableCount = 1;
    d.instanceVariableCount = 4;
    d.functionCount = 3;
    d.variableSlots = g_VariableSlots;
    d.functionSlots = g_FunctionSlots;
    d.functions = g_Rows;
    return d;
}
const CompiledCodeDescriptor g_Descriptor = MakeDescriptor();
DummyConsole g_Quiet;

constexpr int kFrames = 3;

// The consoles stay quiet; frames do not wait.
void Prepare() {
    g_pDebugConsole = &g_Quiet;
    g_pErrorConsole = &g_Quiet;
    g_pStartupConsole = &g_Quiet;
    setenv("SKARROW_WINDOW", "null", 1);
    JobManager_Create();
    Frame_SetTestNoWait(true);
    Runner_RegisterHooks();
    Runner_SetCompiledCode(&g_Descriptor);
}

// The stages from "Create Window" to "IO Init" on the null window.
void CreateWindowAndDisplay() {
    Runner_CreateWindow(320, 240);
    GR_D3D_Init(MainWindow_Get(), 320, 240, 0);
    IO_Init();
}

// Run_Start's game start into the first room, then a few turns of the main loop.
void RunFirstFrames() {
    g_Running = true;
    if (!Runner_GameStart(false)) return;
    Frame_ResetClocks(Timing_Time());
    for (int i = 0; i < kFrames && g_Running; ++i) {
        Runner_Frame();
        Runner_ProcessMessages();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Prepare();
        return true;
    }();
    (void)ready;
    g_CompiledMode = size % 2 == 0;
    // As the program runs one game: Runner_Init, the stages, the first frames, the game end and the
    // shut-down, which leaves the process ready for the next game as a game switch does.
    Runner_Init();
    // The loader owns its image: a block with the padding every read image has.
    auto* image = static_cast<uint8_t*>(MemMgr_Alloc(size + 128));
    if (size) memcpy(image, data, size);
    try {
        if (RunnerLoadGameImage(image, static_cast<int64_t>(size), "fuzz.win") &&
            Runner_HeaderPass(Game_FileImage(), Game_FileSize())) {
            CreateWindowAndDisplay();
            if (LoadGameData() && PrepareGame()) RunFirstFrames();
        }
    } catch (const RuntimeErrorException&) {
        // Errors raised by loaded code are the script path's; the loader stays consistent.
    }
    g_Running = false;
    Runner_GameEnd();
    Runner_Shutdown();
    Runner_FreeGlobals();
    Code_FreeTable();
    return 0;
}
