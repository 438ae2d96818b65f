// Buffer_CopyMemory: block bytes into a buffer, with growth and wrapping on either side.
#include <cstring>

#include "io/buffer.h"

namespace {

// Raises the used size to cover [.., end) of the destination, at most its size.
void RaiseUsed(IBuffer* dest, int64_t end) {
    if (end > dest->usedSize) dest->usedSize = static_cast<uint32_t>(end < dest->size ? end : dest->size);
}

} // namespace

int Buffer_CopyMemory(IBuffer* dest, const void* src, int srcLength, int srcOffset, int count, int destOffset,
                      bool mayGrow, bool destWraps, bool srcWraps) {
    if (!dest || !src || srcLength <= 0 || srcOffset >= srcLength) return -1;
    int64_t n = count < 0 ? srcLength : count;
    int64_t from = srcOffset;
    bool wrapSource = false;
    if (srcWraps) {
        while (from < 0) from += srcLength;
        wrapSource = from + n > srcLength;
    } else {
        if (from < 0) from = 0;
        if (n > srcLength - from) n = srcLength - from;
    }

    int64_t to = destOffset > 0 ? destOffset : 0;
    bool wrapDest = false;
    if (mayGrow && dest->kind == BUFFER_GROW) {
        const int64_t end = to + n;
        if (end > BUFFER_MAX_SIZE) return -1;
        if (end > dest->size) {
            dest->Resize(static_cast<int>(end));
            if (end > dest->size) return -1; // the block could not be enlarged
        }
    } else {
        if (dest->size == 0) return -1;
        if (destWraps) {
            to = destOffset % static_cast<int64_t>(dest->size);
            if (to < 0) to += dest->size;
            wrapDest = to + n > dest->size;
        } else {
            if (to >= dest->size) return -1;
            if (n > dest->size - to) n = dest->size - to;
        }
    }

    const auto* bytes = static_cast<const uint8_t*>(src);
    if (!wrapSource && !wrapDest) {
        if (n > 0) memmove(dest->data + to, bytes + from, static_cast<size_t>(n));
        to += n;
        RaiseUsed(dest, to);
        return static_cast<int>(to);
    }
    while (n > 0) {
        int64_t piece = n;
        if (piece > dest->size - to) piece = dest->size - to;
        if (piece > srcLength - from) piece = srcLength - from;
        memmove(dest->data + to, bytes + from, static_cast<size_t>(piece));
        n -= piece;
        to += piece;
        RaiseUsed(dest, to);
        to %= dest->size;
        from = (from + piece) % srcLength;
    }
    return static_cast<int>(to);
}
