#include "runtime/script_exception.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/call_operations.h"
#include "runtime/calls.h"
#include "runtime/collector.h"
#include "runtime/collector_internal.h"
#include "runtime/conversions.h"
#include "runtime/err_stream_console.h"
#include "runtime/error_report.h"
#include "runtime/error_show.h"
#include "runtime/global_object.h"
#include "runtime/js_conversions.h"
#include "runtime/js_object.h"
#include "runtime/json_value.h"
#include "runtime/method.h"
#include "runtime/object_table.h"
#include "runtime/script_ref.h"
#include "runtime/stack_trace.h"
#include "runtime/string_record.h"
#include "runtime/text_form.h"

bool g_JsonErrors = false;
ScriptExceptionHooks g_ScriptExceptionHooks{};
RValue g_ExceptionUnhandledHandler = {{0}, 0, VALUE_UNDEFINED};

namespace {

uint32_t KindOf(const RValue* v) {
    return v->kind & KIND_MASK;
}

BRObjectBase* ObjectOf(const RValue* v) {
    return KindOf(v) == VALUE_OBJECT ? v->pObj : nullptr;
}

const RValue* Field(const RValue* value, const char* name) {
    BRObjectBase* object = ObjectOf(value);
    if (!object) return nullptr;
    RValue* cell = BRObjectBase_FindVarByName(object, name);
    return cell && KindOf(cell) != VALUE_UNSET ? cell : nullptr;
}

std::string TextField(const RValue* value, const char* name) {
    const RValue* cell = Field(value, name);
    if (!cell || KindOf(cell) != VALUE_STRING || !cell->pString || !cell->pString->text) return std::string();
    return std::string(cell->pString->text, RefString_Length(cell->pString));
}

// The exception's own prototype: kind 29, class "[[BRTXLException]]", no prototype, a toString.
BRObjectBase* MakeExceptionPrototype() {
    BRObjectBase* prototype =
        BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_PROTOTYPE);
    prototype->m_className = "[[BRTXLException]]";
    prototype->m_getOwnProperty = JS_OwnLookup;
    prototype->m_deleteProperty = nullptr;
    prototype->m_defineOwnProperty = nullptr;
    prototype->AddObjectByName("toString", JS_CreateFunctionObject(StructText, 0, false),
                               PROPERTY_FLAGS_HIDDEN);
    return prototype;
}

// The text of any thrown value for reports: its language-level text, else its text form.
std::string ValueText(const RValue* value) {
    RValue text;
    if (F_JS_ToString(&text, value) == 0 && KindOf(&text) == VALUE_STRING) {
        std::string s = text.pString && text.pString->text ? text.pString->text : "";
        RValue_Release(&text);
        return s;
    }
    RValue_Release(&text);
    char* form = RValue_TextForm(value);
    std::string s = form ? form : "";
    MemMgr_Free(form);
    return s;
}

// The '#' report of an exception value (or the value's text) into the console.
void WriteReport(TErrStreamConsole& console, const RValue* value) {
    if (!BRTXLException_IsException(value)) {
        console.Output("%s\n", ValueText(value).c_str());
        return;
    }
    char hashes[93];
    memset(hashes, '#', 92);
    hashes[92] = '\0';
    console.Output("%s\n", hashes);
    console.Output("%s", TextField(value, "longMessage").c_str());
    console.Output("%s\n", hashes);
    const RValue* trace = Field(value, "stacktrace");
    if (trace && KindOf(trace) == VALUE_ARRAY && trace->pArray) {
        for (int32_t i = 0; i < trace->pArray->length; ++i) {
            const RValue* element = &trace->pArray->items[i];
            if (KindOf(element) == VALUE_STRING && element->pString && element->pString->text) {
                console.Output("%s\n", element->pString->text);
            }
        }
    }
}

// The fatal report of an uncaught exception: shown, or as JSON on standard error.
void ShowFatalReport(const RValue* value) {
    if (g_JsonErrors) {
        char* json = Json_Stringify(value, true);
        fprintf(stderr, "FATAL ERROR:\n%s\n", json ? json : "null");
        fflush(stderr);
        MemMgr_Free(json);
        return;
    }
    TErrStreamConsole console;
    WriteReport(console, value);
    Error_ShowReport(console.Text(), true);
}

} // namespace

// --- the native exception -------------------------------------------------------------------------------

BRTXLException::BRTXLException(const RValue& value) {
    RValue_CopyInit(&m_value, &value);
}

