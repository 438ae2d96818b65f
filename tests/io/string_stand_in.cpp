// Weak stand-ins for the string setters of the value layer, so these tests link before the
// string records are in. The runtime's own definitions replace them; delete this file then.
#include <cstring>

#include "runtime/memory_manager.h"
#include "runtime/string_record.h"

__attribute__((weak)) RefCountedString* RefString_Create(const char* text, uint32_t length) {
    auto* copy = static_cast<char*>(MemMgr_AllocNoClear(static_cast<uint64_t>(length) + 1));
    if (length > 0) memcpy(copy, text, length);
    copy[length] = '\0';
    return new RefCountedString{copy, 1, length};
}

__attribute__((weak)) void RValue_SetStringLength(RValue* v, const char* text, uint32_t length) {
    RValue_Release(v);
    v->pString = text != nullptr ? RefString_Create(text, length) : new RefCountedString{nullptr, 1, 0};
    v->kind = VALUE_STRING;
    v->flags = 0;
}

__attribute__((weak)) void RValue_SetString(RValue* v, const char* text) {
    RValue_SetStringLength(v, text, text != nullptr ? static_cast<uint32_t>(strlen(text)) : 0);
}
