// Copying a block's contents into the block it moves to (a growth that cannot stay where it lies).
//
// The C library's memcpy copies blocks of a few KiB and more with the processor's string move.
// On some processors (AMD Zen 3, where this was measured) that move runs fifteen times slower
// when the destination lies 16 bytes further into its page than the source: 1.8 GB/s instead of
// 45. Blocks of the heap, the pools and the chunks' range now and then lie at page offsets that
// differ by just that much (a 16-byte header on one side and none on the other), and growths then
// took that time in runs of hundreds, for as long as the same blocks were reused. The vector loop
// below has no such case; from 1 MiB the copy goes from memory to memory, and memcpy's own way
// (stores that pass the cache) is the faster there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Copies `bytes` from `source` to `destination`; the two do not overlap.
inline void BlockCopy(void* destination, const void* source, size_t bytes) {
#if defined(__SSE2__)
    constexpr size_t kLoopFrom = 2048; // below it memcpy does not use the string move
    constexpr size_t kLoopUpTo = size_t{1} << 20;
    if (bytes >= kLoopFrom && bytes < kLoopUpTo) {
        auto* to = static_cast<char*>(destination);
        const auto* from = static_cast<const char*>(source);
        // The first and last 16 bytes unaligned; the rest with aligned stores from the first
        // 16-byte boundary of the destination on.
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + bytes - 16));
        const size_t skip = 16 - (reinterpret_cast<uintptr_t>(to) & 15);
        char* d = to + skip;
        const char* s = from + skip;
        size_t left = bytes - skip;
        for (; left >= 64; left -= 64, d += 64, s += 64) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
            _mm_store_si128(reinterpret_cast<__m128i*>(d), a);
            _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), b);
            _mm_store_si128(reinterpret_cast<__m128i*>(d + 32), c);
            _mm_store_si128(reinterpret_cast<__m128i*>(d + 48), e);
        }
        for (; left >= 16; left -= 16, d += 16, s += 16)
            _mm_store_si128(reinterpret_cast<__m128i*>(d),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), head);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + bytes - 16), tail);
        return;
    }
#endif
    memcpy(destination, source, bytes);
}