BRTXLException::BRTXLException(const std::string& message, const std::string& longMessage,
                               const std::string& script, int line,
                               const std::vector<std::string>& stacktrace) {
    const int32_t count = static_cast<int32_t>(stacktrace.size());
    auto** texts =
        static_cast<char**>(MemMgr_Alloc(sizeof(char*) * static_cast<uint64_t>(count > 0 ? count : 1)));
    for (int32_t i = 0; i < count; ++i)
        texts[i] = String_Duplicate(stacktrace[static_cast<size_t>(i)].c_str());
    BRTXLException_Create(&m_value, message.c_str(), longMessage.c_str(), script.c_str(), line, texts, count);
}

BRTXLException::BRTXLException(const BRTXLException& other) {
    RValue_CopyInit(&m_value, &other.m_value);
}

BRTXLException& BRTXLException::operator=(const BRTXLException& other) {
    RValue_Assign(&m_value, &other.m_value);
    return *this;
}

BRTXLException::~BRTXLException() {
    RValue_ReleaseNoexcept(&m_value);
}

std::string BRTXLException::message() const {
    return TextField(&m_value, "message");
}
std::string BRTXLException::longMessage() const {
    return TextField(&m_value, "longMessage");
}
std::string BRTXLException::script() const {
    return TextField(&m_value, "script");
}

int BRTXLException::line() const {
    const RValue* cell = Field(&m_value, "line");
    return cell && KindOf(cell) == VALUE_REAL ? static_cast<int>(cell->val) : 0;
}

std::vector<std::string> BRTXLException::stacktrace() const {
    std::vector<std::string> texts;
    const RValue* trace = Field(&m_value, "stacktrace");
    if (!trace || KindOf(trace) != VALUE_ARRAY || !trace->pArray) return texts;
    for (int32_t i = 0; i < trace->pArray->length; ++i) {
        const RValue* element = &trace->pArray->items[i];
        texts.emplace_back(KindOf(element) == VALUE_STRING && element->pString && element->pString->text
                               ? element->pString->text
                               : "");
    }
    return texts;
}

const char* BRTXLException::what() const {
    const RValue* cell = Field(&m_value, "message");
    if (!cell || KindOf(cell) != VALUE_STRING || !cell->pString || !cell->pString->text) return "";
    return cell->pString->text;
}

void BRTXLException_Create(RValue* result, const char* message, const char* longMessage, const char* script,
                           int32_t line, char** stacktrace, int32_t count) {
    BRObjectBase* object = JS_NewObject();
    BRObjectBase* prototype = MakeExceptionPrototype();
    object->m_className = "BRTXLException";
    object->m_prototype = prototype;
    GC_WriteBarrier(object, prototype);
    object->AddStringByName("message", message ? message : "", 0);
    object->AddStringByName("longMessage", longMessage ? longMessage : "", 0);
    object->AddStringByName("script", script ? script : "", 0);
    object->AddRealByName("line", line, 0);

    RValue trace;
    trace.flags = 0;
    trace.kind = VALUE_ARRAY;
    trace.pArray = Array_Create();
    for (int32_t i = count - 1; i >= 0; --i) {
        RValue text;
        text.flags = 0;
        text.kind = VALUE_UNDEFINED;
        RValue_SetString(&text, stacktrace[i] ? stacktrace[i] : "");
        Array_SetElementDirect(&trace, &text, object, i);
        RValue_Release(&text);
        MemMgr_Free(stacktrace[i]);
    }
    MemMgr_Free(stacktrace);
    object->AddValueByName("stacktrace", &trace, 0);
    RValue_Release(&trace);

    RValue_InitObject(result, object);
    result->flags = 0;
}

const RValue* BRTXLException_GetValue(const BRTXLException& exception) {
    return &exception.m_value;
}

bool BRTXLException_IsException(const RValue* value) {
    BRObjectBase* object = ObjectOf(value);
    return object && object->m_className && strcmp(object->m_className, "BRTXLException") == 0;
}

void ScriptException_Raise(const char* message, const char* longMessage, const char* script, int line,
                           const char* const* stacktrace, int count) {
    auto** texts =
        static_cast<char**>(MemMgr_Alloc(sizeof(char*) * static_cast<uint64_t>(count > 0 ? count : 1)));
    for (int i = 0; i < count; ++i) texts[i] = String_Duplicate(stacktrace[i] ? stacktrace[i] : "");
    RValue value;
    BRTXLException_Create(&value, message, longMessage, script ? script : "unknown", line, texts, count);
    throw BRTXLException(value);
}

// --- compiled try/catch ------------------------------------------------------------------------------------

ScriptTryScope::ScriptTryScope()
    : stackTraceHead_(g_StackTraceTop), containers_(nullptr), depth_(g_GC.containerDepth) {
    if (depth_ > 0) {
        const uint64_t bytes = sizeof(BRObjectBase*) * static_cast<uint64_t>(depth_);
        containers_ = static_cast<BRObjectBase**>(MemMgr_AllocNoClear(bytes));
        memcpy(containers_, g_GC.containerStack, bytes);
    }
}

