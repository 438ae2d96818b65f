// Code entries: the runnable unit behind every code index of the data file (object events,
// timeline moments, scripts, room and instance creation code, UI-layer code, global
// initialisation), or a constant value.
//
// Code index i selects row i of the table of compiled functions (compiled mode, the mode of this
// program) or the i-th record of the data file's CODE chunk (byte code). Code_Execute hides which.
// Every live entry is on one list (newest first) so the debugger and profiler can walk them.
#pragma once

#include <cstdint>

#include "runtime/bytecode/vm_frame.h"
#include "runtime/value.h"

class BRObjectBase;
struct CompiledFunctionEntry;

// Set by the program and never changed while it runs: entries bind to compiled functions.
extern bool g_CompiledMode;

// The arguments of the running code, read by the argument variables; Script_Perform and the byte
// code machine set them around a call.
extern RValue* g_CurrentArguments;
extern int32_t g_CurrentArgumentCount;

struct VMDispatch;

// Holder of an entry's byte code.
//
// The dispatch arrays (one handler per instruction, the word -> instruction map) are prepared once
// per code block by the byte-code machine (runtime/bytecode/dispatch_build.cpp) and shared by
// every buffer of that block: a registry keyed by the code address counts the buffers that use
// them, and the last buffer to let go frees them.
class VMBuffer {
public:
    VMBuffer() = default;
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    // Prepares (or takes the shared) dispatch arrays -> false when the code cannot run; the reason
    // is then DispatchError().
    bool BuildDispatch();
    const char* DispatchError() const;
    // Lets go of the dispatch arrays; the last buffer of a code block frees them and its registry
    // entry.
    void Unregister();

    int32_t m_size = 0;               // code length in bytes (line table: count x 4)
    int32_t m_numLocals = 0;          // from the CODE record
    int32_t m_numArguments = 0;       // the record's argument word, flag bits included
    uint32_t* m_code = nullptr;       // inside the data file for CODE entries
    bool m_ownsCode = false;          // m_code is a memory-manager block of this buffer
    VMHandler* m_handlers = nullptr;  // one per instruction plus a null end
    int32_t* m_offsetMap = nullptr;   // word -> instruction number, -1 for operand words; one extra 0
    VMDispatch* m_dispatch = nullptr; // the shared record the two arrays belong to
};
// Forgets which code addresses have prepared dispatch (a new data file is loaded: its code may lie
// where an earlier file's did). Buffers keep the arrays they hold.
void VMBuffer_ForgetPrepared();

constexpr int32_t CODE_KIND_CODE = 1;
constexpr int32_t CODE_KIND_CONSTANT = 3;

class CCode {
public:
    CCode(int32_t index, uint8_t kindArgument);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* m_next = nullptr;         // list of all code entries
    int32_t m_kind = CODE_KIND_CODE; // 1 or 2 run code, 3 yields m_value
    const char* m_sourceText = "";   // byte code: from the debug side file, else null
    RValue m_value;                  // the constant of kind 3; unset otherwise
    VMBuffer* m_code = nullptr;      // owned; byte code entries only
    VMBuffer* m_lineTable = nullptr; // not owned; from the debug side file
    const char* m_name = nullptr;    // the compiled row's or the CODE record's name; not owned
    int32_t m_codeIndex = 0;         // bit 31 cleared
    const CompiledFunctionEntry* m_compiledRow = nullptr;
    int32_t m_startWord = 0; // compiled: 1 for scripts and global scripts; byte code: start offset
    int32_t m_localsCount = 0;
    int32_t m_argumentCount = 0;
    uint32_t m_flags = 0; // bits 0-2 from the argument word; bit 31 constructor
    BRObjectBase* m_staticStruct = nullptr;
};

// CCode flag bits.
constexpr uint32_t CODE_FLAG_ARGUMENTS_OBJECT = 0x1;
constexpr uint32_t CODE_FLAG_KEEP_LOCALS = 0x2;
constexpr uint32_t CODE_FLAG_NO_LOCALS = 0x4;
constexpr uint32_t CODE_FLAG_CONSTRUCTOR = 0x80000000u;

// What the data file tells the code entries, set by the loader once the header pass has checked
// it: the file's bounds, and (byte code) the CODE records, every one of which the loader has
// checked to lie inside the file with its name and code.
struct CodeRecords {
    const uint8_t* image = nullptr;
    uint64_t imageSize = 0;
    bool chunkPresent = false;        // the data file had a CODE chunk
    const uint8_t* offsets = nullptr; // `count` little-endian u32 file offsets of the records
    int32_t count = 0;
    uint8_t formatVersion = 0;
};
void Code_SetRecords(const CodeRecords& records);
// The compiled rows code index i binds to (compiled mode).
void Code_SetCompiledFunctions(const CompiledFunctionEntry* rows, int32_t count);
// The number of code indices: compiled rows in compiled mode, CODE records otherwise.
int32_t Code_RecordCount();
// The byte code of CODE record `index` (its block, and its length in bytes), whether or not an
// entry was made for it -> false in compiled mode or outside the records.
bool Code_RecordCode(int32_t index, const uint32_t** code, int32_t* length);

// The code table: entries the loaders add by position.
// Appends an entry for `index` (null when index is -1, or without CODE chunk and compiled mode)
// -> its position, or -1 when the table cannot grow.
int32_t Code_Add(int32_t index, uint8_t kindArgument);
CCode* Code_GetEntry(int32_t position);
int32_t Code_TableCount();
int32_t Code_TableCapacity();
// Deletes the table's entries and the table (shut-down, and between tests).
void Code_FreeTable();

// The list of all live code entries.
CCode* Code_FirstEntry();
int32_t Code_EntryCount();

// -oldexec clears it (the command line, reset to true on every parse): code entries return at
// once without running.
extern bool g_CodeExecution;

// Runs an entry; always true. Compiled scripts and global scripts are called with the script
// shape and no arguments, other compiled code with (self, other).
bool Code_Execute(BRObjectBase* self, BRObjectBase* other, CCode* code, RValue& result, int32_t passThrough);

// The (self, other) function Code_Execute calls for the entry when it is compiled code of that
// shape (object events, room and instance creation code), else null. Callers that run one entry
// many times look it up once and run it through Code_ExecuteCompiledEvent.
using CodeEventFunction = void (*)(BRObjectBase* self, BRObjectBase* other);
CodeEventFunction Code_CompiledEvent(const CCode* code);
extern bool g_ErrorOccurred; // runtime/error_report.h: cleared by every run of an entry
// Code_Execute of an entry whose Code_CompiledEvent is `function` (the result is not touched).
inline void Code_ExecuteCompiledEvent(CodeEventFunction function, BRObjectBase* self, BRObjectBase* other) {
    if (!g_CodeExecution) return;
    g_ErrorOccurred = false;
    function(self, other);
}
