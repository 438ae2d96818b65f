// libFuzzer target: any bytes as a game data file through the whole load (the FORM check, the
// header pass, the chunk dispatch and the preparation). A damaged file must give an error, never
// a crash or a read or write outside the image. Inputs of even size load as compiled code, odd
// sizes as byte code.
#include <cstdint>
#include <cstring>

#include "base/console.h"
#include "base/memory_manager.h"
#include "runner/load_game.h"
#include "runner/runner_hooks.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        g_pDebugConsole = &g_Quiet;
        g_pErrorConsole = &g_Quiet;
        g_pStartupConsole = &g_Quiet;
        Runner_RegisterHooks();
        Runner_SetCompiledCode(&g_Descriptor);
        return true;
    }();
    (void)ready;
    g_CompiledMode = size % 2 == 0;
    // The loader owns its image: a block with the padding every read image has.
    auto* image = static_cast<uint8_t*>(MemMgr_Alloc(size + 128));
    if (size) memcpy(image, data, size);
    try {
        if (RunnerLoadGameImage(image, static_cast<int64_t>(size), "fuzz.win") &&
            Runner_HeaderPass(Game_FileImage(), Game_FileSize()) && LoadGameData())
            PrepareGame();
    } catch (const RuntimeErrorException&) {
        // Errors raised by loaded code are the script path's; the loader stays consistent.
    }
    Code_FreeTable();
    return 0;
}
