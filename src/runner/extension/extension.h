// The runner's extension tables: the packages of the EXTN chunk and the three tables indexed by
// function id, and what the registry, compiled scripts, the extension built-ins and game start
// and end ask of them.
//
// Function ids come from the data file; the runtime id of function n is 500000 + n. The tables
// cover ids 0 to the highest id of the packages that are not the engine's own (0 when there is
// none), every entry -1 (null) until a library function is bound to it. Built once per data file,
// in the header pass; main thread only.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;
class CExtensionFunction;
class CExtensionOption;
class CExtensionPackage;
struct DataChunk;

// Call routes.
constexpr int32_t EXTENSION_ROUTE_NONE = -1;
constexpr int32_t EXTENSION_ROUTE_DLL = 0;         // bound to a library function
constexpr int32_t EXTENSION_ROUTE_UNSUPPORTED = 5; // declared in a file of kind 5: never called

struct ExtensionTables {
    CExtensionPackage** packages = nullptr; // EXTN order; a slot may be null
    int32_t packageCount = 0;
    int32_t highestId = 0;
    // Ids 0 to highestId, when bound (Extension_BindDLLs).
    int32_t* dllIndex = nullptr;
    int32_t* route = nullptr;
    CExtensionFunction** functions = nullptr;
};
extern ExtensionTables g_Extensions;

// The EXTN chunk: the header pass loads the packages, then binds their libraries.
bool EXTN_Header(const DataChunk& chunk);
// Builds the packages from the EXTN chunk at `offset` (its body) -> false, reported with
// DataFile_Error, when the chunk is damaged (a record outside the file, a function id below 0 or
// one for which 500000 + id does not fit in 32 bits). Earlier packages are deleted first.
bool Extension_Load(uint64_t offset, uint32_t size);
// Sizes the id tables and binds every library function (extension_bind.cpp).
void Extension_BindDLLs();
// Deletes the packages and the tables (a new data file, tests).
void Extension_Free();

// The index of the first package of exactly that name, or -1.
int32_t Extension_Find(const char* name);
// The call layer reaches the tables through g_ExtensionHooks (runtime/functions/extension_functions.h:
// Extension_FindFunctionId, the first function over the packages in order whose name or external
// name equals the text; Extension_GetFunctionName, packages and their files in order; the kinds and
// calls of ids 500000 + n). Start-up fills them (Runner_RegisterHooks).
void Extension_RegisterHooks();

// The getters of the extension built-ins; each leaves `out` undefined for a package index
// outside the array (or a null package).
void Extension_GetVersion(int32_t package, RValue* out);
void Extension_GetOptionCount(int32_t package, RValue* out);
void Extension_GetOptionNames(int32_t package, RValue* out);
void Extension_GetOptions(int32_t package, RValue* out);
// Undefined also for a name that no option has.
void Extension_GetOptionValue(int32_t package, const char* option, RValue* out);
// An option's value decoded from its base64 text: type 0 a bool (true only for exactly "True"),
// 1 a number (strtod), 2 a string, any other type undefined.
void Extension_DecodeOption(const CExtensionOption* option, RValue* out);

// Calls extension function `id` -> false for an id outside the tables or with a route other
// than 0 (the result is then untouched).
bool Extension_Call(BRObjectBase* self, BRObjectBase* other, int32_t id, int32_t argc, RValue* args,
                    RValue* result);

// Run every file's initialisation (finalisation) function, packages and files in order: the
// script "txl_Script_" + name when there is one, else the package's library function of that
// name -> false, reported, at the first that can be neither found nor run.
bool Extension_Initialize();
bool Extension_Finalize();
