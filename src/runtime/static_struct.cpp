#include "runtime/static_struct.h"

#include "runtime/code_entry.h"
#include "runtime/compiled_support.h"
#include "runtime/object_base.h"
#include "runtime/open_hash_map.h"
#include "runtime/scripts/script.h"

namespace {

struct ScriptNumberTraits {
    static int32_t Hash(const int32_t& n) {
        return static_cast<int32_t>((static_cast<uint32_t>(n) * 0x9E3779B1u) >> 1);
    }
    static bool Equal(const int32_t& a, const int32_t& b) { return a == b; }
};
using StaticStructMap = OpenHashMap<int32_t, BRObjectBase*, ScriptNumberTraits>;

StaticStructMap* g_StaticStructCache = nullptr; // made on first use

} // namespace

BRObjectBase* Script_StaticStructOf(CScript* script) {
    if (!script) return nullptr;
    if (!script->m_staticStruct) {
        script->m_staticStruct = StaticStruct_Create();
        BRObjectBase_SetClassName(script->m_staticStruct, script->m_name);
        if (script->m_code) script->m_code->m_staticStruct = script->m_staticStruct;
    }
    return script->m_staticStruct;
}

BRObjectBase* Code_StaticStructOf(CCode* code) {
    if (!code) return nullptr;
    if (!code->m_staticStruct) {
        code->m_staticStruct = StaticStruct_Create();
        BRObjectBase_SetClassName(code->m_staticStruct, code->m_name);
    }
    return code->m_staticStruct;
}

BRObjectBase* Script_GetStaticStruct(int32_t functionIndex) {
    if (functionIndex < 100000) return nullptr;
    const int32_t number = functionIndex - 100000;
    if (!g_StaticStructCache) g_StaticStructCache = new StaticStructMap(8);
    if (BRObjectBase** cached = g_StaticStructCache->Find(number)) return *cached;
    BRObjectBase* staticStruct = nullptr;
    if (CScript* script = Script_Data(number)) {
        staticStruct = Script_StaticStructOf(script);
    } else {
        for (CCode* code = Code_FirstEntry(); code; code = code->m_next) {
            if (code->m_codeIndex == number) {
                staticStruct = Code_StaticStructOf(code);
                break;
            }
        }
    }
    if (staticStruct) g_StaticStructCache->Insert(number, staticStruct);
    return staticStruct;
}

void StaticStructCache_Clear() {
    if (g_StaticStructCache) g_StaticStructCache->Destroy();
}
