// The `new` operator and the constructor protocol of compiled code.
#include <cstring>

#include "base/memory_manager.h"
#include "runtime/calls.h"
#include "runtime/collector.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/global_object.h"
#include "runtime/js_object.h"
#include "runtime/method.h"
#include "runtime/script_ref.h"
#include "runtime/scripts/script.h"
#include "runtime/static_struct.h"
#include "runtime/variable_names.h"

int32_t PendingNewCount = 0;

namespace {

uint32_t KindOf(const RValue* v) {
    return v->kind & KIND_MASK;
}

// The script number's constructor as a global variable of its name; made by `method` and stored
// there when the global does not hold it yet.
CScriptRef* ConstructorOfScript(int32_t functionIndex) {
    const char* name = Script_GetName(functionIndex); // without "txl_Script_"
    RValue* cell = g_pGlobal ? g_pGlobal->FindVar(Variable_IdForName(name)) : nullptr;
    if (cell && KindOf(cell) != VALUE_UNSET) return RValue_AsMethod(cell);
    CScriptRef* method = Method_ForFunctionIndex(functionIndex);
    if (method && g_pGlobal) g_pGlobal->AddObjectByName(name, method, 0);
    return method;
}

struct NewScope {
    int32_t savedPending = PendingNewCount;
    explicit NewScope(BRObjectBase* object) {
        GCContainer_Push(object);
        PendingNewCount = 1;
    }
    ~NewScope() {
        GCContainer_Pop(1);
        PendingNewCount = savedPending;
    }
    NewScope(const NewScope&) = delete;
    NewScope& operator=(const NewScope&) = delete;
};

} // namespace

void BRObjectBase::SetPrototypeChain(BRObjectBase* object, BRObjectBase* first, BRObjectBase* second) {
    if (first) first->m_prototype = second;
    if (object) object->m_prototype = first;
}

void BRObjectBase_SetClassName(BRObjectBase* object, const char* name) {
    if (!object || (object->m_flags & OBJFLAG_CLASS_NAME_SET)) return;
    object->m_className = name;
    object->m_flags |= OBJFLAG_CLASS_NAME_SET;
}

void Constructor_EnterNew() {
    ++PendingNewCount;
}

void Constructor_Prologue(BRObjectBase* self, BRObjectBase* staticStruct) {
    if (PendingNewCount > 0) {
        --PendingNewCount;
    } else {
        // The count stays at 0, so every direct call is reported, and the call goes on.
        ReportRuntimeErrorAndContinue(
            "calling a constructor directly - constructors should only be called using new\n");
    }
    if (self && staticStruct) {
        self->m_prototype = staticStruct;
        GC_WriteBarrier(self, staticStruct);
    }
}

void F_NewTXLObject(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t argc, RValue* args) {
    BRObjectBase* object = JS_NewObject();
    RValue_AssignObject(&result, object);
    if (argc <= 0) return;

    CScriptRef* method = nullptr;
    const RValue* constructor = &args[0];
    switch (KindOf(constructor)) {
    case VALUE_OBJECT:
        method = RValue_AsMethod(constructor);
        break;
    case VALUE_UNSET:
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        return;
    default: {
        const int32_t functionIndex = RValue_ToInt32(constructor);
        if (functionIndex >= 100000) method = ConstructorOfScript(functionIndex);
        break;
    }
    }
    if (!method) {
        ReportRuntimeError("Trying to construct something that isn't a function");
        return;
    }
    if (!(method->m_flags & OBJFLAG_CONSTRUCTOR)) {
        ReportRuntimeError("target function for 'new' must be a constructor");
        return;
    }
    if (method->m_staticStruct) {
        object->m_prototype = method->m_staticStruct;
        GC_WriteBarrier(object, method->m_staticStruct);
    }
    NewScope scope(object);
    BRObjectBase* other = method->IsBound() ? method->m_boundSelf.pObj : self;
    if (method->m_script && method->m_script->m_code) {
        object->m_className = method->m_script->m_name;
        if (BRObjectBase* staticStruct = Script_StaticStructOf(method->m_script)) {
            staticStruct->m_className = method->m_script->m_name;
        }
    }
    ScopedRValue discarded;
    const int32_t count = argc - 1;
    if (method->m_compiled) {
        RValue* inlinePointers[16];
        RValue** pointers =
            count <= 16
                ? inlinePointers
                : static_cast<RValue**>(MemMgr_AllocNoClear(sizeof(RValue*) * static_cast<uint64_t>(count)));
        struct Free {
            RValue** p;
            RValue** inl;
            ~Free() {
                if (p != inl) MemMgr_Free(p);
            }
        } freePointers{pointers, inlinePointers};
        for (int32_t i = 0; i < count; ++i) pointers[i] = &args[i + 1];
        method->m_compiled(object, other, discarded, count, count > 0 ? pointers : nullptr);
    } else {
        RValue* copies =
            count > 0
                ? static_cast<RValue*>(MemMgr_AllocNoClear(sizeof(RValue) * static_cast<uint64_t>(count)))
                : nullptr;
        struct FreeCopies {
            RValue* values;
            int32_t count;
            ~FreeCopies() {
                for (int32_t i = 0; i < count; ++i) RValue_ReleaseNoexcept(&values[i]);
                MemMgr_Free(values);
            }
        } freeCopies{copies, 0};
        for (int32_t i = 0; i < count; ++i, ++freeCopies.count) RValue_CopyInit(&copies[i], &args[i + 1]);
        Method_CallObject(object, other, &discarded, method, count, copies);
    }
}
