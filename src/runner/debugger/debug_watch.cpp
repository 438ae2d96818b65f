// Watch expressions and breakpoint conditions: compiled expressions the debugger sends, fixed up with
// the runner's variable and function ids and run on the byte-code machine with errors suppressed.
//
// An expression: u32 L, L bytes of byte code; u32 variable groups {string name, u32 n, n x {u32
// scope, u32 offset}} (the word at offset + 4 takes the variable id in its low 27 bits); u32
// function groups {string name, u32 n, n x u32 offset} (the word at offset takes the function id);
// u32 strings, each a string (the expression's string table); u32 n, n x u32 offset (the word at
// offset - 4 becomes 0xC0070000, a push of the watch string whose index follows). Every fix-up must
// lie inside the L bytes; one that does not makes the expression "Unable to evaluate".
#include <cstring>
#include <string>
#include <vector>

#include "base/memory_manager.h"
#include "base/runner_state.h"
#include "base/timing.h"
#include "runner/debugger/debug_buffer.h"
#include "runner/debugger/debug_link.h"
#include "runner/debugger/debug_objects.h"
#include "runner/debugger/debug_packets.h"
#include "runner/debugger/debug_profiler.h"
#include "runner/debugger/debug_request.h"
#include "runtime/bytecode/vm.h"
#include "runtime/bytecode/vm_debug.h"
#include "runtime/bytecode/vm_services.h"
#include "runtime/code_entry.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/script_exception.h"
#include "runtime/variable_names.h"
#include "world/instance.h"

namespace {

constexpr char kUnableToEvaluate[] = "Unable to evaluate";
constexpr uint32_t kWatchStringPush = 0xC0070000u;
constexpr uint32_t kVariableIdMask = 0x7FFFFFF;
constexpr int32_t kNoObject = -4; // noone: no object type has it
// id, a string of one character, L, and four empty counts.
constexpr uint32_t kMinimumWatchBytes = 4 + 5 + 4 + 16;

struct Expression {
    std::vector<uint8_t> code;
    std::vector<std::string> strings;
    bool nameFailed = false; // a variable or function name did not resolve
    bool invalid = false;    // a fix-up outside the code
};

// The strings of the expression now running, read by its watch-string pushes.
const std::vector<std::string>* g_WatchStrings = nullptr;

const char* WatchString(int32_t index) {
    if (!g_WatchStrings || index < 0 || static_cast<size_t>(index) >= g_WatchStrings->size()) return nullptr;
    return (*g_WatchStrings)[static_cast<size_t>(index)].c_str();
}

// The word at a byte offset of the code, when all four bytes lie inside it.
bool WordInside(const Expression& e, int64_t offset) {
    return offset >= 0 && offset + 4 <= static_cast<int64_t>(e.code.size());
}
uint32_t GetWord(const Expression& e, int64_t offset) {
    uint32_t word;
    memcpy(&word, e.code.data() + offset, 4);
    return word;
}
void PutWord(Expression& e, int64_t offset, uint32_t word) {
    memcpy(e.code.data() + offset, &word, 4);
}

// Reads one expression and applies its fix-ups -> false when the request is short.
bool ReadExpression(DebugRequest& r, Expression* e) {
    const uint32_t length = r.U32();
    const uint8_t* code = r.Bytes(length);
    if (!code) return false;
    e->code.assign(code, code + length);

    const uint32_t variableGroups = r.Count(9);
    for (uint32_t g = 0; g < variableGroups && !r.Failed(); ++g) {
        std::string name;
        r.String(&name);
        const uint32_t uses = r.Count(8);
        const int32_t id = r.Failed() ? -1 : Variable_FindId(name.c_str());
        if (id < 0) e->nameFailed = true;
        for (uint32_t u = 0; u < uses && !r.Failed(); ++u) {
            r.U32(); // the scope: every scope shares one name table
            const int64_t at = int64_t{r.U32()} + 4;
            if (r.Failed() || id < 0) continue;
            if (!WordInside(*e, at)) {
                e->invalid = true;
                continue;
            }
            PutWord(*e, at,
                    (GetWord(*e, at) & ~kVariableIdMask) | (static_cast<uint32_t>(id) & kVariableIdMask));
        }
    }

    const uint32_t functionGroups = r.Count(9);
    for (uint32_t g = 0; g < functionGroups && !r.Failed(); ++g) {
        std::string name;
        r.String(&name);
        const uint32_t uses = r.Count(4);
        int32_t id = -1;
        if (!r.Failed() && !Code_Function_Find(name.c_str(), &id)) id = -1;
        if (id < 0) e->nameFailed = true;
        for (uint32_t u = 0; u < uses && !r.Failed(); ++u) {
            const int64_t at = r.U32();
            if (r.Failed() || id < 0) continue;
            if (!WordInside(*e, at)) {
                e->invalid = true;
                continue;
            }
            PutWord(*e, at, static_cast<uint32_t>(id));
        }
    }

    const uint32_t strings = r.Count(5);
    for (uint32_t i = 0; i < strings && !r.Failed(); ++i) {
        std::string text;
        r.String(&text);
        e->strings.push_back(std::move(text));
    }

    const uint32_t pushes = r.Count(4);
    for (uint32_t i = 0; i < pushes && !r.Failed(); ++i) {
        const int64_t at = int64_t{r.U32()} - 4;
        if (r.Failed()) break;
        if (!WordInside(*e, at)) {
            e->invalid = true;
            continue;
        }
        PutWord(*e, at, kWatchStringPush);
    }
    return !r.Failed();
}

void SetUnable(RValue* result) {
    RValue_Release(result);
    RValue_InitUndefined(result);
    RValue_SetString(result, kUnableToEvaluate);
}

// Runs the expression with self and other of the current byte-code frame (a dummy instance
// without one) and errors suppressed -> false when it could not run or failed.
bool Evaluate(const Expression& e, RValue* result) {
    RValue_Release(result);
    RValue_InitUnset(result);
    if (e.nameFailed || e.invalid || e.code.empty()) {
        SetUnable(result);
        return false;
    }
    CCode code(0x7FFFFFFF, 0);   // past every code index: no record, no compiled row
    code.m_sourceText = nullptr; // no step stops inside the expression
    auto* buffer = new VMBuffer();
    buffer->m_code = static_cast<uint32_t*>(MemMgr_AllocNoClear((e.code.size() + 3) & ~size_t{3}));
    memcpy(buffer->m_code, e.code.data(), e.code.size());
    buffer->m_size = static_cast<int32_t>(e.code.size());
    buffer->m_ownsCode = true;
    code.m_code = buffer;

    const VMFrame* frame = VM_CurrentFrame();
    BRObjectBase* self = nullptr;
    BRObjectBase* other = nullptr;
    BRObjectBase* locals = nullptr;
    if (frame && (frame != VM_ExceptionFrameCopy() || Debug_IsLiveObject(frame->self))) {
        self = frame->self;
        other = frame != VM_ExceptionFrameCopy() || Debug_IsLiveObject(frame->other) ? frame->other : self;
        locals = frame->locals;
    }
    if (!self) {
        // A dummy instance of no object (-1 would make it one of object 0, whose type may go with
        // the game before the collector takes the dummy).
        self = other = new CInstance(0, 0, 0, kNoObject, false);
    }

    const std::vector<std::string>* savedStrings = g_WatchStrings;
    g_WatchStrings = &e.strings;
    bool failed = false;
    {
        ErrorSuppression quiet;
        g_ErrorOccurred = false;
        try {
            VM_ExecuteDebug(&code, self, other, result, locals, false);
        } catch (const BRTXLException&) {
            failed = true;
        }
        failed = failed || g_ErrorOccurred;
    }
    g_WatchStrings = savedStrings;
    if (failed) {
        SetUnable(result);
        return false;
    }
    return true;
}

} // namespace

