#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/memory_manager.h"
#include "runtime/nursery.h"
#include "runtime/string_record.h"
#include "runtime/value.h"

TEST(StringRecord, SetStringCopiesTextAndClearsFlags) {
    char source[] = "hello";
    ScopedRValue v;
    v.flags = VALUE_FLAG_WRITABLE;
    RValue_SetString(&v, source);
    source[0] = 'j';
    ASSERT_EQ(v.kind, VALUE_STRING);
    EXPECT_EQ(v.flags, 0u);
    EXPECT_STREQ(v.pString->text, "hello");
    EXPECT_EQ(v.pString->count, 1);
    EXPECT_EQ(v.pString->length, 5u);

    // The value's own text as the source: the old record must outlive the copy.
    RValue_SetString(&v, v.pString->text);
    EXPECT_STREQ(v.pString->text, "hello");

    RValue_SetString(&v, nullptr);
    ASSERT_NE(v.pString, nullptr);
    EXPECT_EQ(v.pString->text, nullptr);
    EXPECT_EQ(v.pString->length, 0u);
}

TEST(StringRecord, SetStringLengthTakesExactBytes) {
    ScopedRValue v;
    RValue_SetStringLength(&v, "abcdef", 3);
    EXPECT_STREQ(v.pString->text, "abc");
    EXPECT_EQ(RefString_Length(v.pString), 3u);
}

// A record held by a runtime global (a caption) read into values: each side holds its own count,
// so the text is freed once, after the last holder lets go (the sanitizer build checks both).
TEST(StringRecord, SetStringRecordSharesTheRecord) {
    RefCountedString* caption = RefString_CreateFromCString("Skarrow");
    {
        ScopedRValue a, b;
        RValue_SetStringRecord(&a, caption);
        RValue_SetStringRecord(&b, caption);
        EXPECT_EQ(a.pString, caption);
        EXPECT_EQ(caption->count, 3);
        RefString_Release(caption); // the holder lets go first
        EXPECT_STREQ(a.pString->text, "Skarrow");
        EXPECT_EQ(a.pString->count, 2);
    }

    // A value set from the record it already holds alone keeps it alive.
    ScopedRValue v;
    RValue_SetString(&v, "only");
    RValue_SetStringRecord(&v, v.pString);
    EXPECT_STREQ(v.pString->text, "only");
    EXPECT_EQ(v.pString->count, 1);

    RValue_SetStringRecord(&v, nullptr);
    EXPECT_EQ(v.kind, VALUE_STRING);
    EXPECT_EQ(v.pString, nullptr);
}

TEST(StringRecord, ScriptConstantKeepsItsLiteral) {
    static const char literal[] = "player";
    auto* constant = new ScriptStringConstant(literal);
    RefCountedString* record = constant->pString;
    EXPECT_EQ(record->text, literal); // not copied
    EXPECT_EQ(record->length, 6u | STRING_NOT_OWNED);
    EXPECT_EQ(constant->flags, 0u);

    ScopedRValue copy;
    RValue_Assign(&copy, constant);
    EXPECT_EQ(record->count, 2);
    RValue_AssignReal(&copy, 1.0);
    EXPECT_EQ(record->count, 1);
    EXPECT_STREQ(literal, "player");

    RValue keep;
    RValue_CopyInit(&keep, constant);
    delete constant; // the constant's own count goes; the copy keeps the record
    EXPECT_STREQ(keep.pString->text, "player");
    RValue_Release(&keep); // frees the record and never the literal
    EXPECT_STREQ(literal, "player");

    RValue none;
    ScriptStringConstant_Init(&none, nullptr);
    EXPECT_EQ(none.pString->text, nullptr);
    EXPECT_EQ(none.pString->length, 0u); // no ownership bit for a null literal
    RValue_Release(&none);
}

TEST(StringRecord, CountsSurviveConcurrentCopies) {
    ScopedRValue shared;
    RValue_SetString(&shared, "shared");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                RValue copy;
                RValue_CopyInit(&copy, &shared);
                RValue_Release(&copy);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared.pString->count, 1);
}

// --- TextBuffer -----------------------------------------------------------------------------------------

