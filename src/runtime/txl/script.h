// The context of one run of a compiled script or event: its stack-trace frame (pushed for the
// run's lifetime, so an exception unwinding through the function pops it too), its self and
// other (which `with` statements change and restore), and its arguments.
//
//     TXL_SCRIPT(scr_add) {
//         TXL_ENTER(scr_add);
//         return c.Return(result, c.Arg(0) + c.Arg(1));
//     }
//     TXL_EVENT(obj_player, Step_0) {
//         TXL_ENTER_EVENT(obj_player, Step_0);
//         c.Self(v_hp) -= 1;
//     }
#pragma once

#include <cstdint>
#include <initializer_list>

#include "runtime/calls.h"
#include "runtime/compiled_support.h"
#include "runtime/script_exception.h"
#include "runtime/script_ref.h"
#include "runtime/txl/slots.h"
#include "runtime/txl/vars.h"
#include "runtime/with_iterator.h"

namespace txl {

class Script {
public:
    // A context with its own stack-trace frame, pushed for the context's lifetime.
    Script(const char* name, BRObjectBase* selfObject, BRObjectBase* otherObject, int32_t argc = 0,
           RValue** argv = nullptr)
        : self(selfObject), other(otherObject), frame_(&own_), argc_(argc), argv_(argv) {
        StackTraceFrame_Push(&own_, name, 0);
    }
    // A context whose frame the caller has pushed and pops (the entry macros): the frame stays a
    // separate local, so the context's address is never published and self and other can stay in
    // registers across the stores of the function's body.
    Script(StackTraceFrame& pushed, BRObjectBase* selfObject, BRObjectBase* otherObject, int32_t argc = 0,
           RValue** argv = nullptr)
        : self(selfObject), other(otherObject), frame_(&pushed), argc_(argc), argv_(argv) {}
    ~Script() {
        if (frame_ == &own_) StackTraceFrame_Pop(&own_);
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    BRObjectBase* self;
    BRObjectBase* other;

    // The line the function is at, for error reports and stack traces.
    void Line(int line) { frame_->line = line; }

    int32_t ArgCount() const { return argc_; }
    // Argument i, undefined when not passed: read where it stands by operators (the caller's value
    // lives for the whole call), copied where a Value is wanted.
    ArgRef Arg(int32_t i) const { return ArgRef(i >= 0 && i < argc_ ? argv_[i] : nullptr); }

    VarRef Self(const NameSlot& slot) const { return VarRef(self, slot); }
    VarRef Other(const NameSlot& slot) const { return VarRef(other, slot); }
    Value SelfValue() const;
    Value OtherValue() const;

    // Calls through a function slot: a built-in, a script or an extension function, by its id.
    template <class... A>
    Value Call(const NameSlot& function, const A&... args) {
        Value values[] = {Value(args)..., Value()};
        return CallById(function, static_cast<int32_t>(sizeof...(A)), values);
    }
    // Calls a compiled script directly with an argument vector of its declared count, so it finds
    // at least its declared arguments (missing ones undefined).
    template <class... A>
    Value CallScript(CompiledScriptFunction script, int32_t declared, const A&... args) {
        Value values[] = {Value(args)..., Value()};
        return CallCompiled(script, declared, static_cast<int32_t>(sizeof...(A)), values);
    }
    // Calls a method value or function number.
    template <class... A>
    Value CallMethod(const RValue& callable, const A&... args) {
        Value values[sizeof...(A) > 0 ? sizeof...(A) : 1] = {Value(args)...};
        if (CScriptRef* method = CompiledMethod(callable))
            return CallCompiledMethod<sizeof...(A)>(method, values);
        return CallValue(callable, static_cast<int32_t>(sizeof...(A)), values);
    }
    // The same with the callable read from a variable (o.method(args)): the arguments are evaluated
    // first, then the variable is read (in place when it can be: the call reads it before any
    // script code runs).
    template <Reference R, class... A>
    Value CallMethod(const R& callable, const A&... args) {
        Value values[sizeof...(A) > 0 ? sizeof...(A) : 1] = {Value(args)...};
        const RValue* method;
        if (Peek(callable, &method)) {
            if (CScriptRef* compiled = CompiledMethod(*method))
                return CallCompiledMethod<sizeof...(A)>(compiled, values);
            return CallValue(*method, static_cast<int32_t>(sizeof...(A)), values);
        }
        const Value read = callable.Get();
        return CallValue(read, static_cast<int32_t>(sizeof...(A)), values);
    }
    // `new constructor(args...)`: the constructor is a method value or a script's function number.
    template <class... A>
    Value New(const RValue& constructor, const A&... args) {
        Value values[] = {Value(constructor), Value(args)...};
        return NewObject(static_cast<int32_t>(sizeof...(A)) + 1, values);
    }

    // Sets the function's result and returns it (the compiled script's return statement). A value
    // with nothing to count or report over a result with nothing to release is its bits alone.
    [[gnu::always_inline]] static RValue& Return(RValue& result, const RValue& value) {
        if (!Kind_IsReference(value.kind) && value.kind != VALUE_UNDEFINED && !Kind_IsReference(result.kind))
            [[likely]] {
            RValue_CopyBits(&result, &value);
            return result;
        }
        RValue_Assign(&result, &value);
        return result;
    }

private:
    // A method value on a compiled function: Method_Call's way for it is the direct call below.
    [[gnu::always_inline]] static CScriptRef* CompiledMethod(const RValue& callable) {
        CScriptRef* method = RValue_AsMethod(&callable);
        return method && method->m_compiled ? method : nullptr;
    }
    // Method_Call on such a method: a bound one runs with its bound self as self and, when the game
    // option asks for it, the caller's self as other; the arguments go as pointers to the values.
    template <size_t N>
    [[gnu::always_inline]] Value CallCompiledMethod(CScriptRef* method, Value* values) {
        BRObjectBase* callSelf = self;
        BRObjectBase* callOther = other;
        if (method->IsBound()) {
            if (g_MethodCallerSelfIsOther) callOther = self;
            callSelf = method->m_boundSelf.pObj;
        }
        RValue* pointers[N + 1];
        for (size_t i = 0; i < N; ++i) pointers[i] = &values[i];
        Value result;
        method->m_compiled(callSelf, callOther, result, static_cast<int32_t>(N), pointers);
        return result;
    }

    Value CallById(const NameSlot& function, int32_t argc, Value* values);
    Value CallCompiled(CompiledScriptFunction script, int32_t declared, int32_t argc, Value* values);
    Value CallValue(const RValue& callable, int32_t argc, Value* values);
    Value NewObject(int32_t argc, Value* values);

    StackTraceFrame own_; // the frame of a context made with a name
    StackTraceFrame* frame_;
    int32_t argc_;
    RValue** argv_;
};

// A method value bound to `self` on a compiled script (a function declared inside a constructor
// or assigned to a variable).
Value MethodOn(CompiledScriptFunction script, BRObjectBase* self);
// The value of an object (struct or instance) for storing or passing.
Value ObjectValue(BRObjectBase* object);

// Struct literal {a: 1, b: "x"}: a new plain struct with the variables in order.
struct Field {
    const NameSlot& slot;
    Value value;
};
Value Struct(std::initializer_list<Field> fields);
// Array literal [1, 2, 3].
Value Array(std::initializer_list<Value> elements);

// The text form of a value as a string value (string(x) of one value).
Value String(const RValue& value);

// `throw value`: raises the value as a script exception.
[[noreturn]] void Throw(const RValue& value);

} // namespace txl

#define TXL_SCRIPT(name)                                                                                     \
    RValue& txl_Script_##name(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t argc,         \
                              RValue** argv)
