// The process's single allocator (the runtime's values, strings and objects, and every layer above).
//
// Requests of up to 8, 16, 32, 64, 128, 256 or 512 bytes, and of exactly 16384 bytes, come from
// fixed-size pools (CBucket, base/memory_bucket.h); every other request is a guarded block: a
// C heap block with a 32-byte header in front of the caller's bytes:
//   [0]  8 bytes  0                 [8]  4 bytes  size, low 32 bits
//   [12] 4 bytes  0xDEADC0DE        [16] 4 bytes  0xBAADB00B
//   [20] 8 bytes  0                 [28] 4 bytes  size, high 32 bits
// so a pointer is a guarded block when the guard words stand 20 and 16 bytes before it. The true
// size is low | high << 32: blocks of 4 GiB and more are copied and counted by their whole size.
// Pool items carry no header: the owning pool is found by binary search over the sorted chunk
// ranges. An aligned block whose address moved carries 0x1234ABCD and (distance | 1 << 31) in the
// two words before it.
//
// Start-up: everything here works from static initialisers (constant-initialised state, the C
// heap underneath). Before MemoryManager_Init every request is a guarded block; blocks taken then
// are still recognised by their header when freed later. Runner_Init calls MemoryManager_Init;
// test and benchmark binaries that want the pools call it themselves (it is idempotent).
//
// Lock order: address lock, then a bucket lock, then the global lock or the range-table lock.
// "MemoryManagerMutex" (handing string records between threads) is independent of all of them.
#pragma once

#include <cstddef>
#include <cstdint>

// Null for size 0. With clear set the whole block reads as zero. A failed request is reported
// (usage figures on the error console, then Base_ReportError: a runtime error once the runtime's
// hook is in) and gives null if that returns.
void* MemoryManager_Alloc(uint64_t size, const char* file, int line, bool clear);
// Power-of-two alignment; never clears and makes no failure report; null for size 0.
void* MemoryManager_AllocAligned(uint64_t size, uint64_t alignment, const char* file, int line);
// Pool and guarded blocks only (an aligned block is only ever freed). A pool block's old size is
// its item size, so a new size equal to it keeps the pointer. A guarded block whose C heap block
// has room for the new size (its size class) keeps its pointer too, unless the new size belongs to
// a pool or is under half the room. Size 0 frees and gives null; a failed allocation gives null
// and keeps the old block. With clear set, growth reads as zero.
void* MemoryManager_Realloc(void* p, uint64_t size, const char* file, int line, bool clear);
void MemoryManager_ReallocInto(void** place, uint64_t size, const char* file, int line);
// Growths expected soon, prepared off the calling thread: the supply thread takes a block of
// `size` bytes from the default C heap and faults its pages in, so that the growth moves into ready
// pages rather than faulting them in one by one. Each growing structure owns one of the slots, and
// a slot holds one block: asking for another size drops the one before, and size 0 asks for none.
// Until taken a block is in no figure, as ready chunks are. One thread at a time per slot (the
// owner of the growing block).
constexpr int32_t kPreparedBlockSlots = 4;
void MemoryManager_PrepareBlock(int32_t slot, uint64_t size);
// The size of the block ready in the slot, 0 when none is; a hint, as the supply thread may replace
// it meanwhile (a growth of that size may still take the ordinary way).
uint64_t MemoryManager_PreparedSize(int32_t slot);
// MemoryManager_Realloc without clearing, except that a guarded block that cannot grow within its
// C heap block moves into the slot's block when that is ready and of exactly `size` bytes, and a
// pool item or a first allocation (p null) of that size takes it as well (the pool item goes back to
// its pool). The figures change as the C heap's own reallocation changes them: by the difference of
// the sizes (by `size` from a pool item or a first allocation).
// Without keep the contents are not kept (not copied when the block moves, and the ordinary way
// frees the block and allocates another).
void* MemoryManager_ReallocPrepared(int32_t slot, void* p, uint64_t size, bool keep, const char* file,
                                    int line);
// Pool, guarded or aligned block; a pointer that is none of them goes to the C heap's free.
void MemoryManager_FreeBlock(void* p, bool skipAddressLock);
void MemoryManager_Free(void* p);
// True for a guarded block or an aligned block over one; pool items and null give false.
bool MemoryManager_IsOwnBlock(const void* p);

// Called with (context, name, value) for each non-zero figure, in the order "totalUsed", "free",
// "peakUsage"; the result of the last call is ReportStats' result (false when none was made).
// Unless quiet, the figures are also printed on the error console.
using MemoryStatsCallback = bool (*)(void* context, const char* name, int64_t value);
bool MemoryManager_ReportStats(MemoryStatsCallback callback, void* context, bool quiet);
// total = C heap bytes in use minus the free pool items (with those the runtime keeps for reuse),
// the free value cells and the released blocks the C heap keeps for reuse; free = those free
// bytes; peak = the guarded-block peak, raised to total when total is larger. Chunks made ready for
// the pools and not yet linked into one (base/memory_bucket.h) are in no figure. Any may be null.
void Debug_GetMemoryUsage(int64_t* total, int64_t* free, int64_t* peak);
// The two free amounts of the last Debug_GetMemoryUsage (for the debugger's memory report); the
// kept C heap blocks count with the pools.
void MemoryManager_LastFreeAmounts(int64_t* poolFree, int64_t* valueCellFree);

