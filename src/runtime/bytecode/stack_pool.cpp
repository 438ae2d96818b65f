// The value stack's blocks and their growth.
//
// An execution starts in a 32768-byte block of VMStackPool (31 per 1 MB chunk, each aligned to its
// size). A stack that comes within 1024 bytes of its base moves into a memory-manager block that
// is larger by the extra bytes; the old bytes are copied to the top of the new block, so every
// item keeps its distance from the top, and the addresses the frame holds move with them.
#include <cstring>

#include "base/memory_bucket.h"
#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/vm.h"
#include "runtime/code_entry.h"
#include "runtime/error_report.h"

uint8_t* VMStackPool_Alloc(bool zero) {
    return static_cast<uint8_t*>(VMStackPool().Alloc(zero));
}

void VMStackPool_Free(uint8_t* block) {
    if (!block) return;
    // The pool takes back only blocks that lie inside its chunks.
    if (!VMStackPool().Free(block)) MemoryManager_Free(block);
}

uint8_t* VM_GrowBlock(uint8_t* sp, VMFrame* frame, int64_t extra) {
    const int64_t newSize = int64_t{frame->stackSize} + extra;
    if (newSize > 0x7FFF0000) {
        // Sizes are 32-bit: a stack this large is a runaway recursion.
        ReportRuntimeError("Memory allocation failed: Attempting to allocate %llu bytes\n",
                           static_cast<unsigned long long>(newSize));
        return sp;
    }
    uint8_t* old = frame->stackBase;
    auto* block = static_cast<uint8_t*>(
        MemoryManager_Alloc(static_cast<uint64_t>(newSize), "Files/Code/VM_Exec", 4477, true));
    if (!block) return sp;
    memcpy(block + extra, old, static_cast<size_t>(frame->stackSize));
    const ptrdiff_t d = (block + extra) - old;
    frame->stackBase = block;
    frame->stackSize = static_cast<int32_t>(newSize);
    sp += d;
    if (frame->callRecord) {
        frame->callRecord =
            reinterpret_cast<VMCallRecord*>(reinterpret_cast<uint8_t*>(frame->callRecord) + d);
        // The running function's arguments move with the block (they are the current arguments).
        if (g_CurrentArguments == frame->arguments && frame->arguments)
            g_CurrentArguments =
                reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(g_CurrentArguments) + d);
        if (frame->arguments)
            frame->arguments = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(frame->arguments) + d);
    }
    VMStackPool_Free(old);
    return sp;
}

uint8_t* VM_GrowStack(uint8_t* sp, VMFrame* frame, int32_t extra) {
    if (sp - frame->stackBase >= VM_STACK_MARGIN) return sp;
    return VM_GrowBlock(sp, frame, extra);
}

uint8_t* VM_EnsureStack(uint8_t* sp, VMFrame* frame, int64_t bytes) {
    const int64_t room = sp - frame->stackBase;
    if (room >= bytes + VM_STACK_MARGIN) return sp;
    int64_t extra = bytes + VM_STACK_MARGIN - room;
    if (extra < VM_STACK_GROWTH) extra = VM_STACK_GROWTH;
    extra = (extra + 15) & ~int64_t{15}; // keeps the top aligned as the pool's blocks are
    return VM_GrowBlock(sp, frame, extra);
}
