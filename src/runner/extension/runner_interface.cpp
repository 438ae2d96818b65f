// The 100 slots of the runner interface, in table order. Each slot is the runner's service itself
// where its signature is the slot's, else a small adapter here.
#include "runner/extension/runner_interface.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/base64.h"
#include "base/console.h"
#include "base/memory_manager.h"
#include "base/timing.h"
#include "io/allow_list.h"
#include "io/async_requests.h"
#include "io/buffer.h"
#include "io/buffer_mutex.h"
#include "io/buffer_table.h"
#include "io/ds_list.h"
#include "io/ds_map.h"
#include "io/file_read.h"
#include "io/http_request.h"
#include "platform/dialogs.h"
#include "runner/datafile/game_header.h"
#include "runner/extension/extension.h"
#include "runner/extension/extension_package.h"
#include "runner/extension/sprite_load.h"
#include "runner/host_paths.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/call_operations.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/scripts/script.h"
#include "runtime/variable_map.h"
#include "runtime/variable_names.h"

static_assert(sizeof(BRValue) == sizeof(RValue), "BRValue is the runner's value");
static_assert(offsetof(BRValue, flags) == offsetof(RValue, flags) &&
              offsetof(BRValue, kind) == offsetof(RValue, kind));
static_assert(sizeof(BRRunnerInterface) == BR_RUNNER_INTERFACE_SIZE, "100 slots of 8 bytes");
static_assert(offsetof(BRRunnerInterface, ExtensionCell) == 54 * 8 &&
              offsetof(BRRunnerInterface, ExtensionVersion) == 99 * 8);

