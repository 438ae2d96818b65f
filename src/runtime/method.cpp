#include "runtime/method.h"

#include "runtime/collector.h"
#include "runtime/compiled_code.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/extension_functions.h"
#include "runtime/functions/function_registry.h"
#include "runtime/instance_iterator.h"
#include "runtime/js_object.h"
#include "runtime/open_hash_map.h"
#include "runtime/ref_type.h"
#include "runtime/script_ref.h"
#include "runtime/scripts/script.h"
#include "runtime/static_struct.h"

namespace {

struct FunctionIndexTraits {
    static int32_t Hash(const int32_t& n) {
        return static_cast<int32_t>((static_cast<uint32_t>(n) * 0x9E3779B1u) >> 1);
    }
    static bool Equal(const int32_t& a, const int32_t& b) { return a == b; }
};
using MethodMap = OpenHashMap<int32_t, CScriptRef*, FunctionIndexTraits>;

MethodMap* g_MethodCache = nullptr; // made on first use

MethodMap& Cache() {
    if (!g_MethodCache) g_MethodCache = new MethodMap(8);
    return *g_MethodCache;
}

uint32_t KindOf(const RValue* v) {
    return v->kind & KIND_MASK;
}

void Bind(CScriptRef* method, BRObjectBase* boundSelf) {
    if (!boundSelf) return;
    RValue_InitObject(&method->m_boundSelf, boundSelf);
    method->m_boundSelf.flags = 0;
    GC_WriteBarrier(method, boundSelf);
}

void Intern(int32_t index, CScriptRef* method) {
    Cache().Insert(index, method);
    GlobalObjectContainer_Add(method);
}

// The script a method runs: its record, or the script of its compiled function.
CScript* ScriptOf(const CScriptRef* method) {
    if (method->m_script) return method->m_script;
    if (method->m_compiled) return Script_FindByFunction(CompiledRow_Script(method->m_compiled));
    return nullptr;
}

// A new method on the function of a function number (not cached), or null when it names nothing.
CScriptRef* MakeForIndex(int32_t index, BRObjectBase* boundSelf) {
    if (index == -1) return nullptr;
    if ((index & 0xFFFFFF) < Function_Count()) {
        const BuiltinFunctionRecord* record = Function_Record(index & 0xFFFFFF);
        CScriptRef* function = JS_CreateFunctionObject(record->function, record->argumentCount, false);
        function->m_functionName = record->name;
        Bind(function, boundSelf);
        return function;
    }
    if (index & 0x1000000) return nullptr;
    CScript* script = index >= 100000 ? Script_Data(index - 100000) : Script_FindByCodeIndex(index);
    if (script) return Method_MakeForScript(script, boundSelf);
    if (index >= 500001 && Extension_FunctionExists(index - 500000)) {
        CScriptRef* function = JS_CreateFunctionObject(nullptr, 0, false);
        function->m_extensionFunction = index - 500000;
        function->m_functionName = Extension_GetFunctionName(index - 500000);
        Bind(function, boundSelf);
        return function;
    }
    return nullptr;
}

} // namespace

CScriptRef* Method_MakeForScript(CScript* script, BRObjectBase* boundSelf) {
    BRObjectBase* prototype = MethodObjectPrototype();
    auto* method = new CScriptRef();
    method->m_className = "method";
    method->m_prototype = prototype;
    GC_WriteBarrier(method, prototype);
    JS_SetDefaultHooks(method);
    method->m_functionName = script->m_name;
    method->m_staticStruct = Script_StaticStructOf(script);
    GC_WriteBarrier(method, method->m_staticStruct);
    if (script->m_codeIndex & static_cast<int32_t>(0x80000000u)) method->m_flags |= OBJFLAG_CONSTRUCTOR;
    if (!script->m_code && script->m_function && script->m_function->function) {
        method->m_compiled = CompiledRow_AsScript(script->m_function->function);
    } else {
        method->m_script = script; // byte code, or a script not bound to a function: still named by it
    }
    Bind(method, boundSelf);
    return method;
}

CScriptRef* Method_ForFunctionIndex(int32_t index) {
    if (CScriptRef** cached = Cache().Find(index)) return *cached;
    CScriptRef* method = MakeForIndex(index, nullptr);
    if (method) Intern(index, method);
    return method;
}

void F_Method(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args) {
    if (argc < 2) return;
    BRObjectBase* boundSelf = nullptr;
    const RValue* selfArg = &args[0];
    if (KindOf(selfArg) == VALUE_OBJECT) {
        boundSelf = selfArg->pObj;
    } else if (KindOf(selfArg) != VALUE_UNDEFINED) {
        const int32_t id = RValue_ToInt32(selfArg);
        InstanceIterator iterator;
        InstanceIterator_Init(&iterator, id, self, other, false);
        boundSelf = InstanceIterator_FirstAccepted(&iterator);
        if (!boundSelf && id != -16) {
            ReportRuntimeError("Unable to find instance for id %d", id);
            return;
        }
    }
    const RValue* function = &args[1];
    if (KindOf(function) == VALUE_OBJECT) {
        CScriptRef* method = RValue_AsMethod(function);
        if (!method) return;
        CScript* script = ScriptOf(method);
        if (!script) {
            RValue_AssignObject(&result, method); // a built-in's function object is not rebound
            return;
        }
        RValue_AssignObject(&result, Method_MakeForScript(script, boundSelf));
        return;
    }
    const int32_t index =
        KindOf(function) == VALUE_REF ? RValue_RefIndex(*function) : RValue_ToInt32(function);
    CScriptRef* method = boundSelf ? MakeForIndex(index, boundSelf) : Method_ForFunctionIndex(index);
    if (method) RValue_AssignObject(&result, method);
}

int32_t Method_GetFunctionIndex(const BRObjectBase* object) {
    if (!object || object->m_objectKind != OBJECT_KIND_SCRIPTREF) return -1;
    const auto* method = static_cast<const CScriptRef*>(object);
    if (method->m_script || method->m_compiled) {
        const BuiltinFunction compiled =
            method->m_compiled ? CompiledRow_Script(method->m_compiled) : nullptr;
        for (int32_t i = Script_Number() - 1; i >= 0; --i) {
            const CScript* script = Script_Data(i);
            if (!script) continue;
            if ((method->m_script && script == method->m_script) ||
                (compiled && script->m_function && script->m_function->function == compiled)) {
                return 100000 + i;
            }
        }
        return -1;
    }
    if (method->m_extensionFunction >= 0) return 500000 + method->m_extensionFunction;
    if (method->m_builtin) {
        for (int32_t i = Function_Count() - 1; i >= 0; --i) {
            if (Function_Record(i)->function == method->m_builtin) return i;
        }
    }
    return -1;
}

void MethodCache_Clear() {
    if (!g_MethodCache) return;
    g_MethodCache->ForEach([](int32_t, CScriptRef* method) { GlobalObjectContainer_Remove(method); });
    g_MethodCache->Destroy();
}
