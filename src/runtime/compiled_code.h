// What the compiled code of a game hands the runner: its table of compiled functions and the name
// slots through which it names variables, built-ins and scripts.
//
// Row i of the table is code index i of the data file (tools/datafile/compiled_list.h keeps the two
// in one order). A slot's id is read by the compiled code at every use and filled in by name when
// the game loads, so compiled code never looks a name up while it runs.
#pragma once

#include <cstdint>

#include "runtime/arguments.h"
#include "runtime/function_types.h"

struct StackTraceFrame;

struct NameSlot {
    const char* name;
    int32_t id; // filled in at load; -1 while unknown
    // Variable slots: the index of the variable-map entry where compiled code last found the
    // variable, tried first at the next access (VariableMap_FindHinted); -1 at first.
    mutable int32_t lastIndex = -1;
    // Variable slots: the hash an object's own entry of `id` holds (VariableMap_Hash), which compiled
    // code compares with the hinted entry to read and write in place; set with the id when slots
    // are bound. Built-in ids (below 10000: an instance reads them through getters) and unbound
    // slots keep 0x80000000, which no entry holds, and take the full way.
    uint32_t ownHash = 0x80000000u;
    // Variable slots: the fixed layout (runtime/variable_layout.h) whose block holds the variable
    // layoutOffset bytes from its start, learned from the objects compiled code meets (0xFFFFFFFF,
    // which no object carries, until then), and the last layout met that does not hold it (0:
    // none). Reset when the slot is bound.
    mutable uint32_t layoutKey = 0xFFFFFFFFu;
    mutable int64_t layoutOffset = 0;
    mutable uint32_t layoutMiss = 0;
};

// The three shapes of compiled code. A row stores every entry point as a BuiltinFunction and the
// code entry calls it back through the shape its name selects (CompiledRow_* below).
// Scripts: CompiledScriptFunction (function_types.h).
// Object events, room and instance creation code: (self, other).
using CompiledEventFunction = void (*)(BRObjectBase* self, BRObjectBase* other);

struct CompiledFunctionEntry {
    const char* name;         // "txl_Script_..." for scripts, "txl_Object_..." for object events
    BuiltinFunction function; // the entry point, stored in the built-in shape
    NameSlot* slot;           // bound to the function id of `name`; may be null
};

// The casts pass through the generic function pointer type, the one the compiler accepts between
// unrelated signatures; a function is always called back through its own shape.
using AnyFunction = void (*)();
inline BuiltinFunction CompiledRow_Script(CompiledScriptFunction f) {
    return reinterpret_cast<BuiltinFunction>(reinterpret_cast<AnyFunction>(f));
}
inline BuiltinFunction CompiledRow_Event(CompiledEventFunction f) {
    return reinterpret_cast<BuiltinFunction>(reinterpret_cast<AnyFunction>(f));
}
inline CompiledScriptFunction CompiledRow_AsScript(BuiltinFunction f) {
    return reinterpret_cast<CompiledScriptFunction>(reinterpret_cast<AnyFunction>(f));
}
inline CompiledEventFunction CompiledRow_AsEvent(BuiltinFunction f) {
    return reinterpret_cast<CompiledEventFunction>(reinterpret_cast<AnyFunction>(f));
}

struct CompiledCodeDescriptor {
    const uint8_t* embeddedData = nullptr; // the data file built into the program; none here
    uint32_t embeddedDataSize = 0;
    int32_t globalVariableCount = 0; // the first this many variable slots are global variables
    int32_t instanceVariableCount = 0;
    int32_t functionCount = 0;                // rows of `functions`
    NameSlot* const* variableSlots = nullptr; // null-terminated
    NameSlot* const* functionSlots = nullptr; // null-terminated
    const CompiledFunctionEntry* functions = nullptr;
    StackTraceFrame** stackTraceHead = nullptr;
};