TEST(TextBuffer, GrowthRule) {
    struct Case {
        int32_t capacity, length, request, expected;
    };
    const Case cases[] = {
        {0, 0, 10, 15},  // empty: request x 3/2
        {15, 0, 20, 22}, // capacity x 3/2 is enough
        {15, 5, 30, 52}, // not enough: (request + length) x 3/2
        {16, 5, 10, 16}, // fits (16 - 5 - 1 >= 10): unchanged
        {16, 5, 11, 24}, // one short of the terminator
        {0, 0, 0, 1},    // a zero request on an empty buffer still yields storage
    };
    for (const Case& c : cases) {
        for (bool raw : {false, true}) {
            TextBuffer buffer;
            if (c.capacity) {
                buffer.data = raw ? static_cast<char*>(calloc(1, c.capacity))
                                  : static_cast<char*>(MemMgr_Alloc(c.capacity));
                memset(buffer.data, 'x', c.length);
            }
            buffer.capacity = c.capacity;
            buffer.length = c.length;
            char* at =
                raw ? TextBuffer_ReserveRaw(&buffer, c.request) : TextBuffer_Reserve(&buffer, c.request);
            EXPECT_EQ(buffer.capacity, c.expected)
                << c.capacity << "/" << c.length << "+" << c.request << (raw ? " raw" : "");
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(at, buffer.data + c.length);
            EXPECT_EQ(std::string(buffer.data, c.length), std::string(c.length, 'x'));
            if (raw)
                TextBuffer_FreeRaw(&buffer);
            else
                TextBuffer_Free(&buffer);
            EXPECT_EQ(buffer.data, nullptr);
            EXPECT_EQ(buffer.capacity, 0);
        }
    }
}

TEST(TextBuffer, AppendsTextAndValues) {
    TextBuffer buffer;
    TextBuffer_Append(&buffer, "x=");
    RValue number;
    RValue_InitReal(&number, 2.5);
    TextBuffer_AppendValue(&buffer, &number);
    TextBuffer_Append(&buffer, ", s=");

    // A value whose text outgrows the 256-byte temporary area.
    ScopedRValue longText;
    RValue_SetString(&longText, std::string(300, 'z').c_str());
    TextBuffer_AppendValue(&buffer, &longText);

    RValue undefined;
    RValue_InitUndefined(&undefined);
    TextBuffer_AppendValue(&buffer, &undefined);
    std::string expected = "x=2.50, s=" + std::string(300, 'z') + "undefined";
    EXPECT_EQ(buffer.length, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::string(buffer.data), expected);
    TextBuffer_Free(&buffer);
}

// --- nursery --------------------------------------------------------------------------------------------

TEST(Nursery, OnlyTheLastBlockIsGivenBack) {
    Nursery_Reset();
    char* first = static_cast<char*>(Nursery_Alloc(24));
    char* second = static_cast<char*>(Nursery_Alloc(24));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    memset(first, 'a', 24);
    memset(second, 'b', 24);

    Nursery_Free(first); // not the last: ignored
    char* third = static_cast<char*>(Nursery_Alloc(8));
    EXPECT_NE(third, first);
    EXPECT_EQ(first[0], 'a');
    EXPECT_EQ(second[0], 'b');

    Nursery_Free(third);
    EXPECT_EQ(Nursery_Alloc(8), third); // its bytes were given back
    Nursery_Free(third);
    Nursery_Free(third); // a second free of the same block changes nothing
    char* fourth = static_cast<char*>(Nursery_Alloc(8));
    char* fifth = static_cast<char*>(Nursery_Alloc(8));
    EXPECT_EQ(fourth, third);
    EXPECT_NE(fifth, third);
    Nursery_Reset();
}

TEST(Nursery, ResetKeepsTheLargestNeedAndAlignsBlocks) {
    Nursery_Reset();
    // Many small blocks spill into extra chunks; after the reset the base block holds them all.
    std::vector<char*> blocks;
    for (int i = 0; i < 100; ++i) {
        auto* b = static_cast<char*>(Nursery_Alloc(13));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
        memset(b, i, 13);
        blocks.push_back(b);
    }
    for (int i = 0; i < 100; ++i) EXPECT_EQ(blocks[i][12], static_cast<char>(i)); // no overlap

    Nursery_Reset();
    char* start = static_cast<char*>(Nursery_Alloc(16));
    char* next = static_cast<char*>(Nursery_Alloc(16));
    EXPECT_EQ(next, start + 16); // contiguous in the regrown base block
    Nursery_Reset();
    EXPECT_EQ(Nursery_Alloc(16), start); // the base block is reused frame after frame
    Nursery_Reset();
}

