// The runtime's single allocator.
//
// Requests of up to 8, 16, 32, 64, 128, 256 or 512 bytes, and of exactly 16384 bytes, come from
// fixed-size pools (CBucket); every other request is a guarded block: a C heap block with a
// 32-byte header {reserved 8, size low 32 bits, 0xDEADC0DE, 0xBAADB00B, reserved 8, reserved 4}
// in front of the caller's bytes. Pool items carry no header: the owning pool is found by binary
// search over the sorted chunk ranges. Before MemoryManager_Init every request is a guarded block.
//
// Lock order: address lock, then a bucket lock, then the global lock or the range-table lock.
// "MemoryManagerMutex" (string reference counts) is independent of all of them.
#pragma once

#include <cstddef>
#include <cstdint>

void* MemoryManager_Alloc(uint64_t size, const char* file, int line, bool clear);
void* MemoryManager_AllocAligned(uint64_t size, uint64_t alignment, const char* file, int line);
void* MemoryManager_Realloc(void* p, uint64_t size, const char* file, int line, bool clear);
void MemoryManager_ReallocInto(void** place, uint64_t size, const char* file, int line);
void MemoryManager_FreeBlock(void* p, bool skipAddressLock);
void MemoryManager_Free(void* p);
bool MemoryManager_IsOwnBlock(const void* p);

// Called with (context, name, value) for each non-zero figure, in the order "totalUsed", "free",
// "peakUsage"; the result of the last call is ReportStats' result.
using MemoryStatsCallback = bool (*)(void* context, const char* name, int64_t value);
bool MemoryManager_ReportStats(MemoryStatsCallback callback, void* context, bool quiet);
void Debug_GetMemoryUsage(int64_t* total, int64_t* free, int64_t* peak);

void MemoryManager_Init();
void MemoryManager_InitMutex();
void MemoryManager_Lock();
void MemoryManager_Unlock();

// Current and peak bytes held in guarded blocks.
int64_t MemoryManager_CurrentBytes();
int64_t MemoryManager_PeakBytes();
// Item size of the pool that owns p, or 0 when p is not a pool item.
uint32_t MemoryManager_PoolItemSize(const void* p);

// The pool template. `registered` buckets serve the size classes and record their chunks in the
// chunk range table; unregistered ones serve their owner directly (value cells, VM stack blocks).
class CBucketBase {
public:
    virtual bool ValidateFreeList() = 0;
    virtual uint32_t ItemSize() const = 0;
    virtual bool Free(void* item) = 0;
    virtual void* Alloc(bool clear) = 0;
    virtual int32_t FreeCount() const = 0;
};

// The two unregistered pools other parts of the runtime use.
CBucketBase& ValueCellPool();  // 16-byte cells, 1 MiB chunks
CBucketBase& VMStackPool();    // 32768-byte stack blocks, 1 MiB chunks
int64_t ValueCellPool_Bytes(); // bytes of free value cells

// Allocation macros of the runtime: the call site's file and line go with every request.
#define MemMgr_Alloc(size) MemoryManager_Alloc((size), __FILE__, __LINE__, true)
#define MemMgr_AllocNoClear(size) MemoryManager_Alloc((size), __FILE__, __LINE__, false)
#define MemMgr_Realloc(p, size) MemoryManager_Realloc((p), (size), __FILE__, __LINE__, true)
#define MemMgr_Free(p) MemoryManager_Free(p)
