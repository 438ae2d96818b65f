// Making method values on compiled functions.
#include "runtime/collector.h"
#include "runtime/compiled_code.h"
#include "runtime/js_object.h"
#include "runtime/script_ref.h"
#include "runtime/scripts/script.h"
#include "runtime/static_struct.h"

namespace {

CScriptRef* NewMethodObject() {
    BRObjectBase* prototype = MethodObjectPrototype();
    auto* method = new CScriptRef();
    method->m_className = "method";
    method->m_prototype = prototype;
    GC_WriteBarrier(method, prototype);
    JS_SetDefaultHooks(method);
    return method;
}

} // namespace

void Method_Create(RValue* result, CompiledScriptFunction function, BRObjectBase* boundSelf) {
    CScriptRef* method = NewMethodObject();
    RValue_AssignObject(result, method);
    if (boundSelf) {
        RValue_InitObject(&method->m_boundSelf, boundSelf);
        method->m_boundSelf.flags = 0;
        GC_WriteBarrier(method, boundSelf);
    }
    method->m_compiled = function;
    if (CScript* script = Script_FindByFunction(CompiledRow_Script(function))) {
        if (script->m_codeIndex & static_cast<int32_t>(0x80000000u)) method->m_flags |= OBJFLAG_CONSTRUCTOR;
        method->m_functionName = script->m_name;
        method->m_staticStruct = Script_StaticStructOf(script);
        GC_WriteBarrier(method, method->m_staticStruct);
    }
}

void RValue_InitMethod(RValue* value, CompiledScriptFunction function, BRObjectBase* boundSelf) {
    RValue_InitUndefined(value);
    Method_Create(value, function, boundSelf);
}

void RValue_InitEmptyMethod(RValue* value) {
    RValue_InitObject(value, NewMethodObject());
    value->flags = 0;
}
