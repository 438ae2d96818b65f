// The global operator new/delete family, routed through the memory manager. Linked into every
// program as an object (not from an archive) when SKARROW_REPLACE_NEW is on; the sanitizer build
// keeps the C++ runtime's own so that AddressSanitizer sees every heap block.
//
// Every new returns zero-filled memory. The manager gives null for a request of 0 bytes, but C++
// requires new(0) to return a distinct non-null pointer each time, so such requests ask for 1 byte
// (an 8-byte pool item once the pools are on). A failed request has already been reported by the
// manager (on the main thread that report raises the script error itself); if the report returns,
// the throwing forms throw std::bad_alloc and the non-throwing forms return null.
#include <cstring>
#include <new>

#include "base/memory_manager.h"

namespace {

constexpr const char* kCallSite = "Platform/MemoryManager";

inline size_t AtLeastOne(size_t size) {
    return size ? size : 1;
}

void* NewBlock(size_t size, int line) {
    void* p = MemoryManager_Alloc(AtLeastOne(size), kCallSite, line, true);
    if (!p) throw std::bad_alloc();
    return p;
}

void* NewBlockNoThrow(size_t size) noexcept {
    try {
        return MemoryManager_Alloc(AtLeastOne(size), kCallSite, 1272, true);
    } catch (...) {
        return nullptr; // the failure report's script error may not leave a non-throwing new
    }
}

void* NewAlignedBlockNoThrow(size_t size, std::align_val_t alignment, int line) noexcept {
    size = AtLeastOne(size);
    void* p = MemoryManager_AllocAligned(size, static_cast<uint64_t>(alignment), kCallSite, line);
    if (p) memset(p, 0, size); // aligned blocks are never cleared by the manager
    return p;
}

void* NewAlignedBlock(size_t size, std::align_val_t alignment, int line) {
    void* p = NewAlignedBlockNoThrow(size, alignment, line);
    if (!p) throw std::bad_alloc();
    return p;
}

inline void DeleteBlock(void* p) noexcept {
    MemoryManager_FreeBlock(p, false);
}

} // namespace

void* operator new(size_t size) {
    return NewBlock(size, 1246);
}
void* operator new[](size_t size) {
    return NewBlock(size, 1252);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size);
}

void* operator new(size_t size, std::align_val_t alignment) {
    return NewAlignedBlock(size, alignment, 1246);
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return NewAlignedBlock(size, alignment, 1252);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewAlignedBlockNoThrow(size, alignment, 1272);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewAlignedBlockNoThrow(size, alignment, 1272);
}

void operator delete(void* p) noexcept {
    DeleteBlock(p);
}
void operator delete[](void* p) noexcept {
    DeleteBlock(p);
}
void operator delete(void* p, size_t) noexcept {
    DeleteBlock(p);
}
void operator delete[](void* p, size_t) noexcept {
    DeleteBlock(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    DeleteBlock(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    DeleteBlock(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    DeleteBlock(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    DeleteBlock(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    DeleteBlock(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    DeleteBlock(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    DeleteBlock(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    DeleteBlock(p);
}
