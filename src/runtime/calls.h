// The call layer: how compiled scripts, the byte-code machine and the built-ins call built-ins by
// number, method values, constructors (`new`), accessors and extension functions.
//
// Two signatures reach every callable (runtime/function_types.h): built-ins take a contiguous
// array of argument values, compiled script functions an array of pointers to them. Callers of a
// built-in set its result to undefined first; the calls here release the result's old payload.
//
// CurrentBuiltin is restored after every built-in call, also when it raises. PendingNewCount
// returns to its saved value after every `new`. Main thread only.
#pragma once

#include <cstdint>

#include "runtime/function_types.h"
#include "runtime/value.h"

class BRObjectBase;
class CScriptRef;

// --- calls ---------------------------------------------------------------------------------------------
// The game option (options chunk bit 32 clear, the default): a bound method called through a method
// value runs with the caller's self as other.
extern bool g_MethodCallerSelfIsOther;

// Copies the argc arguments (no references taken) into a stack array, releases the result, and calls
// built-in `index` with CurrentBuiltin pointing at its row. An index that names no built-in reports
// "attempting to call invalid function with script index %d".
RValue& Builtin_CallByIndex(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t argc,
                            int32_t index, RValue** args);
// Calls a method value, or a function number (number, int32, int64, bool, script ref) through an
// unbound method made by `method`. A bound method runs with its bound self as self; when the
// callable was a method value and the game option asks for it, other becomes the caller's self.
// Refusals: "argument is not a method, unable to call"; an invalid function number raises one error
// whose text is "attempting to call invalid function with script index %d" followed by a line
// break and that refusal.
RValue& Method_Call(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t argc,
                    const RValue& callable, RValue** args);
// Dispatches on the method's entry: byte-code script, native built-in, compiled entry, extension
// function. 0, or 2 while a byte-code exception propagates.
int32_t Method_CallObject(BRObjectBase* self, BRObjectBase* other, RValue* result, CScriptRef* method,
                          int32_t argc, RValue* args);
// 1 when the value holds no method object; else calls it with its bound self (or `self`) as self and
// `self` as other (the collector's dispose hooks, toString, the conversions).
int32_t Method_Invoke(BRObjectBase* self, RValue* result, const RValue* method, int32_t argc, RValue* args);
// Calls extension function `index` (500000 upwards) with copied arguments (references taken): a
// DLL function (kind 0) or a script-backed one (kind 2); other kinds, and functions that do not
// exist (no extension is loaded), do nothing and leave the result undefined.
RValue& Extension_CallByIndex(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t argc,
                              int32_t index, RValue** args);
// Calls the `string` formatter (`@@string@@`) directly.
RValue& Builtin_CallString(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t argc,
                           RValue** args);

// --- constructors ---------------------------------------------------------------------------------------
// Constructor calls that `new` (or a derived constructor calling its parent) has announced and
// whose prologue has not yet run.
extern int32_t PendingNewCount;
// The `new` operator, built-in `@@NewTXLObject@@`: arguments (constructor, its arguments...).
void F_NewTXLObject(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
// PendingNewCount + 1 (a derived constructor before it calls its parent).
void Constructor_EnterNew();
// Consumes one pending `new` and links self to its static struct. Without a pending `new` the
// constructor was called directly: every such call reports "calling a constructor directly -
// constructors should only be called using new\n" as a report that does not raise (the error
// console, error_last and error_occurred; the game ends only when the options make every error
// fatal), the count stays at 0 and the constructor goes on.
void Constructor_Prologue(BRObjectBase* self, BRObjectBase* staticStruct);

// --- accessors, argument and local objects ----------------------------------------------------------------
// Runs the getter (no argument) of an accessor value (kind 11 holding an accessor pair): undefined
// without one. `self` is on the container stack during the call.
void Accessor_CallGetter(BRObjectBase* self, RValue* result, const RValue* accessor);
// Runs the setter with the one argument `value`; nothing without one.
void Accessor_CallSetter(BRObjectBase* self, RValue* value, const RValue* accessor);
// The Arguments object of a byte-code call: class "Arguments", "length" = argc (flags 6), the
// element object of max(declared "length", argc) slots as variable 1 with copies of the arguments
// (flags 7), and "callee" = the method (flags 6) unless noCallee.
void Arguments_Create(RValue* result, CScriptRef* method, int32_t argc, RValue* args, bool noCallee);
// A new "Locals" struct of that many slots, or null when the count is 0 or less.
BRObjectBase* Locals_Create(int32_t slotCount);

// Game end (GC_Shutdown): forgets every root this layer keeps in the global object container (the
// prototypes, the method cache, the static structs of the scripts and code entries, the
// unhandled-exception handler, the pending byte-code exception).
void Calls_ForgetRoots();
