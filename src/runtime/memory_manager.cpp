#include "runtime/memory_manager.h"

#include <cstdlib>
#include <cstring>

void* MemoryManager_Alloc(uint64_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    return clear ? calloc(1, size) : malloc(size);
}
void* MemoryManager_Realloc(void* p, uint64_t size, const char*, int, bool) { return realloc(p, size); }
void MemoryManager_FreeBlock(void* p, bool) { free(p); }
void MemoryManager_Free(void* p) { free(p); }
void MemoryManager_Lock() {}
void MemoryManager_Unlock() {}