namespace {

// Reads a whole watch request: the ids and the expressions with their fix-ups applied.
bool ReadWatches(DebugRequest& r, std::vector<uint32_t>* ids, std::vector<Expression>* expressions) {
    const uint32_t count = r.Count(kMinimumWatchBytes);
    expressions->resize(count);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        ids->push_back(r.U32());
        std::string text;
        r.String(&text); // the expression's text: read and let go
        ReadExpression(r, &(*expressions)[i]);
    }
    return !r.Failed();
}

} // namespace

bool Debug_SkimWatches(DebugRequest& r) {
    std::vector<uint32_t> ids;
    std::vector<Expression> expressions;
    return ReadWatches(r, &ids, &expressions);
}

bool Debug_WriteWatches(DebugWriter& w, DebugRequest& r) {
    // The whole request is read before any expression runs.
    std::vector<uint32_t> ids;
    std::vector<Expression> expressions;
    if (!ReadWatches(r, &ids, &expressions)) return false;
    const auto count = static_cast<uint32_t>(expressions.size());
    w.U32(count);
    bool nameFailed = false; // a name that fails makes every later watch of the request fail
    for (uint32_t i = 0; i < count; ++i) {
        Expression& e = expressions[i];
        nameFailed = nameFailed || e.nameFailed;
        e.nameFailed = nameFailed;
        RValue value;
        RValue_InitUnset(&value);
        Evaluate(e, &value);
        w.U32(ids[i]);
        DebugBuffer_WriteRValue(w, &value);
        RValue_Release(&value);
    }
    return true;
}

bool Debug_EvaluateCompiled(DebugRequest& request, RValue* result) {
    Expression e;
    if (!ReadExpression(request, &e)) {
        SetUnable(result);
        return false;
    }
    return Evaluate(e, result);
}

void Debug_RegisterVMServices() {
    g_VMServices.watchString = WatchString;
    g_VMDebugServices.connected = Debug_IsConnected;
    g_VMDebugServices.mainLoopRunning = Runner_IsRunning;
    g_VMDebugServices.now = Timing_Time;
    g_VMDebugServices.lastServiced = Debug_LastServiceTime;
    g_VMDebugServices.poll = Debug_Poll;
    g_VMDebugServices.pausedLoop = Debug_PausedLoop;
    g_VMDebugServices.evaluate = [](const uint8_t* expression, int32_t length, RValue* result) {
        DebugRequest request(expression, length < 0 ? 0 : static_cast<uint32_t>(length));
        return Debug_EvaluateCompiled(request, result);
    };
    g_VMDebugServices.gamePaused = [] { DebugProfiler_SetPaused(true); };
}
