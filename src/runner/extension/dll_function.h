// Library functions: one DLL_RFunction per bound export, in a table whose index is the DLL
// function index that the extension tables and external_define hand out. Records are never
// removed while the program runs; a freed library leaves its records without a module, and their
// calls answer 0.
#pragma once

#include <cstdint>

#include "platform/dynlib/dynlib.h"
#include "runtime/value.h"

class BRObjectBase;

// How an export was found.
enum DllCallForm : int32_t {
    DLL_FORM_PLAIN = 0,     // the name itself
    DLL_FORM_DECORATED = 1, // "_%s@%d": the name and its argument bytes
    DLL_FORM_RVALUE = 2,    // the built-in signature (result, self, other, argc, values)
};

constexpr int32_t DLL_MAX_ARGUMENTS = 16;

struct DLL_RFunction {
    char* libraryPath = nullptr;              // as resolved (DLL_ResolvePath)
    platform::LibraryHandle module = nullptr; // null once the library was freed
    char* exportName = nullptr;               // as asked for, not decorated
    void* procedure = nullptr;
    int32_t callForm = DLL_FORM_PLAIN;
    int32_t argumentCount = 0;
    int32_t argumentTypes[DLL_MAX_ARGUMENTS] = {}; // 1 string, 0 number
    int32_t returnsString = 0;
};

// Binds an export of a loaded module -> its DLL function index, or -1. The same library path and
// export defined again keep their index and take the new count and types. `stringFlags` says for
// each argument whether it is a string (null: none given; then a missing export is not
// reported). An export whose name holds "RegisterCallbacks" is called at once with the four
// asynchronous and map services.
int32_t DLL_Define(platform::LibraryHandle module, const char* libraryPath, const char* exportName,
                   int32_t conventionHint, int32_t argumentCount, const bool* stringFlags,
                   bool returnsString);
// Loads the library by name, then DLL_Define.
int32_t DLL_DefineByName(const char* libraryName, const char* exportName, int32_t conventionHint,
                         int32_t argumentCount, const bool* stringFlags, bool returnsString);
// The export under the plain name, the decorated name or the built-in signature, with the form
// that found it; null when none.
void* DLL_FindProc(platform::LibraryHandle module, const char* name, int32_t argumentCount,
                   const bool* stringFlags, int32_t* form);
// The record of an index, or null.
DLL_RFunction* DLL_Get(int32_t index);
int32_t DLL_Count();
// Calls the function of an index. The result becomes the number 0 first; an unknown index, a freed
// library, a count other than the declared one (plain and decorated forms) or -ext leave it so.
void DLL_Call(BRObjectBase* self, BRObjectBase* other, int32_t index, int32_t argc, RValue* args,
              RValue* result);
// Unloads the library of that name; every function defined from it answers 0 from then on.
void DLL_Free(const char* libraryName);