// `s += t` on a record the value alone holds grows that record's text in place, geometrically: a
// long run of appends keeps one record and moves its text only a logarithmic number of times. A
// record someone else holds, or a script constant's, is never written: the value gets a new one.
TEST(StringRecord, AppendGrowsASoleRecordInPlaceAndCopiesAShared) {
    MemoryManager_Init();
    ScopedRValue s;
    RValue_SetString(&s, "x");
    RefCountedString* record = s.pString;
    std::string expected = "x";
    int moves = 0;
    const char* text = record->text;
    for (int i = 0; i < 20000; ++i) {
        RefString_Append(&s, "ab", 2);
        expected += "ab";
        if (record->text != text) ++moves;
        text = record->text;
    }
    EXPECT_EQ(s.pString, record);
    EXPECT_EQ(std::string(record->text), expected);
    EXPECT_EQ(RefString_Length(record), expected.size());
    EXPECT_LE(moves, 20);
    EXPECT_GE(MemoryManager_BlockSize(record->text), expected.size() + 1);

    // s += s reads its own text, also when that text moves to a larger block.
    ScopedRValue twice;
    RValue_SetString(&twice, "abc");
    for (int i = 0; i < 6; ++i)
        RefString_Append(&twice, twice.pString->text, RefString_Length(twice.pString));
    EXPECT_EQ(RefString_Length(twice.pString), 3u * 64);
    EXPECT_EQ(std::string(twice.pString->text, 6), "abcabc");

    // A shared record is left as it is.
    ScopedRValue other;
    RValue_CopyInit(&other, &s);
    RefString_Append(&s, "!", 1);
    EXPECT_NE(s.pString, record);
    EXPECT_EQ(std::string(s.pString->text), expected + "!");
    EXPECT_EQ(std::string(other.pString->text), expected);
    EXPECT_EQ(record->count, 1);

    // So is a script constant's literal, even once the copy is the record's only holder.
    ScopedRValue fromConstant;
    {
        ScriptStringConstant constant("lit");
        RValue_CopyInit(&fromConstant, &constant);
    }
    const char* literal = fromConstant.pString->text;
    RefString_Append(&fromConstant, "eral", 4);
    EXPECT_STREQ(literal, "lit");
    EXPECT_EQ(std::string(fromConstant.pString->text), "literal");
    EXPECT_EQ(RefString_Length(fromConstant.pString), 7u);
}

// Short texts share their record's block and move to a block of their own once they outgrow it:
// appends of every size across those edges (the text itself included, s += s) keep every byte, and
// the sanitizer build sees any write past the record's block.
TEST(StringRecord, AppendsAcrossTheRecordsOwnRoomKeepTheText) {
    MemoryManager_Init();
    const uint32_t starts[] = {0, 1, 14, 15, 16, 17, 31, 32, 46, 47, 48, 63};
    const uint32_t appends[] = {1, 2, 16, 17, 40};
    for (uint32_t start : starts) {
        std::string first(start, 'a');
        for (uint32_t i = 0; i < start; ++i) first[i] = static_cast<char>('a' + i % 26);
        for (uint32_t more : appends) {
            ScopedRValue s;
            RValue_SetStringLength(&s, first.c_str(), start);
            std::string expected = first;
            for (int round = 0; round < 3; ++round) {
                const std::string piece(more, static_cast<char>('0' + round));
                RefString_Append(&s, piece.c_str(), more);
                expected += piece;
                ASSERT_EQ(std::string(s.pString->text, RefString_Length(s.pString)), expected)
                    << start << " + " << more;
                ASSERT_EQ(s.pString->text[expected.size()], '\0');
            }
            RefString_Append(&s, s.pString->text, RefString_Length(s.pString));
            expected += expected;
            EXPECT_EQ(std::string(s.pString->text, RefString_Length(s.pString)), expected) << start;
            EXPECT_EQ(s.pString->text[expected.size()], '\0');
        }
        ScopedRValue self;
        RValue_SetStringLength(&self, first.c_str(), start);
        RefString_Append(&self, self.pString->text, start);
        EXPECT_EQ(std::string(self.pString->text, RefString_Length(self.pString)), first + first) << start;
    }
}

// The main thread keeps a released short record's block for its next record; the usage figures
// count it as free, so making and dropping temporaries leaves them where they were.
TEST(StringRecord, ADroppedTemporaryLeavesTheUsageFigures) {
    MemoryManager_Init();
    {
        ScopedRValue warm; // the pool's chunk, and a block kept
        RValue_SetString(&warm, "warm");
    }
    int64_t totalBefore = 0, freeBefore = 0, total = 0, free = 0;
    Debug_GetMemoryUsage(&totalBefore, &freeBefore, nullptr);
    for (int i = 0; i < 3; ++i) {
        ScopedRValue temporary;
        RValue_SetString(&temporary, "1.50,");
    }
    Debug_GetMemoryUsage(&total, &free, nullptr);
    EXPECT_EQ(total, totalBefore);
    EXPECT_EQ(free, freeBefore);

    // A released record is no longer in use, kept or not.
    ScopedRValue held;
    RValue_SetString(&held, "held");
    Debug_GetMemoryUsage(&totalBefore, nullptr, nullptr);
    RValue_Release(&held);
    RValue_InitUndefined(&held);
    Debug_GetMemoryUsage(&total, nullptr, nullptr);
    EXPECT_LT(total, totalBefore);
}
