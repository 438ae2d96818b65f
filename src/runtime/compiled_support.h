// What compiled script functions need beyond the value operations: stack-trace frames, argument
// vectors for calls to other compiled functions, the release of with-statement state, the
// runtime's code allocations and static structs.
//
// Shape of a compiled function: push its StackTraceFrame first (a ScopedStackTraceFrame pops it on
// every exit, normal or by exception); push an object or array wrapper on the container stack
// around every write into it; call other compiled functions with an ArgumentVector of the callee's
// declared count and free it after the call. Main thread only.
#pragma once

#include <cstdint>

#include "runtime/stack_trace.h"
#include "runtime/value.h"

class BRObjectBase;

// --- stack-trace frames --------------------------------------------------------------------------
// Sets the frame's name and line and makes it the head, in front of the previous head.
inline void StackTraceFrame_Push(StackTraceFrame* frame, const char* name, int line) {
    frame->name = name;
    frame->line = line;
    frame->next = g_StackTraceTop;
    g_StackTraceTop = frame;
}
// The head becomes the frame's caller.
inline void StackTraceFrame_Pop(StackTraceFrame* frame) {
    g_StackTraceTop = frame->next;
}

// A frame on the native stack, pushed for the holder's lifetime, so unwinding pops it too.
class ScopedStackTraceFrame : public StackTraceFrame {
public:
    explicit ScopedStackTraceFrame(const char* functionName, int startLine = 0) {
        StackTraceFrame_Push(this, functionName, startLine);
    }
    ~ScopedStackTraceFrame() { StackTraceFrame_Pop(this); }
    ScopedStackTraceFrame(const ScopedStackTraceFrame&) = delete;
    ScopedStackTraceFrame& operator=(const ScopedStackTraceFrame&) = delete;
    void SetLine(int currentLine) { line = currentLine; }
};

// --- argument vectors ----------------------------------------------------------------------------
// The arguments of one call: `count` values and a pointer to each, in one block (count pointers
// followed by count values, pointer i at value i).
struct ArgumentVector {
    int32_t count;
    RValue** pointers;
};
// count = the larger of the two counts; the given values are copied (references taken), the rest
// are undefined.
void ArgumentVector_Init(ArgumentVector* vector, int32_t givenCount, int32_t declaredCount,
                         RValue* const* given);
// Releases every value (each left undefined) and frees the block.
void ArgumentVector_Free(ArgumentVector* vector);

// WithIterator_Free (with_iterator.h), the release of a with statement's target list when the
// statement is left, is defined with these operations (compiled_support.cpp).

// --- allocations and static structs ---------------------------------------------------------------
// Memory-manager blocks, not zeroed, tagged with the runtime's main code source (text buffers,
// argument vectors, operator messages).
void* CodeMain_Alloc(uint64_t size);
void* CodeMain_Realloc(void* block, uint64_t size);

// A new static struct: class "[[Method]]", the shared struct prototype, the plain own-variable
// lookup as its get-property hook, extensible, kept by the global object container.
BRObjectBase* StaticStruct_Create();
