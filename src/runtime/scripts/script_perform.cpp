// Running a built-in or a script by id.
#include <cstddef>
#include <vector>

#include "runtime/array.h"
#include "runtime/code_entry.h"
#include "runtime/compiled_code.h"
#include "runtime/functions/function_registry.h"
#include "runtime/scripts/script.h"
#include "runtime/stack_trace.h"

namespace {

// Sets the current arguments for a call and puts the caller's back on every way out.
class CurrentArgumentsScope {
public:
    CurrentArgumentsScope(RValue* args, int32_t argc)
        : savedArgs_(g_CurrentArguments), savedCount_(g_CurrentArgumentCount) {
        g_CurrentArguments = args;
        g_CurrentArgumentCount = argc;
    }
    ~CurrentArgumentsScope() {
        g_CurrentArguments = savedArgs_;
        g_CurrentArgumentCount = savedCount_;
    }

private:
    RValue* savedArgs_;
    int32_t savedCount_;
};

// A stack-trace frame linked for the lifetime of the scope, also when the call throws.
class StackTraceScope {
public:
    StackTraceScope(const char* name, int line) : frame_{g_StackTraceTop, name, line} {
        g_StackTraceTop = &frame_;
    }
    ~StackTraceScope() { g_StackTraceTop = frame_.next; }

private:
    StackTraceFrame frame_;
};

} // namespace

bool Script_Perform(int32_t id, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue& result,
                    RValue* args) {
    CurrentArgumentsScope arguments(args, argc);
    if (id < 100000) {
        const BuiltinFunctionRecord* record = Function_Record(id);
        if (!record || !record->function) return false;
        CurrentBuiltinScope current(record);
        StackTraceScope frame(record->name, -1);
        record->function(result, self, other, argc, args);
        return true;
    }
    CScript* script = Script_Data(id - 100000);
    if (!script) return false;
    if (!script->m_code) {
        if (!script->m_function || !script->m_function->function) return false;
        std::vector<RValue*> pointers(static_cast<size_t>(argc > 0 ? argc : 0));
        for (int32_t i = 0; i < argc; ++i) pointers[i] = &args[i];
        CompiledRow_AsScript(script->m_function->function)(self, other, result, argc,
                                                           pointers.empty() ? nullptr : pointers.data());
        return true;
    }
    CCode* code = script->m_code;
    if (code->m_compiledRow || !code->m_code || code->m_code->m_size <= 0) return true;
    return Code_Execute(self, other, code, result, self != nullptr);
}

bool Script_PerformArray(int32_t id, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue& result,
                         RValueArray* args) {
    // Never more arguments than the record holds.
    if (!args)
        argc = 0;
    else if (argc > args->length)
        argc = args->length;
    if (args) Array_NoteWritable(args); // the script's arguments are the elements themselves
    return Script_Perform(id, self, other, argc, result, args ? args->items : nullptr);
}
