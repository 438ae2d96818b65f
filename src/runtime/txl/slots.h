// Name slots of compiled scripts and the descriptor the runner binds them through.
//
// Compiled code names a variable, a global variable, a built-in or a script through a NameSlot
// whose id the runner fills in by name when the game loads. The slots here register themselves in
// one list per kind while static initialisers run, so a script file only declares what it uses:
//
//     TXL_VAR(hp);              // v_hp: a variable of an instance or struct
//     TXL_GLOBAL(score);        // g_score: a global variable
//     TXL_FUNC(show_debug_message);  // f_show_debug_message: a built-in (or extension function)
//     TXL_SCRIPT_SLOT(scr_spawn);    // s_scr_spawn: a script, by its compiled name
//
// The same name may be declared in several files; every slot of one name receives the same id.
#pragma once

#include <cstdint>

#include "runtime/compiled_code.h"

namespace txl {

enum class SlotKind { Variable, Global, Function };

// A slot that adds itself to its kind's list at construction (static storage only).
struct Slot : NameSlot {
    Slot(const char* slotName, SlotKind kind);
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
};
struct VarSlot : Slot {
    explicit VarSlot(const char* n) : Slot(n, SlotKind::Variable) {}
};
struct GlobalSlot : Slot {
    explicit GlobalSlot(const char* n) : Slot(n, SlotKind::Global) {}
};
struct FuncSlot : Slot {
    explicit FuncSlot(const char* n) : Slot(n, SlotKind::Function) {}
};

// The rows of a table of compiled functions and the registered slots as one descriptor: the global
// slots first in the variable-slot list (their count is the global-variable count), then the
// variable slots; both lists null-terminated. There is one descriptor per process, rebuilt by each
// call; it and its lists live for the process.
const CompiledCodeDescriptor* MakeDescriptor(const CompiledFunctionEntry* rows, int32_t rowCount);

// A table row from a compiled function of either shape.
inline BuiltinFunction Row(CompiledScriptFunction f) {
    return CompiledRow_Script(f);
}
inline BuiltinFunction Row(CompiledEventFunction f) {
    return CompiledRow_Event(f);
}

} // namespace txl

#define TXL_VAR(name)                                                                                        \
    static txl::VarSlot v_##name {                                                                           \
#name                                                                                                \
    }
#define TXL_GLOBAL(name)                                                                                     \
    static txl::GlobalSlot g_##name {                                                                        \
#name                                                                                                \
    }
#define TXL_FUNC(name)                                                                                       \
    static txl::FuncSlot f_##name {                                                                          \
#name                                                                                                \
    }
#define TXL_SCRIPT_SLOT(name)                                                                                \
    static txl::FuncSlot s_##name {                                                                          \
        "txl_Script_" #name                                                                                  \
    }

// One row of a table of compiled functions, for the X-macro list of the game's functions:
//     static const CompiledFunctionEntry kRows[] = {SKARROW_COMPILED_FUNCTIONS(TXL_ROW)};
#define TXL_ROW(name, ...) {#name, txl::Row(name), nullptr},
