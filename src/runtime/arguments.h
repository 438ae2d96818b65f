// Built-in argument access: the readers every built-in uses to take its arguments in native types,
// and the built-in that is running, whose name the argument errors give.
//
// Each reader takes the argument array and a 0-based index. A bad kind is reported through
// ReportRuntimeError (which throws on the main thread) with the running built-in's name, the
// argument counted from 1 and the argument's kind name; when the reporter returns, the reader
// gives 0, the empty text or null. The three texts that contain "::" print the 0-based index.
//
// A digit string (a string whose text begins with a decimal digit) is first converted to a number
// value and then read as that number. No reader allocates except Arg_GetString (the text form of a
// non-string) and Arg_GetMethod (a temporary method value): both use the nursery, so the results
// stay valid until the end of the frame and built-ins never free them.
#pragma once

#include <cstdint>

#include "runtime/function_types.h"
#include "runtime/value.h"

class BRObjectBase;
struct RValueArray;

// A row of the built-in table, 24 bytes. The name must stay first: error reports read it.
struct BuiltinFunctionRecord {
    const char* name; // the registered text, not copied; lives for the program
    BuiltinFunction function;
    int32_t argumentCount; // -1: any number
};

// The row of the built-in now running; null outside built-ins.
extern const BuiltinFunctionRecord* CurrentBuiltin;

// The running built-in's name, "Unknown Function" when there is none.
const char* BuiltinFunction_GetName();

// Makes a row the current built-in for its lifetime and restores the previous one after it, also
// when the built-in raises a script error.
class CurrentBuiltinScope {
public:
    explicit CurrentBuiltinScope(const BuiltinFunctionRecord* record) : saved_(CurrentBuiltin) {
        CurrentBuiltin = record;
    }
    ~CurrentBuiltinScope() { CurrentBuiltin = saved_; }
    CurrentBuiltinScope(const CurrentBuiltinScope&) = delete;
    CurrentBuiltinScope& operator=(const CurrentBuiltinScope&) = delete;

private:
    const BuiltinFunctionRecord* saved_;
};

// --- readers ---------------------------------------------------------------------------------------
// An instance argument reads as its id where a reader names it; other structs are refused.

// number > 0.5; bool != 0 (NaN counts); ptr and struct non-null; int32, ref, int64 > 0; undefined false.
bool Arg_GetBool(const RValue* args, int i);
// number and bool; digit strings and "-<digit>..." texts; instance id; int32, ref, int64.
float Arg_GetFloat(const RValue* args, int i);
// number and bool; digit strings; int32, ref, int64. Instances are refused.
double Arg_GetReal(const RValue* args, int i);
// Numbers are truncated to 64 bits and keep the low 32 (3e9 gives -1294967296).
int32_t Arg_GetInt32(const RValue* args, int i);
// A negative number is truncated straight to 32 bits (-1.5 gives 0xFFFFFFFF); else as Arg_GetInt32.
uint32_t Arg_GetUInt32(const RValue* args, int i);
int64_t Arg_GetInt64(const RValue* args, int i);
// Only a ptr value.
void* Arg_GetPtr(const RValue* args, int i);
// number (truncated), ptr, int64, int32, ref; -1 (all bits set) after an error.
intptr_t Arg_GetPtrOrNumber(const RValue* args, int i);
// A string's text (the empty text for a null record or text); the text form of number, array, ptr,
// undefined, struct or method, int32, int64, bool and ref, in nursery memory.
const char* Arg_GetString(const RValue* args, int i);
// The array record; with refuseImmutable an immutable array is refused.
RValueArray* Arg_GetArray(const RValue* args, int i, bool refuseImmutable = false);
// The object of a kind-6 value that is not an instance.
BRObjectBase* Arg_GetStruct(const RValue* args, int i);
// A callable value: a method value as it is; a function number (number, int32, int64, bool, or a
// script ref) as a temporary unbound method value in nursery memory.
const RValue* Arg_GetMethod(const RValue* args, int i, BRObjectBase* self, BRObjectBase* other);

// --- reference arguments -----------------------------------------------------------------------------

// A ref of the expected type gives its payload (the index in the low 32 bits); undefined, structs
// and refs of another type give -1 (reported unless quiet); any other kind reads as Arg_GetInt32,
// so plain numbers serve as indices.
int64_t RefArg_Check(const RValue* args, int i, int32_t expectedRefType, bool quiet = false);

// The index of a reference argument (the type check is quiet with quietCheck). Unless quiet, an
// index below 0, at or above limit, or whose table entry is null (when a table is given) is
// reported. The table is read only for indices inside the limit.
int32_t Arg_GetRefIndex(const RValue* args, int i, int32_t expectedRefType, int32_t limit,
                        const void* const* table, bool quiet = false, bool quietCheck = false);
template <typename T>
int32_t Arg_GetRefIndex(const RValue* args, int i, int32_t expectedRefType, int32_t limit, T* const* table,
                        bool quiet = false, bool quietCheck = false) {
    return Arg_GetRefIndex(args, i, expectedRefType, limit, reinterpret_cast<const void* const*>(table),
                           quiet, quietCheck);
}

// As Arg_GetRefIndex with a validator in place of the limit and table.
using RefValidator = bool (*)(int32_t index);
int32_t Arg_GetRefChecked(const RValue* args, int i, int32_t expectedRefType, RefValidator validator,
                          bool quiet = false, bool quietCheck = false);

// --- context check -------------------------------------------------------------------------------------

// self as an instance; when it is not one, reports "%s() must be called in an instance context"
// with the running built-in's name and gives null.
BRObjectBase* RequireInstanceContext(BRObjectBase* self);
