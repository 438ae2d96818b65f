// The growable pointer arrays of the runner core, and removal from counted pointer lists.
//
// cArray holds {virtual operations, 64-bit length, items}. Slot 1 of the virtual operations
// releases one element: the plain cArray only clears the pointer (it does not own the elements);
// cArrayOwning deletes the element, then clears it. Items come from the memory manager.
// Main thread only.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/memory_manager.h"

template <typename T>
class cArray {
public:
    cArray() = default;
    cArray(const cArray&) = delete;
    cArray& operator=(const cArray&) = delete;
    virtual ~cArray() { ReleaseAll(); }

    virtual void ReleaseElement(int64_t i) { items[i] = nullptr; }

    // Releases the elements from n on, resizes the items to n pointers (none for n <= 0) and
    // clears the new slots.
    void SetLength(int64_t n) {
        if (n < 0) n = 0;
        for (int64_t i = n; i < length; ++i) ReleaseElement(i);
        if (n == 0) {
            MemMgr_Free(items);
            items = nullptr;
        } else {
            items = static_cast<T**>(MemMgr_Realloc(items, static_cast<uint64_t>(n) * sizeof(T*)));
            if (n > length) std::memset(items + length, 0, static_cast<size_t>(n - length) * sizeof(T*));
        }
        length = n;
    }

    void ReleaseAll() {
        for (int64_t i = 0; i < length; ++i) ReleaseElement(i);
        MemMgr_Free(items);
        items = nullptr;
        length = 0;
    }

    T*& operator[](int64_t i) { return items[i]; }

    int64_t length = 0;
    T** items = nullptr;
};

template <typename T>
class cArrayOwning : public cArray<T> {
public:
    // Released here: the base destructor would only reach the base's ReleaseElement.
    ~cArrayOwning() override { this->ReleaseAll(); }

    void ReleaseElement(int64_t i) override {
        delete this->items[i];
        this->items[i] = nullptr;
    }
};

// Removes every occurrence of entry from the counted list, keeping the order of the rest, and
// shortens the count by the number removed. Answers whether any was found.
template <typename T, typename Count>
bool List_Remove(T** items, Count* count, const T* entry) {
    Count kept = 0;
    for (Count i = 0; i < *count; ++i)
        if (items[i] != entry) items[kept++] = items[i];
    bool found = kept != *count;
    *count = kept;
    return found;
}
