#include "runtime/nursery.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "base/memory_manager.h"
#include "platform/sync.h"
#include "runtime/error_report.h"

namespace {

// Sizes are rounded up to 8 bytes: the blocks hold method values and other objects as well as
// texts, and an extra chunk hands out the memory after its 8-byte link, so 8 is the alignment
// every block can keep.
constexpr size_t kAlign = 8;
constexpr size_t kLinkSize = 8;

struct NurseryState {
    char* base = nullptr; // the base block, reused every frame
    size_t baseSize = 0;
    char* position = nullptr; // next free byte
    size_t left = 0;          // bytes left at position
    size_t chunkSize = 0;     // size of the newest chunk; the base block grows to it on reset
    char* last = nullptr;     // the most recent block handed out
    size_t lastSize = 0;
    char* extraChunks = nullptr; // chain linked through each chunk's first 8 bytes
};
NurseryState g_Nursery;

Mutex& NurseryMutex() {
    static Mutex* mutex = new Mutex("NurseryMutex"); // created on first use, kept for the process
    return *mutex;
}

} // namespace

void* Nursery_Alloc(size_t size) {
    std::lock_guard<Mutex> lock(NurseryMutex());
    NurseryState& n = g_Nursery;
    if (size > SIZE_MAX / 4) { // the growth arithmetic below must not wrap
        ReportRuntimeError("Memory allocation failed: Attempting to allocate %llu bytes\n",
                           static_cast<unsigned long long>(size));
        return nullptr;
    }
    size = (size + kAlign - 1) & ~(kAlign - 1);
    char* block;
    size_t room;
    if (n.left < size) {
        n.chunkSize = n.chunkSize * 3 / 2;
        if (n.chunkSize < size) n.chunkSize = size * 3 / 2;
        auto* chunk = static_cast<char*>(MemMgr_Alloc(n.chunkSize + kLinkSize));
        if (!chunk) return nullptr; // reported by the memory manager
        memcpy(chunk, &n.extraChunks, sizeof(char*));
        n.extraChunks = chunk;
        block = chunk + kLinkSize;
        room = n.chunkSize;
    } else {
        block = n.position;
        room = n.left;
    }
    n.last = block;
    n.lastSize = size;
    n.position = block + size;
    n.left = room - size;
    return block;
}

void Nursery_Free(void* block) {
    std::lock_guard<Mutex> lock(NurseryMutex());
    NurseryState& n = g_Nursery;
    if (!block || block != n.last) return;
    n.position = n.last;
    n.left += n.lastSize;
    n.last = nullptr; // given back once; a second free of it is ignored
    n.lastSize = 0;
}

void Nursery_Reset() {
    std::lock_guard<Mutex> lock(NurseryMutex());
    NurseryState& n = g_Nursery;
    while (n.extraChunks) {
        char* next;
        memcpy(&next, n.extraChunks, sizeof(char*));
        MemMgr_Free(n.extraChunks);
        n.extraChunks = next;
    }
    if (n.chunkSize != n.baseSize) {
        // The old contents are dead: free and allocate rather than copy them.
        MemMgr_Free(n.base);
        n.base = static_cast<char*>(MemMgr_Alloc(n.chunkSize));
        n.baseSize = n.base ? n.chunkSize : 0;
        if (!n.base) n.chunkSize = 0;
    }
    n.position = n.base;
    n.left = n.baseSize;
    n.last = nullptr;
    n.lastSize = 0;
}
