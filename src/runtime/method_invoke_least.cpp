// Method_Invoke in its least form: native built-ins and compiled entries only (byte-code scripts
// and extension functions are the call layer's).
#include <cstddef>
#include <vector>

#include "runtime/script_ref.h"

int32_t Method_Invoke(BRObjectBase* self, RValue* result, const RValue* method, int32_t argc, RValue* args) {
    if ((method->kind & KIND_MASK) != VALUE_OBJECT || !method->pObj ||
        method->pObj->m_objectKind != OBJECT_KIND_SCRIPTREF) {
        return 1;
    }
    auto* ref = static_cast<CScriptRef*>(method->pObj);
    BRObjectBase* callSelf = (ref->m_boundSelf.kind & KIND_MASK) == VALUE_OBJECT ? ref->m_boundSelf.pObj : self;
    if (ref->m_builtin) {
        ref->m_builtin(*result, callSelf, self, argc, args);
    } else if (ref->m_compiled) {
        std::vector<RValue*> pointers(static_cast<size_t>(argc > 0 ? argc : 0));
        for (int32_t i = 0; i < argc; ++i) pointers[static_cast<size_t>(i)] = &args[i];
        ref->m_compiled(callSelf, self, *result, argc, pointers.data());
    }
    return 0;
}
