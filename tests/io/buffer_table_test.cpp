#include <gtest/gtest.h>

#include <cstring>

#include "io/buffer.h"
#include "io/buffer_table.h"
#include "runtime/error_report.h"

namespace {

TEST(BufferTable, SlotsAreReusedAndKindsChooseTheClass) {
    const int32_t a = BufferManager_CreateBuffer(8, BUFFER_FIXED, 3);
    const int32_t b = BufferManager_CreateBuffer(8, BUFFER_FAST, 1);
    ASSERT_NE(GetIBuffer(a), nullptr);
    EXPECT_EQ(GetIBuffer(a)->alignment, 4u);
    EXPECT_NE(dynamic_cast<Buffer_Fast*>(GetIBuffer(b)), nullptr);
    FreeBuffer(a);
    EXPECT_EQ(GetIBuffer(a), nullptr);
    EXPECT_EQ(BufferManager_CreateBuffer(1, BUFFER_GROW, 1), a);
    EXPECT_EQ(GetIBuffer(-1), nullptr);
    EXPECT_EQ(GetIBuffer(100000), nullptr);
    try {
        BufferManager_CreateBuffer(8, 9, 1);
        ADD_FAILURE() << "no error";
    } catch (const RuntimeErrorException& e) {
        EXPECT_EQ(e.message(),
                  "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, "
                  "buffer_fast, buffer_vbuffer");
    }
    Buffer_FreeAll();
    EXPECT_EQ(Buffer_LiveCount(), 0);
}

TEST(BufferTable, CopyMemoryGrowsClipsAndWraps) {
    const char* src = "abcdefgh";
    struct Case {
        int kind;
        int size;
        int srcOffset, count, destOffset;
        bool mayGrow, destWraps, srcWraps;
        int result;
        const char* contents; // the destination afterwards ('.' for zero)
        uint32_t used;
    };
    const Case cases[] = {
        {BUFFER_FIXED, 4, 0, 3, 4, false, false, false, -1, "....", 0},   // at its size: refused
        {BUFFER_FIXED, 4, 0, 8, 1, false, false, false, 4, ".abc", 4},    // clipped to the room
        {BUFFER_GROW, 4, 2, 3, 6, true, false, false, 9, "......cde", 9}, // grown to the exact end
        {BUFFER_WRAP, 4, 0, 6, 2, false, true, false, 0, "cdef", 4},      // continues at byte 0
        {BUFFER_WRAP, 4, 0, 3, -3, false, true, false, 4, ".abc", 4},     // negative offset raised
        {BUFFER_FIXED, 8, 6, 4, 0, false, false, true, 4, "ghab....", 4}, // the source wraps
        {BUFFER_FIXED, 4, 8, 1, 0, false, false, false, -1, "....", 0},   // past the source
        {BUFFER_FIXED, 4, -2, -1, 0, false, false, false, 4, "abcd", 4},  // whole source, clipped
    };
    for (const Case& c : cases) {
        IBuffer* buffer = new Buffer_Standard(c.size, c.kind, 1);
        EXPECT_EQ(Buffer_CopyMemory(buffer, src, 8, c.srcOffset, c.count, c.destOffset, c.mayGrow,
                                    c.destWraps, c.srcWraps),
                  c.result)
            << c.contents;
        std::string contents;
        for (uint32_t i = 0; i < buffer->size; ++i)
            contents += buffer->data[i] ? static_cast<char>(buffer->data[i]) : '.';
        EXPECT_EQ(contents, c.contents);
        EXPECT_EQ(buffer->usedSize, c.used) << c.contents;
        delete buffer;
    }
    EXPECT_EQ(Buffer_CopyMemory(nullptr, src, 8, 0, 1, 0, false, false, false), -1);
}

} // namespace
