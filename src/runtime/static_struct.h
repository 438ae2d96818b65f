// Static structs: one per script function, the prototype of the structs its constructor makes and
// the home of its static variables. A static struct is a struct of class "[[Method]]" (renamed once
// to the script's name) whose prototype is the runtime's struct prototype; it is kept by the global
// object container and never freed while the game runs.
//
// Static structs are made by StaticStruct_Create (runtime/compiled_support.h).
// StaticStructCache maps a script number (function index - 100000) to its static struct: the
// collector's OpenHashMap with 8 initial slots, made on first use, emptied with the script table.
#pragma once

#include <cstdint>

class BRObjectBase;
class CCode;
class CScript;

// The static struct of script number index - 100000, made on demand; null below 100000. A number
// without a script record takes the code entry of that code index.
BRObjectBase* Script_GetStaticStruct(int32_t functionIndex);
// The static struct of a script record, or of a code entry, made on demand with its name.
BRObjectBase* Script_StaticStructOf(CScript* script);
BRObjectBase* Code_StaticStructOf(CCode* code);
// Forgets every cached static struct (the script table is emptied).
void StaticStructCache_Clear();