namespace {

RValue* V(BRValue* v) {
    return reinterpret_cast<RValue*>(v);
}
const RValue* V(const BRValue* v) {
    return reinterpret_cast<const RValue*>(v);
}
BRValue* B(RValue* v) {
    return reinterpret_cast<BRValue*>(v);
}

uint64_t g_ExtensionCell = 0; // slot 54: the libraries' own; the runner never reads it

// A runner mutex whose label is its own copy (the library's text may not live).
struct ExtensionMutex : Mutex {
    explicit ExtensionMutex(char* label) : Mutex(label), label_(label) {}
    ~ExtensionMutex() { MemMgr_Free(label_); }
    char* label_;
};

// --- 0-7 ---
void ErrorConsoleOutput(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = nullptr;
    const int length = vasprintf(&text, format, args);
    va_end(args);
    if (length < 0) return;
    // The console takes 4095 bytes at a time.
    for (int at = 0; at < length; at += 4000) g_pErrorConsole->Output("%.4000s", text + at);
    free(text);
}
void* Alloc(size_t size) {
    return MemMgr_Alloc(size);
}
void* Realloc(void* block, size_t size) {
    return MemMgr_Realloc(block, size);
}
void Free(void* block) {
    MemMgr_Free(block);
}

// --- 8-29 ---
#define ARG_READER(name, type, reader)                                                                       \
    type name(const BRValue* args, int i) {                                                                  \
        return reader(V(args), i);                                                                           \
    }
ARG_READER(ArgBool, bool, Arg_GetBool)
ARG_READER(ArgFloat, float, Arg_GetFloat)
ARG_READER(ArgReal, double, Arg_GetReal)
ARG_READER(ArgInt32, int32_t, Arg_GetInt32)
ARG_READER(ArgUInt32, uint32_t, Arg_GetUInt32)
ARG_READER(ArgInt64, int64_t, Arg_GetInt64)
ARG_READER(ArgPointer, void*, Arg_GetPtr)
ARG_READER(ArgPointerOrNumber, intptr_t, Arg_GetPtrOrNumber)
ARG_READER(ArgString, const char*, Arg_GetString)
#undef ARG_READER

bool ValueToBool(const BRValue* v) {
    return RValue_ToBool(V(v));
}
double ValueToReal(const BRValue* v) {
    return (v->kind & KIND_MASK) == VALUE_REAL ? v->payload.real : RValue_ToReal(V(v));
}
intptr_t ValueToPointer(const BRValue* v) {
    return RValue_ToPtr(V(v));
}
int64_t ValueToInt64(const BRValue* v) {
    return RValue_ToInt64(V(v));
}
int32_t ValueToInt32(const BRValue* v) {
    return RValue_ToInt32(V(v));
}
int32_t ValueHash(const BRValue* v) {
    return static_cast<int32_t>(RValue_ToHash32(V(v)));
}
void ArraySetElement(BRValue* array, int32_t index, const BRValue* element) {
    Array_SetElement(V(array), V(element), nullptr, index);
}
BRValue* ArrayGetElement(BRValue* array, int32_t index) {
    return B(Array_ElementIfPresent(V(array), index));
}
void ValueCopy(BRValue* target, const BRValue* source) {
    RValue_CopyOver(V(target), V(source));
}
int32_t ValueKind(const BRValue* v) {
    return static_cast<int32_t>(v->kind & KIND_MASK);
}
void ValueFree(BRValue* v) {
    RValue_AssignUndefined(V(v));
}
void ValueSetString(BRValue* v, const char* text) {
    RValue_SetString(V(v), text);
}
void ValueSetRealArray(BRValue* v, int32_t count, const double* numbers) {
    RValue* value = V(v);
    RValue_Release(value);
    value->pArray = Array_Create();
    value->flags = 0;
    value->kind = VALUE_ARRAY;
    if (count <= 0) return;
    Array_SetLength(value->pArray, count);
    for (int32_t i = 0; i < count; ++i) value->pArray->items[i].val = numbers ? numbers[i] : 0.0;
}

// --- 30-32 ---
bool ScriptPerform(int32_t id, BRInstance* self, BRInstance* other, int32_t argc, BRValue* result,
                   BRValue* args) {
    return Script_Perform(id, reinterpret_cast<BRObjectBase*>(self), reinterpret_cast<BRObjectBase*>(other),
                          argc, *V(result), V(args));
}
int32_t FunctionFind(const char* name) {
    int32_t id;
    return Code_Function_Find(name, &id) ? id : -1;
}

// --- 33-38 ---
void HttpGetSlot(const char* url, BRHttpCompletion completion, BRHttpCleanup cleanup, void* userData) {
    HttpGet(url, reinterpret_cast<HttpProcessRoutine>(completion),
            reinterpret_cast<HttpCleanupRoutine>(cleanup), userData, Http_ConnectTimeout());
}
void HttpPostSlot(const char* url, const char* body, BRHttpCompletion completion, BRHttpCleanup cleanup,
                  void* userData) {
    HttpPost(url, body, reinterpret_cast<HttpProcessRoutine>(completion),
             reinterpret_cast<HttpCleanupRoutine>(cleanup), userData, Http_ConnectTimeout());
}
void HttpRequestSlot(const char* url, const char* method, const char* headers, const void* body,
                     BRHttpCompletion completion, BRHttpCleanup cleanup, void* userData, int32_t bodyLength) {
    HttpRequest(url, method, headers, body, reinterpret_cast<HttpProcessRoutine>(completion),
                reinterpret_cast<HttpCleanupRoutine>(cleanup), userData, Http_ConnectTimeout(), bodyLength,
                false);
}
int32_t SpriteLoadCompletion(BRHttpRequest* request, void* record, int32_t* mapIndex) {
    return SpriteLoad_Complete(reinterpret_cast<HTTP_REQ_CONTEXT*>(request), record, mapIndex);
}
void SpriteLoadCleanup(BRHttpRequest* request) {
    SpriteLoad_Cleanup(reinterpret_cast<HTTP_REQ_CONTEXT*>(request));
}
void* SpriteLoadRecordSlot(int32_t* index, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
    return SpriteLoad_Create(index, p1, p2, p3, p4);
}

// --- 39-44 ---
void TimingSleep(int64_t micros, bool spin) {
    Timing_Sleep(micros, spin);
}
BRMutex* MutexCreate(const char* label) {
    return reinterpret_cast<BRMutex*>(new ExtensionMutex(String_Duplicate(label ? label : "")));
}
void MutexDelete(BRMutex* mutex) {
    delete reinterpret_cast<ExtensionMutex*>(mutex);
}
void MutexLock(BRMutex* mutex) {
    reinterpret_cast<ExtensionMutex*>(mutex)->Lock();
}
void MutexUnlock(BRMutex* mutex) {
    reinterpret_cast<ExtensionMutex*>(mutex)->Unlock();
}

// --- 45-53 ---
bool DsMapAddInt64(int32_t map, const char* key, int64_t value) {
    std::lock_guard<Mutex> lock(DsMutex());
    return DsMap_AddInt64Value(map, key, value);
}
bool BufferGetContent(int32_t index, void** block, int32_t* size) {
    std::lock_guard<Mutex> lock(BufferMutex());
    *block = nullptr;
    *size = 0;
    IBuffer* buffer = GetIBuffer(index);
    if (!buffer) return false;
    if (buffer->usedSize == 0) return true;
    *block = MemMgr_AllocNoClear(buffer->usedSize);
    memcpy(*block, buffer->data, buffer->usedSize);
    *size = static_cast<int32_t>(buffer->usedSize);
    return true;
}
int32_t BufferSetContent(int32_t index, int32_t offset, const void* bytes, int32_t size, bool mayGrow,
                         bool wrap) {
    std::lock_guard<Mutex> lock(BufferMutex());
    IBuffer* buffer = GetIBuffer(index);
    if (!buffer) return -1;
    return Buffer_CopyMemory(buffer, bytes, size, 0, size, offset, mayGrow, wrap, false);
}

// --- 56-66 ---
void DsMapAddList(int32_t map, const char* key, int32_t list) {
    DsMap_AddList(map, key, list);
}
void DsListAddMap(int32_t list, int32_t map) {
    std::lock_guard<Mutex> lock(DsMutex());
    RValue value;
    RValue_InitReal(&value, map);
    if (DsList_Add(list, &value)) DsList_Mark(list, DsList_Size(list) - 1, DS_MARK_MAP);
}
void DsMapClear(int32_t map) {
    DsMap_Clear(map);
}
void DsListClear(int32_t list) {
    DsList_Clear(list);
}
bool BundleFileName(char* out, int32_t size, const char* name) {
    return ResolveReadPath(out, size, name) >= 0;
}
bool SaveFileName(char* out, int32_t size, const char* name) {
    return ResolveSavePath(out, size, name) >= 0;
}
bool Base64Encode(const void* bytes, size_t length, char* out, size_t outSize) {
    if (length > 0x5FFFFFFF) return false;
    const size_t needed = 4 * ((length + 2) / 3 + 1);
    if (outSize < needed) return false;
    return Base64_Encode(static_cast<const uint8_t*>(bytes), static_cast<int32_t>(length), out,
                         static_cast<int32_t>(outSize > 0x7FFFFFFF ? 0x7FFFFFFF : outSize));
}
void DsListAddInt64(int32_t list, int64_t value) {
    RValue v;
    RValue_InitInt64(&v, value);
    DsList_Add(list, &v);
}

// --- 67-70 ---
bool AddDirectory(AllowList& list, const char* path) {
    if (!path || AllowList_MatchPrefix(list, path)) return false;
    AllowList_Add(list, path, true);
    return true;
}
bool AddFile(AllowList& list, const char* path) {
    if (!path || PathMatchesAllowList(list, path)) return false;
    AllowList_Add(list, path, false);
    return true;
}
bool AddDirectoryToBundleAllowlist(const char* path) {
    return AddDirectory(ReadAllowList, path);
}
bool AddFileToBundleAllowlist(const char* path) {
    return AddFile(ReadAllowList, path);
}
bool AddDirectoryToSaveAllowlist(const char* path) {
    return AddDirectory(WriteAllowList, path);
}
bool AddFileToSaveAllowlist(const char* path) {
    return AddFile(WriteAllowList, path);
}

// --- 71-80 ---
const char* KindName(const BRValue* v) {
    return RValue_KindName(V(v));
}
bool DsMapAddBool(int32_t map, const char* key, bool value) {
    std::lock_guard<Mutex> lock(DsMutex());
    return key && DsMap_AddBool(map, key, value);
}
void DsMapAddValue(int32_t map, const char* key, const BRValue* value) {
    std::lock_guard<Mutex> lock(DsMutex());
    if (key) DsMap_AddValue(map, key, V(value));
}
void DsMapDestroy(int32_t map) {
    std::lock_guard<Mutex> lock(DsMutex());
    DestroyDsMap(map);
}
void StructCreate(BRValue* v) {
    BRObjectBase* object = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    RValue_AssignObject(V(v), object);
    SetupStructObject(V(v));
}
// The object a struct value holds, or null.
BRObjectBase* Object(BRValue* v) {
    return v && (v->kind & KIND_MASK) == VALUE_OBJECT ? V(v)->pObj : nullptr;
}
void StructAddBool(BRValue* s, const char* name, bool value) {
    if (BRObjectBase* o = Object(s)) o->AddBoolByName(name, value, 0);
}
void StructAddReal(BRValue* s, const char* name, double value) {
    if (BRObjectBase* o = Object(s)) o->AddRealByName(name, value, 0);
}
void StructAddInt(BRValue* s, const char* name, int32_t value) {
    if (BRObjectBase* o = Object(s)) o->AddIntByName(name, value, 0);
}
void StructAddValue(BRValue* s, const char* name, const BRValue* value) {
    if (BRObjectBase* o = Object(s)) o->AddValueByName(name, V(value), 0);
}
void StructAddString(BRValue* s, const char* name, const char* text) {
    if (BRObjectBase* o = Object(s)) o->AddStringByName(name, text, 0);
}

// --- 81-88 ---
bool ReadAllowlistMatchesPrefix(const char* path) {
    return AllowList_MatchPrefix(ReadAllowList, path);
}
bool WriteAllowlistMatches(const char* path) {
    return PathMatchesAllowList(WriteAllowList, path);
}
void ReadAllowlistAdd(const char* path, bool folder) {
    if (path) AllowList_Add(ReadAllowList, path, folder);
}
bool DirectoryExists(const char* path) {
    struct stat info;
    return path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
BRBuffer* BufferGet(int32_t index) {
    return reinterpret_cast<BRBuffer*>(GetIBuffer(index));
}
int32_t BufferTell(BRBuffer* buffer) {
    return buffer ? static_cast<int32_t>(reinterpret_cast<IBuffer*>(buffer)->position) : -1;
}
void* BufferData(BRBuffer* buffer) {
    return buffer ? reinterpret_cast<IBuffer*>(buffer)->data : nullptr;
}

// --- 89-93 ---
void StructAddInt64(BRValue* s, const char* name, int64_t value) {
    if (BRObjectBase* o = Object(s)) o->AddInt64ByName(name, value, 0);
}
BRValue* StructGetMember(BRValue* s, const char* name) {
    BRObjectBase* o = Object(s);
    return o && name ? B(BRObjectBase_FindVarByName(o, name)) : nullptr;
}
int32_t StructGetKeys(BRValue* s, const char** names, int32_t* count) {
    BRObjectBase* o = Object(s);
    const int32_t capacity = count ? *count : 0;
    int32_t copied = 0;
    int32_t members = 0;
    if (o && o->m_variables) {
        const VariableMap* map = o->m_variables;
        for (int32_t i = 0; i < map->m_capacity; ++i) {
            const VariableMapEntry& entry = map->m_entries[i];
            if (entry.hash == 0) continue;
            if (copied < capacity && names) names[copied++] = Variable_NameOfId(entry.id);
            ++members;
        }
    }
    if (count) *count = copied;
    return members;
}
BRValue* ArgStruct(BRValue* args, int i) {
    RValue* v = V(args) + i;
    if ((v->kind & KIND_MASK) == VALUE_OBJECT) return B(v);
    ReportRuntimeError("%s argument %d incorrect type (%s) expecting a struct (object)",
                       BuiltinFunction_GetName(), i + 1, RValue_KindName(v));
    return nullptr;
}

// --- 94-99 ---
const CExtensionOption* Option(const char* package, const char* name) {
    const int32_t index = Extension_Find(package);
    const CExtensionPackage* p = index >= 0 ? g_Extensions.packages[index] : nullptr;
    return p ? p->FindOption(name) : nullptr;
}
void ExtensionOptionValue(BRValue* out, const char* package, const char* option) {
    Extension_GetOptionValue(Extension_Find(package), option, V(out));
}
const char* ExtensionOptionText(const char* package, const char* name) {
    // The decoded text stays with the option, so the library may keep the pointer.
    auto* option = const_cast<CExtensionOption*>(Option(package, name));
    if (!option) return nullptr;
    if (!option->m_decodedText) {
        ScopedRValue value;
        Extension_DecodeOption(option, &value);
        if ((value.kind & KIND_MASK) == VALUE_STRING)
            option->m_decodedText = String_Duplicate(RValue_GetCString(&value));
        else
            option->m_decodedText = String_Duplicate(Arg_GetString(&value, 0));
    }
    return option->m_decodedText;
}
double ExtensionOptionReal(const char* package, const char* name) {
    const CExtensionOption* option = Option(package, name);
    if (!option) return 0;
    ScopedRValue value;
    Extension_DecodeOption(option, &value);
    switch (value.kind & KIND_MASK) {
    case VALUE_REAL:
        return value.val;
    case VALUE_BOOL:
        return value.val;
    case VALUE_STRING:
        return strtod(RValue_GetCString(&value) ? RValue_GetCString(&value) : "", nullptr);
    default:
        return 0;
    }
}
bool HeaderFlag10000() {
    return (g_GameHeader.optionFlags & GEN8_EXTENSION_FLAG) != 0;
}
int32_t ArrayLength(const BRValue* v) {
    if ((v->kind & KIND_MASK) != VALUE_ARRAY) return -1;
    const RValueArray* array = V(v)->pArray;
    return array ? array->length : 0;
}
const char* ExtensionVersion(const char* package) {
    const int32_t index = Extension_Find(package);
    const CExtensionPackage* p = index >= 0 ? g_Extensions.packages[index] : nullptr;
    return p ? p->m_version : nullptr;
}

} // namespace

void RunnerInterface_Fill(BRRunnerInterface* t) {
    *t = BRRunnerInterface{};
    t->DebugConsoleOutput = &Extension_DebugOutput;
    t->ErrorConsoleOutput = &ErrorConsoleOutput;
    t->ShowMessage = &platform::Dialog_ShowMessage;
    t->ReportRuntimeError = &ReportRuntimeError;
    t->Alloc = &Alloc;
    t->Realloc = &Realloc;
    t->Free = &Free;
    t->StringDuplicate = &String_Duplicate;
    t->ArgBool = &ArgBool;
    t->ArgFloat = &ArgFloat;
    t->ArgReal = &ArgReal;
    t->ArgInt32 = &ArgInt32;
    t->ArgUInt32 = &ArgUInt32;
    t->ArgInt64 = &ArgInt64;
    t->ArgPointer = &ArgPointer;
    t->ArgPointerOrNumber = &ArgPointerOrNumber;
    t->ArgString = &ArgString;
    t->ValueToBool = &ValueToBool;
    t->ValueToReal = &ValueToReal;
    t->ValueToPointer = &ValueToPointer;
    t->ValueToInt64 = &ValueToInt64;
    t->ValueToInt32 = &ValueToInt32;
    t->ValueHash = &ValueHash;
    t->ArraySetElement = &ArraySetElement;
    t->ArrayGetElement = &ArrayGetElement;
    t->ValueCopy = &ValueCopy;
    t->ValueKind = &ValueKind;
    t->ValueFree = &ValueFree;
    t->ValueSetString = &ValueSetString;
    t->ValueSetRealArray = &ValueSetRealArray;
    t->ScriptFind = &Script_Find;
    t->ScriptPerform = &ScriptPerform;
    t->FunctionFind = &FunctionFind;
    t->HttpGet = &HttpGetSlot;
    t->HttpPost = &HttpPostSlot;
    t->HttpRequest = &HttpRequestSlot;
    t->SpriteLoadCompletion = &SpriteLoadCompletion;
    t->SpriteLoadCleanup = &SpriteLoadCleanup;
    t->SpriteLoadRecord = &SpriteLoadRecordSlot;
    t->TimingTime = &Timing_Time;
    t->TimingSleep = &TimingSleep;
    t->MutexCreate = &MutexCreate;
    t->MutexDelete = &MutexDelete;
    t->MutexLock = &MutexLock;
    t->MutexUnlock = &MutexUnlock;
    t->PostAsyncEvent = &PostAsyncEvent;
    t->PostAsyncEventWithBuffer = &PostAsyncEventWithBuffer;
    t->CreateDsMap = &CreateDsMap;
    t->DsMapAddReal = &DsMap_AddRealValue;
    t->DsMapAddString = &DsMap_AddStringValue;
    t->DsMapAddInt64 = &DsMapAddInt64;
    t->BufferGetContent = &BufferGetContent;
    t->BufferSetContent = &BufferSetContent;
    t->BufferCreate = &BufferManager_CreateBuffer;
    t->ExtensionCell = &g_ExtensionCell;
    t->HttpRequestIdCounter = AsyncRequests_IdCounter();
    t->DsListCreate = &DsList_Create;
    t->DsMapAddList = &DsMapAddList;
    t->DsListAddMap = &DsListAddMap;
    t->DsMapClear = &DsMapClear;
    t->DsListClear = &DsListClear;
    t->BundleFileExists = &BundleFileExists;
    t->BundleFileName = &BundleFileName;
    t->SaveFileExists = &SaveFileExists;
    t->SaveFileName = &SaveFileName;
    t->Base64Encode = &Base64Encode;
    t->DsListAddInt64 = &DsListAddInt64;
    t->AddDirectoryToBundleAllowlist = &AddDirectoryToBundleAllowlist;
    t->AddFileToBundleAllowlist = &AddFileToBundleAllowlist;
    t->AddDirectoryToSaveAllowlist = &AddDirectoryToSaveAllowlist;
    t->AddFileToSaveAllowlist = &AddFileToSaveAllowlist;
    t->KindName = &KindName;
    t->DsMapAddBool = &DsMapAddBool;
    t->DsMapAddValue = &DsMapAddValue;
    t->DsMapDestroy = &DsMapDestroy;
    t->StructCreate = &StructCreate;
    t->StructAddBool = &StructAddBool;
    t->StructAddReal = &StructAddReal;
    t->StructAddInt = &StructAddInt;
    t->StructAddValue = &StructAddValue;
    t->StructAddString = &StructAddString;
    t->ReadAllowlistMatchesPrefix = &ReadAllowlistMatchesPrefix;
    t->WriteAllowlistMatches = &WriteAllowlistMatches;
    t->ReadAllowlistAdd = &ReadAllowlistAdd;
    t->DirectoryExists = &DirectoryExists;
    t->BufferGet = &BufferGet;
    t->BufferTell = &BufferTell;
    t->BufferData = &BufferData;
    t->SavePrefix = &GetSavePrePend;
    t->StructAddInt32 = &StructAddInt; // the same operation as slot 78
    t->StructAddInt64 = &StructAddInt64;
    t->StructGetMember = &StructGetMember;
    t->StructGetKeys = &StructGetKeys;
    t->ArgStruct = &ArgStruct;
    t->ExtensionOptionValue = &ExtensionOptionValue;
    t->ExtensionOptionText = &ExtensionOptionText;
    t->ExtensionOptionReal = &ExtensionOptionReal;
    t->HeaderFlag10000 = &HeaderFlag10000;
    t->ArrayLength = &ArrayLength;
    t->ExtensionVersion = &ExtensionVersion;
}
