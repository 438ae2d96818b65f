/* BRRunnerInterface: the table of runner services an extension library receives once, through its
 * export `void BRExtensionInitialise(const BRRunnerInterface* table, unsigned long long size)`
 * (size 800). A binary contract with libraries built apart from the runner: 100 slots of 8 bytes,
 * in this order, never reordered. Slots 54 and 55 hold data addresses, every other slot a function.
 * The table lives on the runner's stack during the call: a library that keeps it copies it.
 *
 * All texts are zero-terminated UTF-8. "args" is the argument array of a built-in call and "i" an
 * index into it; a BRValue is the runner's 16-byte value; a "struct" is a value holding a struct.
 * Slots that build or change values and structs (8 to 31, 75 to 80, 89 to 93) belong to the main
 * thread; slots 50, 58, 59, 60, 72, 73 and 74 hold "DsMutex", 45 to 49 their own locks, and 51 and
 * 52 the buffer mutex, which the frame holds while it runs.
 *
 * This header is C, for libraries in either language. */
#ifndef BR_RUNNER_INTERFACE_H
#define BR_RUNNER_INTERFACE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The runner's value: a payload (by kind), a flags word and a kind word (the low 24 bits). */
typedef struct BRValue {
    union {
        double real;
        int32_t i32;
        int64_t i64;
        void* ptr;
    } payload;
    uint32_t flags;
    uint32_t kind;
} BRValue;

enum BRValueKind {
    BR_KIND_REAL = 0,
    BR_KIND_STRING = 1,
    BR_KIND_ARRAY = 2,
    BR_KIND_PTR = 3,
    BR_KIND_UNDEFINED = 5,
    BR_KIND_OBJECT = 6,
    BR_KIND_INT32 = 7,
    BR_KIND_INT64 = 10,
    BR_KIND_BOOL = 13,
    BR_KIND_REF = 15
};

typedef struct BRInstance BRInstance; /* self and other of a call */
typedef struct BRHttpRequest BRHttpRequest;
typedef struct BRBuffer BRBuffer;
typedef struct BRMutex BRMutex;

/* An HTTP request's completion routine: builds the async_load map (its index into *mapIndex) and
 * gives the asynchronous event number; and its clean-up routine. */
typedef int32_t (*BRHttpCompletion)(BRHttpRequest* request, void* userData, int32_t* mapIndex);
typedef void (*BRHttpCleanup)(BRHttpRequest* request);