// Turns the pools on. Idempotent.
void MemoryManager_Init();
// While bypassed, pool-sized requests are guarded blocks too, so every release reaches the C heap.
// Under AddressSanitizer the pools are bypassed from the start: a released pool item is handed out
// again at once, so a write through a stale pointer would land unseen in the item's next owner,
// whereas the sanitizer keeps a released heap block poisoned and reports the write with the stacks
// of the allocation and the release. Tests of the pools themselves turn the bypass off. Switching
// is safe at any time: a block is released by what it is, not by the setting.
void MemoryManager_SetPoolBypass(bool bypass);
bool MemoryManager_PoolBypass();
// "MemoryManagerMutex": created by InitMutex or the first Lock; lives for the process.
void MemoryManager_InitMutex();
void MemoryManager_Lock();
void MemoryManager_Unlock();

// Current and peak bytes held in guarded blocks (pool chunks included).
int64_t MemoryManager_CurrentBytes();
int64_t MemoryManager_PeakBytes();
// Item size of the registered pool that owns p, or 0 when p is not a pool item.
uint32_t MemoryManager_PoolItemSize(const void* p);
// The bytes a block of the manager holds: a pool item's item size, a guarded block's size; 0 for
// null and for anything else (a foreign pointer, an aligned block). Growing texts in place use it.
uint64_t MemoryManager_BlockSize(const void* p);
// Walks the free list of every pool; a free item outside its pool's chunks stops the process.
bool MemoryManager_ValidatePools();
// Tests: waits until the supply thread has answered every request made so far (base/memory_bucket.h);
// at once when it is not running.
void MemoryManager_WaitForSupply();
// How many chunks the supply made ready have been linked into their pools since the process began.
int64_t MemoryManager_ReadyChunksLinked();

// The C heap beneath guarded blocks, replaceable so tests can inject failures or stand-in blocks.
// Swap it only while no other thread allocates, and restore the previous one afterwards. The
// default one keeps released blocks for reuse in size classes (base/system_heap.h). blockBytes
// tells how many bytes a block it gave can hold, so a reallocation can grow in place; null: the
// blocks are exactly as large as asked.
struct MemoryManagerSystemHeap {
    void* (*alloc)(size_t bytes, bool clear);
    void (*free)(void* block);
    size_t (*blockBytes)(void* block) = nullptr;
    // Resizes a block it gave, moving it when it must (the old block is then released); null on
    // failure, the old block kept. Null: a reallocation allocates, copies and frees.
    void* (*realloc)(void* block, size_t bytes) = nullptr;
};
MemoryManagerSystemHeap MemoryManager_SetSystemHeap(MemoryManagerSystemHeap heap);

// The two unregistered pools other parts of the runtime use (their operations are declared in
// base/memory_bucket.h). They take no part in the size classes: free their items through them.
template <uint32_t itemSize, uint32_t chunkSize, bool registered>
class CBucket;
using ValueCellBucket = CBucket<16, 1048576, false>;  // 16-byte value cells, 65535 per chunk
using VMStackBucket = CBucket<32768, 1048576, false>; // 32768-byte VM stack blocks, 31 per chunk
ValueCellBucket& ValueCellPool();
VMStackBucket& VMStackPool();
// Bytes of free value cells: the pool's, and on the main thread those of the runtime's own list.
int64_t ValueCellPool_Bytes();

// What the runtime adds to the usage figures: the value cells on its own free list in front of
// the pool, and the released pool items it keeps for its next request (a string record's block),
// counted with the pools' free items (filled by Runtime_RegisterHooks; none counted without it).
// Both belong to the main thread, so only figures taken there count them.
struct MemoryManagerHooks {
    int32_t (*valueCellFreeListCount)();
    int64_t (*keptPoolItemBytes)();
};
extern MemoryManagerHooks g_MemoryManagerHooks;

// Allocation macros of the runtime: the call site's file and line go with every request.
#define MemMgr_Alloc(size) MemoryManager_Alloc((size), __FILE__, __LINE__, true)
#define MemMgr_AllocNoClear(size) MemoryManager_Alloc((size), __FILE__, __LINE__, false)
#define MemMgr_Realloc(p, size) MemoryManager_Realloc((p), (size), __FILE__, __LINE__, true)
#define MemMgr_Free(p) MemoryManager_Free(p)
