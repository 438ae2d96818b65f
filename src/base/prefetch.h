// Fetching a cache line ahead for writing.
#pragma once

// Fetches the line holding `p` for writing. Memory last written on another thread (records, maps
// and cells the collector thread recycled, chunks the supply thread filled): a plain fetch leaves
// that core a shared copy, and the first store here then waits for it to be given up as well.
// Null is passed over.
inline void PrefetchForWrite(const void* p) {
    if (!p) return;
#if defined(__x86_64__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}
