#include "io/allow_list.h"

#include <clocale>
#include <cstring>
#include <cwctype>

#include "base/memory_manager.h"

AllowList ReadAllowList;
AllowList WriteAllowList;

namespace {

// The next code point of UTF-8 text (not validated: a stray byte reads as itself).
uint32_t NextCodePoint(const unsigned char*& p) {
    const uint32_t lead = *p++;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra) c = c << 6 | (*p++ & 0x3F);
    return c;
}

// Lower case by the Unicode mapping, whatever the process's locale (the C locale maps ASCII only).
wint_t Lower(uint32_t c) {
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (unicode) return towlower_l(static_cast<wint_t>(c), unicode);
    return c < 0x80 ? static_cast<wint_t>(towlower(static_cast<wint_t>(c))) : static_cast<wint_t>(c);
}

// Whole texts equal with code points lower-cased (16-bit mapping, as the platform lower-cases).
bool EqualNoCase(const char* a, const char* b) {
    auto* pa = reinterpret_cast<const unsigned char*>(a);
    auto* pb = reinterpret_cast<const unsigned char*>(b);
    while (*pa && *pb) {
        const uint32_t ca = NextCodePoint(pa);
        const uint32_t cb = NextCodePoint(pb);
        if (ca == cb) continue;
        if (ca > 0xFFFF || cb > 0xFFFF || Lower(ca) != Lower(cb)) return false;
    }
    return *pa == *pb;
}

bool PrefixMatches(const AllowListEntry* entry, const char* path) {
    return strncmp(path, entry->path, strlen(entry->path)) == 0;
}

} // namespace

const char* AllowList_Add(AllowList& list, const char* path, bool prefix) {
    const size_t length = path ? strlen(path) : 0;
    auto* entry = static_cast<AllowListEntry*>(MemMgr_Alloc(sizeof(AllowListEntry)));
    entry->path = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    if (length) memcpy(entry->path, path, length);
    entry->path[length] = '\0';
    entry->prefix = prefix;
    entry->next = list.head;
    __atomic_store_n(&list.head, entry, __ATOMIC_RELEASE); // readers on other threads see it whole
    return entry->path;
}

bool PathMatchesAllowList(const AllowList& list, const char* path) {
    if (!path) return false;
    for (const AllowListEntry* e = __atomic_load_n(&list.head, __ATOMIC_ACQUIRE); e; e = e->next)
        if (e->prefix ? PrefixMatches(e, path) : EqualNoCase(path, e->path)) return true;
    return false;
}

bool AllowList_MatchPrefix(const AllowList& list, const char* path) {
    if (!path) return false;
    for (const AllowListEntry* e = __atomic_load_n(&list.head, __ATOMIC_ACQUIRE); e; e = e->next)
        if (e->prefix && PrefixMatches(e, path)) return true;
    return false;
}

void AllowList_Free(AllowList& list) {
    for (AllowListEntry* e = list.head; e;) {
        AllowListEntry* next = e->next;
        MemMgr_Free(e->path);
        MemMgr_Free(e);
        e = next;
    }
    list.head = nullptr;
}