#define TXL_ENTER(name)                                                                                      \
    ScopedStackTraceFrame txl_frame_("txl_Script_" #name);                                                   \
    txl::Script c(txl_frame_, self, other, argc, argv)

#define TXL_EVENT(object, event) void txl_Object_##object##_##event(BRObjectBase* self, BRObjectBase* other)
#define TXL_ENTER_EVENT(object, event)                                                                       \
    ScopedStackTraceFrame txl_frame_("txl_Object_" #object "_" #event);                                      \
    txl::Script c(txl_frame_, self, other)

// with (target) { ... }: the body runs once per target with c.self the target and c.other the
// old self; both are restored when the statement is left, also by break, return or an exception.
namespace txl {
class With {
public:
    With(Script& c, const RValue& target) : scope_(&c.self, &c.other, &target), running_(scope_.Any()) {}
    bool Running() const { return running_; }
    void Next() { running_ = scope_.Next(); }

private:
    WithScope scope_;
    bool running_;
};
} // namespace txl
#define TXL_WITH(c, target) for (txl::With txl_with_(c, target); txl_with_.Running(); txl_with_.Next())

// try { ... } catch (e) { ... }:
//     TXL_TRY { ... }
//     TXL_CATCH { TXL_CAUGHT(e); ... }
// The catch restores the stack-trace head and the collector's container stack of the try.
namespace txl {
inline Value Caught(ScriptTryScope& scope, const BRTXLException& exception) {
    Value caught;
    scope.Catch(exception, &caught);
    return caught;
}
} // namespace txl
#define TXL_TRY                                                                                              \
    if (ScriptTryScope txl_try_; true) try
#define TXL_CATCH catch (const BRTXLException& txl_exception_)
#define TXL_CAUGHT(name) txl::Value name = txl::Caught(txl_try_, txl_exception_)
