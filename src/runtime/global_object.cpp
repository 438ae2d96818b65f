#include "runtime/global_object.h"

#include "runtime/object_base.h"

BRObjectBase* g_pGlobal = nullptr;

namespace {
GlobalObjectHook g_Hook = nullptr;
}

BRObjectBase* GlobalObject_Create(uint32_t slotCount) {
    if (g_pGlobal) return g_pGlobal;
    g_pGlobal = new BRObjectBase(slotCount, VALUE_UNSET);
    g_pGlobal->m_className = "struct";
    if (g_Hook) g_Hook(g_pGlobal);
    return g_pGlobal;
}

void GlobalObject_SetHook(GlobalObjectHook hook) { g_Hook = hook; }
