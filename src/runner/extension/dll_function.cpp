#include "runner/extension/dll_function.h"

#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/memory_manager.h"
#include "io/async_requests.h"
#include "io/ds_map.h"
#include "runner/extension/dll_call_shapes.h"
#include "runner/extension/dll_load.h"
#include "runner/options.h"
#include "runtime/arguments.h"
#include "runtime/call_operations.h"

namespace {

// The function table: an owning pointer array (length, pointer) and its used count; it grows by
// 5 entries when full and never shrinks.
struct DllFunctionTable {
    int32_t length = 0;
    DLL_RFunction** items = nullptr;
    int32_t used = 0;
};
DllFunctionTable g_Functions;

void Grow() {
    const int32_t length = g_Functions.length + 5;
    g_Functions.items = static_cast<DLL_RFunction**>(
        MemMgr_Realloc(g_Functions.items, static_cast<uint64_t>(length) * sizeof(DLL_RFunction*)));
    g_Functions.length = length;
}

int32_t FindRecord(const char* path, const char* exportName) {
    for (int32_t i = 0; i < g_Functions.used; ++i) {
        const DLL_RFunction* f = g_Functions.items[i];
        if (f && strcmp(f->libraryPath, path) == 0 && strcmp(f->exportName, exportName) == 0) return i;
    }
    return -1;
}

bool IsString(const bool* flags, int32_t i) {
    return flags && i < DLL_MAX_ARGUMENTS && flags[i];
}

using RegisterCallbacksFunction = void (*)(void* postAsyncEvent, void* createDsMap, void* addReal,
                                           void* addString);

void RegisterCallbacks(void* procedure) {
    reinterpret_cast<RegisterCallbacksFunction>(procedure)(
        reinterpret_cast<void*>(&PostAsyncEvent), reinterpret_cast<void*>(&CreateDsMap),
        reinterpret_cast<void*>(&DsMap_AddRealValue), reinterpret_cast<void*>(&DsMap_AddStringValue));
}

// The argument slots of a plain or decorated call: a number value (also int32, int64, bool, ref)
// passes as a double, others as 0.0; a pointer or string value passes its address or text, others
// null. Only the first argc slots are written: the shapes read no others.
void FillSlots(int32_t argc, const RValue* args, double* numbers, const char** texts) {
    for (int32_t i = 0; i < argc && i < DLL_MAX_ARGUMENTS; ++i) {
        const RValue* v = &args[i];
        numbers[i] = 0.0;
        texts[i] = nullptr;
        switch (v->kind & KIND_MASK) {
        case VALUE_REAL:
            numbers[i] = v->val;
            break;
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
            numbers[i] = Arg_GetReal(args, i);
            break;
        case VALUE_PTR:
            texts[i] = static_cast<const char*>(v->ptr);
            break;
        case VALUE_STRING:
            texts[i] = RValue_GetCString(v);
            break;
        default:
            break;
        }
    }
}

using RValueFunction = void (*)(RValue* result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                                RValue* args);

} // namespace

void* DLL_FindProc(platform::LibraryHandle module, const char* name, int32_t argumentCount,
                   const bool* stringFlags, int32_t* form) {
    if (void* procedure = platform::Library_Symbol(module, name)) {
        *form = DLL_FORM_PLAIN;
        return procedure;
    }
    char decorated[1024];
    int32_t bytes = 0;
    for (int32_t i = 0; i < argumentCount; ++i) bytes += IsString(stringFlags, i) ? 4 : 8;
    snprintf(decorated, sizeof decorated, "_%s@%d", name, bytes);
    if (void* procedure = platform::Library_Symbol(module, decorated)) {
        *form = DLL_FORM_DECORATED;
        return procedure;
    }
    // The C++ name of `void name(RValue&, CInstance*, CInstance*, int, RValue*)`.
    snprintf(decorated, sizeof decorated, "_Z%zu%sR6RValueP9CInstanceS2_iPS_", strlen(name), name);
    if (void* procedure = platform::Library_Symbol(module, decorated)) {
        *form = DLL_FORM_RVALUE;
        return procedure;
    }
    return nullptr;
}

