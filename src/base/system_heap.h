// The C heap beneath the memory manager's guarded blocks, as the manager uses it by default.
//
// Requests above 512 bytes are rounded up to a size class, four per power of two (640, 768, 896,
// 1024, 1280 ...), and a released block of a class is kept on that class's free list for the next
// request of the class, so the memory of large texts and arrays stays mapped and faulted in rather
// than going back to the system at every release. At most kSystemHeapKeptBytes are kept; blocks
// above kSystemHeapLargestKept, and everything past the bound, go back to the C heap at once.
// Requests of 512 bytes or less (guarded blocks made before the pools are on) are taken exactly
// and never kept.
//
// Fresh blocks of 2 MiB and more ask the system for huge pages on the whole 2 MiB pages inside
// them, so first touching a large block faults far fewer pages.
//
// Blocks from 1 MiB to 256 MiB take a slot of one reserved address range each (their size still
// rounded to its class): there they grow and shrink where they lie, copying nothing, and a
// released slot keeps its pages for the next large block (a thread takes the slot it released
// last, else the one released longest ago). The pages a slot holds past its block count as kept
// bytes, within the same bound. Pool chunks (SystemHeap_AllocLasting) come from a range of their
// own, one after the other, so making one never changes the address space. Without the range
// (it could not be reserved, or every slot is taken) such blocks come from the C heap.
//
// Under the sanitizers nothing is kept (their heap must see every release) and there is no range;
// classes still apply.
// Any thread may call these.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint64_t kSystemHeapKeptBytes = uint64_t{256} << 20;
constexpr uint64_t kSystemHeapLargestKept = uint64_t{64} << 20;

void* SystemHeap_Alloc(size_t bytes, bool clear);
// A block that is seldom or never released (a pool's chunk), from a range of addresses reserved for
// such blocks alone, unrounded; from SystemHeap_Alloc when the range is full or could not be
// reserved. With faultedInOnly (a caller that must not wait) it comes from pages populated ahead
// (SystemHeap_PopulateLasting) or else from small pages populated at once, never from a huge page
// yet to be faulted in. Released through SystemHeap_Free, its pages go back to the system.
void* SystemHeap_AllocLasting(size_t bytes, bool faultedInOnly);
// Faults in the next pages of the lasting range (a huge page's worth at most) until the pages past
// the blocks handed out so far are as many as those blocks take, at least `ahead` and at most eight
// times that (the most once a caller that must not wait found too few after population began: a
// program's first chunks do not count), so that a chunk taken on a thread that must not wait finds
// its pages there. True when it faulted some in.
// For the one thread that supplies the pools.
bool SystemHeap_PopulateLasting(size_t ahead);
void SystemHeap_Free(void* block);
// Resizes a block to the class of `bytes`: a block in a slot stays where it is, and the C heap
// extends a smaller block where it lies when it can.
void* SystemHeap_Realloc(void* block, size_t bytes);
// The bytes a block of SystemHeap_Alloc can hold: its class's size (the request when unrounded).
size_t SystemHeap_BlockBytes(void* block);
// Bytes held on the free lists and by the slots past their blocks, ready for reuse.
int64_t SystemHeap_KeptBytes();
// Bytes the slots hold, their blocks' and the kept ones (the C heap's own figures leave them out).
int64_t SystemHeap_RangeBytes();
// Gives every kept block and the pages of every released slot back to the system, so the kept bytes
// start from zero (tests whose figures depend on the bound not being reached).
void SystemHeap_ReleaseKept();
// The class size a request is rounded to.
size_t SystemHeap_ClassBytes(size_t bytes);
// Tunes the C heap for the manager: no trimming of the heap's top at every release, large blocks
// from the heap rather than fresh mappings, and the top grown in steps of 64 MiB of addresses (its
// pages still faulted in only when written). Once, from MemoryManager_Init.
void SystemHeap_Configure();
