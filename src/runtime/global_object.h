// The global object: the plain struct whose variables are the scripts' global variables (target
// -5, `global`), made while the data file is loaded.
//
// Least form: the object is a plain collected struct with the asked slot count; the prototype, the
// object container member and the collector root come with the global variables proper.
#pragma once

#include <cstdint>

class BRObjectBase;

extern BRObjectBase* g_pGlobal;

// Makes the global object when there is none -> it. Calls the hook set below with a new object.
BRObjectBase* GlobalObject_Create(uint32_t slotCount);
using GlobalObjectHook = void (*)(BRObjectBase* global);
void GlobalObject_SetHook(GlobalObjectHook hook);
