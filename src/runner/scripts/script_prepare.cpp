#include "runner/scripts/script_prepare.h"

#include "base/console.h"
#include "runner/room_change.h"
#include "runtime/code_entry.h"
#include "runtime/global_object.h"
#include "runtime/js_object.h"
#include "runtime/scripts/script.h"
#include "runtime/scripts/script_table.h"

void Script_SetGlobalInit(const std::vector<int32_t>& codeIndices) {
    Scripts().globalInit = codeIndices;
}
int32_t Script_GlobalInitCount() {
    return static_cast<int32_t>(Scripts().globalInit.size());
}

bool Script_Prepare() {
    // The shared "[[Method]]" prototype of function objects, once per process (the global object
    // container keeps it).
    FunctionPrototype();
    ScriptTable& t = Scripts();
    for (CScript* script : t.scripts) {
        if (!script || script->Compile()) continue;
        g_pErrorConsole->Output("COMPILATION ERROR in Script: %s\n%s\n", script->m_name,
                                "its code index names no compiled function");
        return false;
    }
    // The remote debugger never starts in this program, so there is no wait for it here.

    // Each global-initialisation entry runs once with the global object as self and other.
    for (int32_t codeIndex : t.globalInit) {
        if (g_RoomChangeCode.load() == ROOM_CHANGE_END_GAME) break;
        CCode code(codeIndex, 0);
        ScopedRValue result;
        Code_Execute(g_pGlobal, g_pGlobal, &code, result, 0);
    }
    return true;
}
