// Method objects (CScriptRef, kind 3): a callable (byte-code script, native built-in, compiled
// entry or extension function) with an optional bound self. How they are called belongs to the
// call layer; the collector marks the scope value, the bound self and the static struct.
#pragma once

#include <cstdint>

#include "runtime/function_types.h"
#include "runtime/object_base.h"

class CScript;
using HasInstanceHook = bool (*)(BRObjectBase* function, const RValue* value);
using ConstructHook = void (*)(RValue& result, BRObjectBase* function, int32_t argc, RValue* args);

class CScriptRef : public BRObjectBase {
public:
    // Default slot count, unset default kind unless given; kind 3; both values unset.
    explicit CScriptRef(uint32_t defaultVariableKind = VALUE_UNSET);
    ~CScriptRef() override;

    bool Mark(uint32_t* markBitmap, uint32_t bitmapBits) override;
    void ThreadFree(bool reuse, GCFreePool* pool) override;

    CScript* m_script = nullptr;                   // byte-code script, or null
    BuiltinFunction m_builtin = nullptr;           // native built-in, or null
    CompiledScriptFunction m_compiled = nullptr;   // compiled entry, or null
    RValue m_scope;                                // enclosing scope of byte-code calls
    RValue m_boundSelf;                            // struct or instance (kind 6) when bound, else unset
    BRObjectBase* m_staticStruct = nullptr;        // prototype of the structs `new` makes
    const char* m_functionName = nullptr;          // not owned
    HasInstanceHook m_hasInstance = nullptr;
    ConstructHook m_construct = nullptr;
    int32_t m_extensionFunction = -1;              // extension function number, -1 when none
};

// A value holding a new method on a compiled function, bound to `boundSelf` when not null.
void Method_Create(RValue* result, CompiledScriptFunction function, BRObjectBase* boundSelf);
// A value holding a new method on a native built-in, unbound.
void Method_CreateBuiltin(RValue* result, BuiltinFunction function, const char* name);

// Calls a method value: 1 when the value holds no method object; else 0 after calling it with its
// bound self (if any, else `self`) as self and `self` as other.
int32_t Method_Invoke(BRObjectBase* self, RValue* result, const RValue* method, int32_t argc, RValue* args);