int32_t DLL_Define(platform::LibraryHandle module, const char* libraryPath, const char* exportName,
                   int32_t conventionHint, int32_t argumentCount, const bool* stringFlags,
                   bool returnsString) {
    if (!module || !libraryPath || !exportName) return -1;
    int32_t index = FindRecord(libraryPath, exportName);
    DLL_RFunction* record = index >= 0 ? g_Functions.items[index] : nullptr;
    if (record && !record->module) {
        // Defined again after its library was freed: the record takes the library's new load.
        int32_t form = record->callForm;
        void* procedure = DLL_FindProc(module, exportName, argumentCount, stringFlags, &form);
        if (!procedure) return -1;
        record->module = module;
        record->procedure = procedure;
        record->callForm = form;
    }
    if (!record) {
        if (g_Functions.used >= g_Functions.length) Grow();
        int32_t form = conventionHint;
        void* procedure = DLL_FindProc(module, exportName, argumentCount, stringFlags, &form);
        if (form != DLL_FORM_RVALUE) {
            if (argumentCount > DLL_MAX_ARGUMENTS) {
                g_pDebugConsole->Output(
                    "ERROR :: Extension function %s has too many parameters (limit 16) - has %d\n",
                    exportName, argumentCount);
                return -1;
            }
            bool anyString = false;
            for (int32_t i = 0; i < argumentCount; ++i) anyString |= IsString(stringFlags, i);
            if (argumentCount > 4 && anyString) {
                g_pDebugConsole->Output("ERROR :: Extension function %s has more than 4 parameters and they "
                                        "are not all numbers\n",
                                        exportName);
                return -1;
            }
        }
        if (!procedure) {
            if (!stringFlags) return -1;
            char types[512] = "";
            size_t at = 0;
            for (int32_t i = 0; i < argumentCount && at < sizeof types; ++i) {
                const int written = snprintf(types + at, sizeof types - at, i == 0 ? "%d" : ", %d",
                                             IsString(stringFlags, i) ? 1 : 0);
                if (written < 0) break;
                at += static_cast<size_t>(written);
            }
            g_pErrorConsole->Output("Could not find function \"%s\" in \"%s\" with argument types [%s].\n",
                                    exportName, libraryPath, types);
            return -1;
        }
        record = new DLL_RFunction();
        record->module = module;
        record->libraryPath = String_Duplicate(libraryPath);
        record->exportName = String_Duplicate(exportName);
        record->callForm = form;
        record->procedure = procedure;
        index = g_Functions.used++;
        g_Functions.items[index] = record;
    }
    record->argumentCount = argumentCount;
    for (int32_t i = 0; i < DLL_MAX_ARGUMENTS; ++i)
        record->argumentTypes[i] = IsString(stringFlags, i) ? 1 : 0;
    record->returnsString = returnsString ? 1 : 0;
    if (strstr(exportName, "RegisterCallbacks")) RegisterCallbacks(record->procedure);
    return index;
}

int32_t DLL_DefineByName(const char* libraryName, const char* exportName, int32_t conventionHint,
                         int32_t argumentCount, const bool* stringFlags, bool returnsString) {
    char path[1024];
    platform::LibraryHandle module = DLL_LoadLibrary(libraryName, path, sizeof path);
    return DLL_Define(module, path, exportName, conventionHint, argumentCount, stringFlags, returnsString);
}

DLL_RFunction* DLL_Get(int32_t index) {
    return index >= 0 && index < g_Functions.used ? g_Functions.items[index] : nullptr;
}

int32_t DLL_Count() {
    return g_Functions.used;
}

void DLL_Call(BRObjectBase* self, BRObjectBase* other, int32_t index, int32_t argc, RValue* args,
              RValue* result) {
    RValue_AssignReal(result, 0);
    const DLL_RFunction* f = DLL_Get(index);
    if (!f || !f->module) return;
    if (f->callForm == DLL_FORM_RVALUE) {
        reinterpret_cast<RValueFunction>(f->procedure)(result, self, other, argc, args);
        return;
    }
    if (argc != f->argumentCount) return;
    double numbers[DLL_MAX_ARGUMENTS];
    const char* texts[DLL_MAX_ARGUMENTS];
    FillSlots(argc, args, numbers, texts);
    if (g_NoExtensionBinding) return;
    // Bit i: argument i is a text (shapes of up to 4 arguments).
    uint32_t textMask = 0;
    if (f->argumentCount <= 4)
        for (int32_t i = f->argumentCount - 1; i >= 0; --i)
            textMask = textMask << 1 | (f->argumentTypes[i] == 1);
    if (f->returnsString) {
        // A record defined again may carry a count no shape has.
        auto shape = dll_shapes::Select<const char*>(f->argumentCount, textMask);
        if (shape) RValue_SetString(result, shape(f->procedure, numbers, texts));
    } else {
        auto shape = dll_shapes::Select<double>(f->argumentCount, textMask);
        if (shape) RValue_AssignReal(result, shape(f->procedure, numbers, texts));
    }
}

void DLL_Free(const char* libraryName) {
    char path[1024];
    DLL_ResolvePath(libraryName, path, sizeof path);
    bool closed = false;
    for (int32_t i = 0; i < g_Functions.used; ++i) {
        DLL_RFunction* f = g_Functions.items[i];
        if (!f || !f->module || strcmp(f->libraryPath, path) != 0) continue;
        if (!closed) platform::Library_Close(f->module);
        closed = true;
        f->module = nullptr;
    }
}
