// Test-only: the string setters live with the string runtime, which this branch does not link
// yet. Weak, so the runtime's own definition takes over once it is linked.
#include <cstring>

#include "runtime/memory_manager.h"
#include "runtime/string_record.h"
#include "runtime/value.h"

__attribute__((weak)) void RValue_SetString(RValue* v, const char* text) {
    RValue_Release(v);
    uint32_t length = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    char* copy = nullptr;
    if (text) {
        copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
        std::memcpy(copy, text, length + 1);
    }
    v->pString = new RefCountedString{copy, 1, length};
    v->flags = 0;
    v->kind = VALUE_STRING;
}
