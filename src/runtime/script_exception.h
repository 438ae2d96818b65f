// Script exceptions: every runtime error on the main thread becomes a struct of class
// "BRTXLException" thrown as the native exception BRTXLException, which compiled try/catch and the
// outermost handlers of the runner catch. An exception nothing catches ends the game
// (ExceptionUnhandled_Fatal).
//
// The exception struct's variables, in this order: "message" (the error text as reported),
// "longMessage" (the full report), "script" (the function that raised it), "line" (number) and
// "stacktrace" (array of "%s (line %d)" texts, innermost first; the name alone for a negative line).
// Its prototype is an object made for it: class "[[BRTXLException]]", kind 29, extensible, no
// prototype, "toString" (flags 6) a function object on the struct text form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/function_types.h"
#include "runtime/value.h"

class BRObjectBase;

// The thrown native object: one value holding the exception struct (or, for a compiled `throw` of
// a BRTXLException struct, that struct). The struct lives as collected objects do: nothing collects
// while a native exception unwinds, and a catch takes the value at once.
class BRTXLException {
public:
    explicit BRTXLException(const RValue& value);
    // Builds the exception struct from the parts (hosts and tests).
    BRTXLException(const std::string& message, const std::string& longMessage, const std::string& script,
                   int line, const std::vector<std::string>& stacktrace);
    BRTXLException(const BRTXLException& other);
    BRTXLException& operator=(const BRTXLException& other);
    ~BRTXLException();

    // The struct's fields: texts empty and line 0 where the value holds no such variable.
    std::string message() const;
    std::string longMessage() const;
    std::string script() const;
    int line() const;
    std::vector<std::string> stacktrace() const;
    const char* what() const; // the message; valid while the struct lives

    RValue m_value;
};
// Older name of the native exception, kept for the hosts and tests that catch it.
using RuntimeErrorException = BRTXLException;

// Builds the exception value: a new plain struct of class "BRTXLException" with its own prototype
// and the five variables. Takes ownership of the stack-trace texts (memory-manager blocks, freed
// here) and of the array that holds them.
void BRTXLException_Create(RValue* result, const char* message, const char* longMessage, const char* script,
                           int32_t line, char** stacktrace, int32_t count);
// The value the native exception holds.
const RValue* BRTXLException_GetValue(const BRTXLException& exception);
// True for a struct value whose class name is "BRTXLException".
bool BRTXLException_IsException(const RValue* value);

// Builds the exception from the parts (the texts are copied) and throws it. Only the main thread
// raises.
[[noreturn]] void ScriptException_Raise(const char* message, const char* longMessage, const char* script,
                                        int line, const char* const* stacktrace, int count);

// --- compiled try/catch -----------------------------------------------------------------------------
// Compiled code brackets a try block with one of these:
//   ScriptTryScope tryScope;
//   try { ... } catch (const BRTXLException& e) { tryScope.Catch(e, &caught); ... }
// Entering saves the container-stack depth with a copy of its entries (a memory-manager block) and
// the stack-trace head; Catch puts both back (the frames of the functions left by the exception
// are unlinked by their own unwinding), frees the copy and assigns the caught value.
class ScriptTryScope {
public:
    ScriptTryScope();
    ~ScriptTryScope();
    ScriptTryScope(const ScriptTryScope&) = delete;
    ScriptTryScope& operator=(const ScriptTryScope&) = delete;

    // `variable` (may be null) gets a copy of the caught value, its old payload released.
    void Catch(const BRTXLException& exception, RValue* variable);

private:
    void* stackTraceHead_;
    BRObjectBase** containers_;
    int32_t depth_;
};

// --- uncaught exceptions ------------------------------------------------------------------------------
// What the host does when an uncaught exception ends the game (filled by Runner_RegisterHooks):
// takes the exit code, ends the game and shuts down, catching any further error, and answers the
// code to exit with. Without it the process exits at once.
struct ScriptExceptionHooks {
    int32_t (*endGame)(int32_t exitCode);
};
extern ScriptExceptionHooks g_ScriptExceptionHooks;

// -jsonErrors (the command line): the uncaught-exception report goes to standard error as JSON.
extern bool g_JsonErrors;
// The handler set by exception_unhandled_handler; undefined at start.
extern RValue g_ExceptionUnhandledHandler;

// Ends the game after an uncaught exception; does not return. A callable handler is called with the
// global object as self and other and the exception value; the int32 of its result is the exit
// code and errors are suppressed from then on. A handler that raises in turn gets the fatal report
// of its own exception and the exit code 1. Without a handler: the report of 92 '#' characters,
// the long message, the '#' line and the stack-trace lines is shown as a fatal report (with
// -jsonErrors: "FATAL ERROR:\n%s\n" with the value as pretty JSON on standard error) and the exit
// code is 1. Then game end and shut-down run, further exceptions ignored, and the process exits.
[[noreturn]] void ExceptionUnhandled_Fatal(const BRTXLException& exception);
// The report text of an exception value (the '#' form for BRTXLException structs, the value's text
// for other values), cut to size - 1 characters.
void ExceptionUnhandled_FormatReport(const BRTXLException& exception, char* out, int size);

// exception_unhandled_handler(handler): sets the handler -> the previous one. A function number is
// turned into a method ("attempting to call invalid function with script index %d" when it names
// nothing); anything else that is neither undefined nor callable reports "argument needs to be
// callable". The handler's method object is kept by the global object container.
void F_ExceptionUnhandledHandler(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                                 RValue* args);
// debug_get_callstack([depth = 100]): min(depth, frames) + 1 elements, innermost first: the function
// name, or name ":" line + 1 for a frame with a line; the last element is the number 0.
void F_DebugGetCallstack(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
