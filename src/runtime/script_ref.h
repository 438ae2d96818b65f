// Method objects (CScriptRef, kind 3): a callable (byte-code script, native built-in, compiled
// entry or extension function) with an optional bound self. How they are called is the call
// layer's (runtime/calls.h); the collector marks the scope value, the bound self and the static
// struct.
#pragma once

#include <cstdint>

#include "runtime/function_types.h"
#include "runtime/object_base.h"

class CScript;
// `@@instanceof@@`: 1 the value is an instance of the function, 0 not, 2 the function's prototype
// object is not a struct.
using HasInstanceHook = int32_t (*)(BRObjectBase* function, const RValue* value);
// `@@new@@`: builds the new object into result from (function, other, argc, args).
using ConstructHook = void (*)(RValue& result, BRObjectBase* function, BRObjectBase* other, int32_t argc,
                               RValue* args);

class CScriptRef : public BRObjectBase {
public:
    // Default slot count, unset default kind unless given; kind 3; both values unset.
    explicit CScriptRef(uint32_t defaultVariableKind = VALUE_UNSET);
    ~CScriptRef() override;

    bool Mark(uint32_t* markBitmap, uint32_t bitmapBits) override;
    void ThreadFree(bool reuse, GCFreePool* pool) override;

    bool IsBound() const { return (m_boundSelf.kind & KIND_MASK) == VALUE_OBJECT && m_boundSelf.pObj; }

    CScript* m_script = nullptr;                 // byte-code script, or null
    BuiltinFunction m_builtin = nullptr;         // native built-in, or null
    CompiledScriptFunction m_compiled = nullptr; // compiled entry, or null
    RValue m_scope;                              // enclosing scope of byte-code calls
    RValue m_boundSelf;                          // struct or instance (kind 6) when bound, else unset
    BRObjectBase* m_staticStruct = nullptr;      // prototype of the structs `new` makes
    const char* m_functionName = nullptr;        // not owned
    HasInstanceHook m_hasInstance = nullptr;
    ConstructHook m_construct = nullptr;
    int32_t m_extensionFunction = -1; // extension function number, -1 when none
};

// The method object a value holds, or null (not kind 6, no object, or not a method object).
inline CScriptRef* RValue_AsMethod(const RValue* value) {
    if ((value->kind & KIND_MASK) != VALUE_OBJECT || !value->pObj) return nullptr;
    return value->pObj->m_objectKind == OBJECT_KIND_SCRIPTREF ? static_cast<CScriptRef*>(value->pObj)
                                                              : nullptr;
}

// A value holding a new method on a compiled function (born in the allocation generation), bound
// to `boundSelf` when not null. When a script of the script table runs that function, the method
// takes its constructor flag, its name and its static struct (made on demand).
void Method_Create(RValue* result, CompiledScriptFunction function, BRObjectBase* boundSelf);
// The initialiser of the value model: Method_Create into a value that holds nothing to release.
void RValue_InitMethod(RValue* value, CompiledScriptFunction function, BRObjectBase* boundSelf);
// A value holding a new, empty method object (class "method", the method prototype, unbound).
void RValue_InitEmptyMethod(RValue* value);