ScriptTryScope::~ScriptTryScope() {
    MemMgr_Free(containers_);
}

void ScriptTryScope::Catch(const BRTXLException& exception, RValue* variable) {
    if (depth_ > g_GC.containerCapacity) {
        g_GC.containerStack = static_cast<BRObjectBase**>(
            MemMgr_Realloc(g_GC.containerStack, sizeof(BRObjectBase*) * static_cast<uint64_t>(depth_)));
        g_GC.containerCapacity = depth_;
    }
    if (depth_ > 0)
        memcpy(g_GC.containerStack, containers_, sizeof(BRObjectBase*) * static_cast<uint64_t>(depth_));
    g_GC.containerDepth = depth_;
    MemMgr_Free(containers_);
    containers_ = nullptr;
    g_StackTraceTop = static_cast<StackTraceFrame*>(stackTraceHead_);
    if (variable) RValue_Assign(variable, BRTXLException_GetValue(exception));
}

// --- uncaught exceptions
// -------------------------------------------------------------------------------------

void ExceptionUnhandled_FormatReport(const BRTXLException& exception, char* out, int size) {
    if (size <= 0) return;
    TErrStreamConsole console;
    WriteReport(console, &exception.m_value);
    snprintf(out, static_cast<size_t>(size), "%s", console.Text());
}

void ExceptionUnhandled_Fatal(const BRTXLException& exception) {
    static bool ending = false;
    static int32_t endingCode = 1;
    if (ending) std::exit(endingCode); // raised again by the game end below
    ending = true;
    int32_t exitCode = 1;
    if (RValue_AsMethod(&g_ExceptionUnhandledHandler)) {
        try {
            ScopedRValue argument;
            RValue_Assign(&argument, &exception.m_value);
            RValue* argumentPointer = &argument;
            ScopedRValue result;
            Method_Call(g_pGlobal, g_pGlobal, result, 1, g_ExceptionUnhandledHandler, &argumentPointer);
            g_ErrorsSuppressed = true;
            exitCode = RValue_ToInt32(&result);
        } catch (const BRTXLException& raised) {
            // The handler itself failed: its own exception gets the fatal report.
            ShowFatalReport(&raised.m_value);
            exitCode = 1;
        } catch (...) {
            exitCode = 1;
        }
    } else {
        ShowFatalReport(&exception.m_value);
    }
    endingCode = exitCode;
    if (g_ScriptExceptionHooks.endGame) endingCode = g_ScriptExceptionHooks.endGame(exitCode);
    std::exit(endingCode);
}

void F_ExceptionUnhandledHandler(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue handler;
    RValue_InitUndefined(&handler);
    handler.flags = 0;
    if (argc > 0) {
        const RValue* argument = &args[0];
        switch (KindOf(argument)) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF: {
            const int32_t index =
                KindOf(argument) == VALUE_REF ? RValue_RefIndex(*argument) : RValue_ToInt32(argument);
            CScriptRef* method = Function_IsValidIndex(index) ? Method_ForFunctionIndex(index) : nullptr;
            if (!method) {
                ReportRuntimeError("attempting to call invalid function with script index %d", index);
                return;
            }
            RValue_InitObject(&handler, method);
            break;
        }
        case VALUE_UNDEFINED:
            break;
        default:
            if (!RValue_AsMethod(argument)) {
                ReportRuntimeError("argument needs to be callable");
                return;
            }
            RValue_InitObject(&handler, argument->pObj);
            break;
        }
    }
    if (BRObjectBase* old = ObjectOf(&g_ExceptionUnhandledHandler)) GlobalObjectContainer_Remove(old);
    if (BRObjectBase* added = ObjectOf(&handler)) GlobalObjectContainer_Add(added);
    RValue_Assign(&result, &g_ExceptionUnhandledHandler);
    RValue_Assign(&g_ExceptionUnhandledHandler, &handler);
}

void F_DebugGetCallstack(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const int32_t depth = argc > 0 ? RValue_ToInt32(&args[0]) : 100;
    int32_t frames = 0;
    for (const StackTraceFrame* f = g_StackTraceTop; f; f = f->next) ++frames;
    int32_t n = frames < depth ? frames : depth;
    if (n < 0) n = 0;
    RValueArray* array = Array_Create();
    Array_SetLength(array, n + 1); // new slots are the number 0
    const StackTraceFrame* frame = g_StackTraceTop;
    char text[1100];
    for (int32_t i = 0; i < n; ++i, frame = frame->next) {
        StackTrace_FrameText(frame, text, sizeof text);
        RValue_SetString(&array->items[i], text);
    }
    RValue_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = array;
}
