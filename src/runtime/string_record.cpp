#include "runtime/string_record.h"

#include <cstring>

#include "runtime/memory_manager.h"

const char* EmptyText() { return ""; }
void RefString_AddRef(RefCountedString* r) { __atomic_add_fetch(&r->count, 1, __ATOMIC_RELAXED); }
void RefString_Release(RefCountedString* r) {
    MemoryManager_Lock();
    if (--r->count == 0) {
        if (!(r->length & STRING_NOT_OWNED)) MemMgr_Free(const_cast<char*>(r->text));
        delete r;
    }
    MemoryManager_Unlock();
}
