#include <gtest/gtest.h>

#include <cstring>

#include "base/memory_manager.h"
#include "runtime/array.h"

namespace {

// Growth through a pool item and then within it: every byte past the old contents reads zero.
TEST(MemoryRealloc, GrowthWithinAPoolItemReadsZero) {
    MemoryManager_Init();
    const bool bypass = MemoryManager_PoolBypass();
    MemoryManager_SetPoolBypass(false);
    for (uint64_t first : {24u, 48u, 80u, 200u}) {
        auto* p = static_cast<unsigned char*>(MemMgr_Alloc(first));
        memset(p, 0xAB, first);
        p = static_cast<unsigned char*>(MemMgr_Realloc(p, first + 8));
        const uint64_t item = MemoryManager_PoolItemSize(p);
        ASSERT_GT(item, 0u) << first;
        p = static_cast<unsigned char*>(MemMgr_Realloc(p, item));
        for (uint64_t i = first; i < item; ++i) ASSERT_EQ(p[i], 0) << first << " byte " << i;
        MemMgr_Free(p);
    }
    MemoryManager_SetPoolBypass(bypass);
}

TEST(MemoryRealloc, GrownArrayElementsAreTheNumberZero) {
    MemoryManager_Init();
    RValueArray* array = Array_Create();
    Array_SetLength(array, 3);
    Array_SetLength(array, 5);
    Array_SetLength(array, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(array->items[i].kind, static_cast<uint32_t>(VALUE_REAL)) << i;
        EXPECT_EQ(array->items[i].val, 0.0) << i;
    }
}

} // namespace