typedef struct BRRunnerInterface {
    /* 0-7: consoles, errors, memory */
    void (*DebugConsoleOutput)(const char* format, ...); /* through a 1024-byte buffer */
    void (*ErrorConsoleOutput)(const char* format, ...); /* any length */
    void (*ShowMessage)(const char* text);
    void (*ReportRuntimeError)(const char* format, ...);
    void* (*Alloc)(size_t size);
    void* (*Realloc)(void* block, size_t size);
    void (*Free)(void* block);
    char* (*StringDuplicate)(const char* text);
    /* 8-16: built-in arguments */
    bool (*ArgBool)(const BRValue* args, int i);
    float (*ArgFloat)(const BRValue* args, int i);
    double (*ArgReal)(const BRValue* args, int i);
    int32_t (*ArgInt32)(const BRValue* args, int i);
    uint32_t (*ArgUInt32)(const BRValue* args, int i);
    int64_t (*ArgInt64)(const BRValue* args, int i);
    void* (*ArgPointer)(const BRValue* args, int i);
    intptr_t (*ArgPointerOrNumber)(const BRValue* args, int i);
    const char* (*ArgString)(const BRValue* args, int i);
    /* 17-29: values */
    bool (*ValueToBool)(const BRValue* value);
    double (*ValueToReal)(const BRValue* value);
    intptr_t (*ValueToPointer)(const BRValue* value);
    int64_t (*ValueToInt64)(const BRValue* value);
    int32_t (*ValueToInt32)(const BRValue* value);
    int32_t (*ValueHash)(const BRValue* value);
    void (*ArraySetElement)(BRValue* array, int32_t index, const BRValue* element);
    BRValue* (*ArrayGetElement)(BRValue* array, int32_t index); /* null outside the array */
    void (*ValueCopy)(BRValue* target, const BRValue* source);
    int32_t (*ValueKind)(const BRValue* value);
    void (*ValueFree)(BRValue* value); /* releases and makes it undefined */
    void (*ValueSetString)(BRValue* value, const char* text);
    void (*ValueSetRealArray)(BRValue* value, int32_t count, const double* numbers);
    /* 30-32: scripts and functions */
    int32_t (*ScriptFind)(const char* name);
    bool (*ScriptPerform)(int32_t id, BRInstance* self, BRInstance* other, int32_t argc, BRValue* result,
                          BRValue* args);
    int32_t (*FunctionFind)(const char* name);
    /* 33-38: HTTP and sprites loaded over HTTP */
    void (*HttpGet)(const char* url, BRHttpCompletion completion, BRHttpCleanup cleanup, void* userData);
    void (*HttpPost)(const char* url, const char* body, BRHttpCompletion completion, BRHttpCleanup cleanup,
                     void* userData);
    void (*HttpRequest)(const char* url, const char* method, const char* headers, const void* body,
                        BRHttpCompletion completion, BRHttpCleanup cleanup, void* userData,
                        int32_t bodyLength);
    int32_t (*SpriteLoadCompletion)(BRHttpRequest* request, void* record, int32_t* mapIndex);
    void (*SpriteLoadCleanup)(BRHttpRequest* request);
    /* A new empty sprite (its index into *spriteIndex) and the record that loads into it; the four
     * parameters go to the image decoding as given. */
    void* (*SpriteLoadRecord)(int32_t* spriteIndex, int32_t param1, int32_t param2, int32_t param3,
                              int32_t param4);
    /* 39-44: time and mutexes */
    int64_t (*TimingTime)(void); /* microseconds */
    void (*TimingSleep)(int64_t microseconds, bool spin);
    BRMutex* (*MutexCreate)(const char* label);
    void (*MutexDelete)(BRMutex* mutex);
    void (*MutexLock)(BRMutex* mutex);
    void (*MutexUnlock)(BRMutex* mutex);
    /* 45-53: asynchronous events, maps, buffers */
    void (*PostAsyncEvent)(int32_t mapIndex, int32_t eventNumber);
    void (*PostAsyncEventWithBuffer)(int32_t mapIndex, int32_t bufferIndex, int32_t eventNumber);
    int32_t (*CreateDsMap)(int32_t count, ...); /* count triples {key, number, text or null} */
    bool (*DsMapAddReal)(int32_t map, const char* key, double value);
    bool (*DsMapAddString)(int32_t map, const char* key, const char* text);
    bool (*DsMapAddInt64)(int32_t map, const char* key, int64_t value);
    /* A buffer's used bytes in a new block the caller frees (Free): null and 0 for an empty buffer;
     * false for an index without a buffer. */
    bool (*BufferGetContent)(int32_t buffer, void** block, int32_t* size);
    /* -1 for an index without a buffer, else the offset after the bytes written. */
    int32_t (*BufferSetContent)(int32_t buffer, int32_t offset, const void* bytes, int32_t size, bool mayGrow,
                                bool wrap);
    int32_t (*BufferCreate)(int32_t size, int32_t kind, int32_t alignment);
    /* 54-55: data */
    volatile uint64_t* ExtensionCell; /* zero at start; the runner never reads it */
    volatile int32_t* HttpRequestIdCounter;
    /* 56-66: lists, maps, files, base64 */
    int32_t (*DsListCreate)(void);
    void (*DsMapAddList)(int32_t map, const char* key, int32_t list);
    void (*DsListAddMap)(int32_t list, int32_t map);
    void (*DsMapClear)(int32_t map);
    void (*DsListClear)(int32_t list);
    bool (*BundleFileExists)(const char* name);
    bool (*BundleFileName)(char* out, int32_t size, const char* name);
    bool (*SaveFileExists)(const char* name);
    bool (*SaveFileName)(char* out, int32_t size, const char* name);
    /* false unless the output holds 4 * (ceil(length / 3) + 1) bytes */
    bool (*Base64Encode)(const void* bytes, size_t length, char* out, size_t outSize);
    void (*DsListAddInt64)(int32_t list, int64_t value);
    /* 67-70: allow lists -> false when an entry already covers the path */
    bool (*AddDirectoryToBundleAllowlist)(const char* path);
    bool (*AddFileToBundleAllowlist)(const char* path);
    bool (*AddDirectoryToSaveAllowlist)(const char* path);
    bool (*AddFileToSaveAllowlist)(const char* path);
    /* 71-80: kind names, maps, structs */
    const char* (*KindName)(const BRValue* value);
    bool (*DsMapAddBool)(int32_t map, const char* key, bool value);
    void (*DsMapAddValue)(int32_t map, const char* key, const BRValue* value);
    void (*DsMapDestroy)(int32_t map);
    void (*StructCreate)(BRValue* value);
    void (*StructAddBool)(BRValue* structValue, const char* name, bool value);
    void (*StructAddReal)(BRValue* structValue, const char* name, double value);
    void (*StructAddInt)(BRValue* structValue, const char* name, int32_t value);
    void (*StructAddValue)(BRValue* structValue, const char* name, const BRValue* value);
    void (*StructAddString)(BRValue* structValue, const char* name, const char* text);
    /* 81-88: allow lists, folders, buffers, the save area */
    bool (*ReadAllowlistMatchesPrefix)(const char* path);
    bool (*WriteAllowlistMatches)(const char* path);
    void (*ReadAllowlistAdd)(const char* path, bool folder);
    bool (*DirectoryExists)(const char* path);
    BRBuffer* (*BufferGet)(int32_t index);
    int32_t (*BufferTell)(BRBuffer* buffer);
    void* (*BufferData)(BRBuffer* buffer);
    const char* (*SavePrefix)(void);
    /* 89-93: structs */
    void (*StructAddInt32)(BRValue* structValue, const char* name, int32_t value);
    void (*StructAddInt64)(BRValue* structValue, const char* name, int64_t value);
    BRValue* (*StructGetMember)(BRValue* structValue, const char* name); /* null when absent */
    /* Copies up to *count member names, stores the number copied, returns the member count. */
    int32_t (*StructGetKeys)(BRValue* structValue, const char** names, int32_t* count);
    BRValue* (*ArgStruct)(BRValue* args, int i);
    /* 94-99: package options, the header, arrays, versions */
    void (*ExtensionOptionValue)(BRValue* out, const char* package, const char* option);
    const char* (*ExtensionOptionText)(const char* package, const char* option);
    double (*ExtensionOptionReal)(const char* package, const char* option);
    bool (*HeaderFlag10000)(void);
    int32_t (*ArrayLength)(const BRValue* value); /* -1 for any other kind */
    const char* (*ExtensionVersion)(const char* package);
} BRRunnerInterface;

#ifdef __cplusplus
}
#endif

#endif /* BR_RUNNER_INTERFACE_H */
