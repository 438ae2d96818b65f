// Script objects as the language sees them: the built-in prototypes, plain structs and function
// objects, the property protocol (hooks, property flags, accessor pairs) and the callable tests.
//
// Property flags live in bits 0-2 of a variable's value flags: 0x1 enumerable, 0x2 configurable,
// 0x4 writable. Variables made by scripts and by the Add operations carry 0; "length" of an
// Arguments object 6; array-like elements 7; "toString" of the prototypes 6.
//
// An accessor pair is an object of kind 2 whose variable 0 is the getter and variable 1 the setter,
// both stored as accessor values (kind 11) holding a method object; a property that is an accessor
// pair holds an accessor value (kind 11) whose object is the pair. Array-like objects ("Array",
// "Arguments") keep their elements in an element object stored as their variable 1; the element
// object's slot count is the length.
//
// The prototypes are made on first use and kept by the global object container; they live for the
// process (JS_ForgetPrototypes lets them go with the container at game end).
#pragma once

#include <cstdint>

#include "runtime/function_types.h"
#include "runtime/value.h"

class BRObjectBase;
class CScriptRef;

constexpr uint32_t PROPERTY_FLAGS_ALL = 0x7; // enumerable, configurable, writable
constexpr uint32_t PROPERTY_FLAGS_HIDDEN = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE; // 6

// --- prototypes and objects ---------------------------------------------------------------------------
// StructPrototype: kind 29, class "struct", extensible, no prototype, the default hooks; "toString"
// (flags 6) a function object on StructText.
BRObjectBase* JS_CreateStructPrototype();
BRObjectBase* StructPrototype();
// FunctionPrototype: kind 29, class "[[Method]]", extensible; "toString" renders a method. Made by
// Script_Prepare, or on first use.
BRObjectBase* FunctionPrototype();
// MethodObjectPrototype: kind 29, class "[[Method]]"; prototype of the values `method` makes.
BRObjectBase* MethodObjectPrototype();
// Game end: forgets the three prototypes (the container they are kept by goes too).
void JS_ForgetPrototypes();

// A plain struct: class "struct", extensible, prototype StructPrototype, the default hooks; born in
// the allocation generation.
BRObjectBase* JS_NewObject();
// A function object: a method object of class "Function", prototype FunctionPrototype, the default
// hooks, the routine as its native built-in, the has-instance hook, the construct hook when
// constructible, and "length" = declared length (flags 0).
CScriptRef* JS_CreateFunctionObject(BuiltinFunction routine, int32_t declaredLength, bool constructible);
// The construct hook of constructible function objects: a new plain struct.
void JS_ConstructNewObject(RValue& result, BRObjectBase* function, BRObjectBase* other, int32_t argc,
                           RValue* args);
// The standard has-instance hook: 0 not a struct or not on the chain, 1 found, 2 the function's
// variable 0 (its prototype object) is not a struct.
int32_t HasInstance_Default(BRObjectBase* function, const RValue* value);

// Native routines of the prototypes' "toString": the struct text form of self, and
// "function <name>" (or "function") for a method.
void StructText(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void Method_ToString(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);

// --- default property hooks ------------------------------------------------------------------------------
// Own lookup: unset when the object has no variables; else the variable of the name's id (created
// when the name is new).
void JS_OwnLookup(BRObjectBase* object, RValue* out, const char* name);
void JS_DeleteProperty(BRObjectBase* object, RValue* out, const char* name, bool strict);
int32_t JS_DefineOwnProperty(BRObjectBase* object, const char* name, RValue* value, bool throwFlag);
// Sets the three default hooks on an object.
void JS_SetDefaultHooks(BRObjectBase* object);
// The Arguments object's hooks: numeric names index the element object.
void Arguments_Get(BRObjectBase* object, RValue* out, const char* name);
void Arguments_Put(BRObjectBase* object, const char* name, const RValue* value);

// --- property operations ---------------------------------------------------------------------------------
// Each `out` is written with a copy (references taken) and must hold nothing to release; it is set
// unset first.
void JS_GetOwnProperty(BRObjectBase* object, RValue* out, const char* name);
void JS_GetPropertyFromChain(BRObjectBase* object, RValue* out, const char* name);
bool JS_HasProperty(BRObjectBase* object, const char* name);
// JS_GetPropertyFromChain; an accessor pair runs its getter (undefined without one).
void JS_GetWithAccessor(BRObjectBase* object, RValue* out, const char* name);
// The element read of an object by a key; false when nothing is found (a missing own variable).
bool JS_GetByValue(BRObjectBase* object, RValue* out, const RValue* key);
bool JS_CanPut(BRObjectBase* object, const char* name);
void JS_Put(BRObjectBase* object, const RValue* value, const char* name, bool strict);
// Element store of array-like objects: element n of the element object (grown to n + 1 slots).
void Array_PutElement(BRObjectBase* object, uint32_t index, const RValue* value);
// Same kind and same number, same text, same object; undefined and null equal themselves.
bool JS_SameValue(const RValue* a, const RValue* b);

// A ReferenceError: a plain struct of class "Error" without prototype with "message", "name" =
// "ReferenceError", "callstack" = "" and variable 0 an object whose "constructor" is the error. It
// becomes the pending thrown value and Exception_Dispatch runs. When no byte-code try takes it,
// the message is reported through ReportRuntimeError (a script exception on the main thread), so
// the caller never goes on past a missing name.
void JS_ThrowReferenceError(const char* message);

// --- callables ------------------------------------------------------------------------------------------
// True only for a struct value holding a method object; false for number, string, undefined, int32,
// int64, null, bool, ref and unset; any other kind reports "unhandled type for JS_IsCallable %d".
bool JS_IsCallable(const RValue* value);
// A struct value holding a method object, or a number, int32, int64, bool or script ref naming an
// existing callable (Function_IsValidIndex).
bool Value_IsFunction(const RValue* value);
// Below the built-in count; a script number above 99999 whose script exists; an extension number of
// 500001 or more whose extension function exists.
bool Function_IsValidIndex(int32_t index);

// --- JSON form ---------------------------------------------------------------------------------------------
struct json_object;
// A new JSON object of the struct's set variables (id not 99999, each name once): values read
// through accessors and converted by RValueToJson. Plain structs and instances give their own
// variables; other objects also their prototypes' variables, nearest first.
json_object* Struct_ToJsonObject(BRObjectBase* object);
