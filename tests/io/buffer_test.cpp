#include "io/buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory_manager.h"
#include "runtime/error_report.h"
#include "runtime/string_record.h"

namespace {

struct Value : ScopedRValue {
    static Value Real(double d) {
        Value v;
        RValue_InitReal(&v, d);
        return v;
    }
    static Value Int64(int64_t i) {
        Value v;
        RValue_InitInt64(&v, i);
        return v;
    }
    static Value Text(const char* t) {
        Value v;
        RValue_SetString(&v, t);
        return v;
    }
    Value() = default;
    Value(Value&& o) noexcept {
        static_cast<RValue&>(*this) = o;
        RValue_InitUndefined(&o);
    }
};

std::vector<uint8_t> Bytes(const IBuffer& b, uint32_t from, uint32_t count) {
    return std::vector<uint8_t>(b.data + from, b.data + from + count);
}

int WriteReal(IBuffer& b, int type, double d) {
    Value v = Value::Real(d);
    return b.Write(type, &v);
}

std::string TextOf(const RValue& v) {
    return v.kind == VALUE_STRING && v.pString && v.pString->text ? v.pString->text : "<not a string>";
}

} // namespace

TEST(Buffer, AlignmentBecomesAPowerOfTwoAndAlignsTheData) {
    struct Case {
        int requested;
        uint32_t expected;
    };
    for (Case c : {Case{1, 1}, Case{3, 4}, Case{512, 512}, Case{1000, 1024}, Case{0, 1}, Case{5000, 1024}}) {
        Buffer_Standard b(10, BUFFER_FIXED, c.requested);
        EXPECT_EQ(b.alignment, c.expected) << c.requested;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % c.expected, 0u) << c.requested;
        EXPECT_EQ(b.size, 10u);
        EXPECT_EQ(b.blockLength, 10u + c.expected);
        EXPECT_GE(b.data, b.rawBlock);
        EXPECT_LE(b.data + b.size, b.rawBlock + b.blockLength);
    }
}

TEST(Buffer, AdoptedBlockIsUsedUnchanged) {
    auto* block = static_cast<uint8_t*>(MemMgr_Alloc(9));
    {
        Buffer_Standard b(block + 1, 8, BUFFER_FIXED, 8, false);
        EXPECT_EQ(b.data, block + 1); // not realigned
        EXPECT_EQ(b.alignment, 8u);
        EXPECT_EQ(b.size, 8u);
        EXPECT_EQ(b.blockLength, 8u);
    }
    MemMgr_Free(block); // the buffer did not own it
}

TEST(Buffer, U8ThenU32SkipsToTheAlignedPlace) {
    Buffer_Standard b(16, BUFFER_FIXED, 4);
    Value marker = Value::Real(0xEE);
    for (int i = 1; i <= 3; ++i) b.Poke(i, BUFFER_U8, &marker);
    EXPECT_EQ(WriteReal(b, BUFFER_U8, 0x11), 0);
    EXPECT_EQ(WriteReal(b, BUFFER_U32, 0x44332211), 0);
    EXPECT_EQ(b.position, 8u);
    EXPECT_EQ(Bytes(b, 0, 8), (std::vector<uint8_t>{0x11, 0xEE, 0xEE, 0xEE, 0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(b.usedSize, 8u);
}

TEST(Buffer, WrapKeepsAlignmentContinuousAcrossTheEnd) {
    Buffer_Standard b(10, BUFFER_WRAP, 4);
    EXPECT_EQ(WriteReal(b, BUFFER_U32, 0x04030201), 0);
    EXPECT_EQ(WriteReal(b, BUFFER_U32, 0x08070605), 0);
    EXPECT_EQ(WriteReal(b, BUFFER_U32, 0x0C0B0A09), 0);
    EXPECT_EQ(Bytes(b, 8, 2), (std::vector<uint8_t>{0x09, 0x0A}));
    EXPECT_EQ(Bytes(b, 0, 2), (std::vector<uint8_t>{0x0B, 0x0C}));
    EXPECT_EQ(b.position, 2u);
    EXPECT_EQ(b.alignPhase, 2u);
    EXPECT_EQ(WriteReal(b, BUFFER_U32, 0x100F0E0D), 0); // stream position 12
    EXPECT_EQ(Bytes(b, 2, 4), (std::vector<uint8_t>{0x0D, 0x0E, 0x0F, 0x10}));
    EXPECT_EQ(b.position, 6u);

    // Reading the same stream back sees the last two values in order across the wrap.
    b.Seek(0, 8);
    Value out;
    for (int64_t expected : {0x0C0B0A09LL, 0x100F0E0DLL}) {
        ASSERT_EQ(b.Read(BUFFER_U32, &out), 0);
        EXPECT_EQ(out.v64, expected);
    }
}

TEST(Buffer, GrowBufferGrowthRules) {
    struct Case {
        const char* name;
        int size;
        int seek;
        int type;
        uint32_t expectedSize;
        uint32_t writtenAt;
    };
    for (Case c :
         {Case{"u8 into empty", 0, 0, BUFFER_U8, 4, 0}, Case{"u64 into empty", 0, 0, BUFFER_U64, 8, 0},
          Case{"u8 far past the end", 4, 100, BUFFER_U8, 128, 100},
          Case{"u32 fits", 8, 4, BUFFER_U32, 8, 4}}) {
        Buffer_Standard b(c.size, BUFFER_GROW, 1);
        b.Seek(0, c.seek);
        EXPECT_EQ(WriteReal(b, c.type, 7), 0) << c.name;
        EXPECT_EQ(b.size, c.expectedSize) << c.name;
        EXPECT_EQ(b.data[c.writtenAt], 7) << c.name;
        EXPECT_EQ(b.usedSize, c.writtenAt + BufferDataType_Size(c.type)) << c.name;
    }

    // WriteRaw takes max(2 x size, end); WriteBytes exactly the end; Poke never grows.
    Buffer_Standard b(10, BUFFER_GROW, 1);
    const char raw[12] = "0123456789a";
    b.Seek(0, 5);
    EXPECT_EQ(b.WriteRaw(BUFFER_U8, raw, 12), 0);
    EXPECT_EQ(b.size, 20u);
    EXPECT_EQ(b.position, 17u);
    EXPECT_EQ(b.WriteBytes(raw, 4, 3), 12);
    EXPECT_EQ(b.size, 29u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data + 5), 11), "0123456789a");
    Value one = Value::Real(1);
    b.Poke(28, BUFFER_U16, &one);
    EXPECT_EQ(b.size, 29u);
    EXPECT_EQ(b.data[28], 0);
}

TEST(Buffer, FullAndBadTypeResults) {
    Buffer_Standard b(4, BUFFER_FIXED, 1);
    b.Seek(0, 4);
    Value out = Value::Real(99);
    EXPECT_EQ(WriteReal(b, BUFFER_U8, 1), -2);
    EXPECT_EQ(b.Read(BUFFER_U8, &out), -1);
    EXPECT_EQ(out.kind, VALUE_REAL);
    EXPECT_EQ(out.val, -3.0);
    EXPECT_EQ(b.WriteRaw(BUFFER_U8, "x", 1), -2);
    EXPECT_EQ(b.WriteRaw(BUFFER_S8, "x", 1), -4);

    b.Seek(0, 2);
    EXPECT_EQ(WriteReal(b, BUFFER_U32, 1), -2); // does not fit: nothing written
    EXPECT_EQ(b.Read(BUFFER_U32, &out), -1);
    EXPECT_EQ(out.val, -3.0);
    EXPECT_EQ(WriteReal(b, 14, 1), -1);
    EXPECT_EQ(WriteReal(b, 0, 1), -1);
    EXPECT_EQ(b.Read(14, &out), -1);
    EXPECT_EQ(out.val, 0.0);
    EXPECT_EQ(Bytes(b, 0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(b.usedSize, 0u);

    Buffer_Standard vertex(2, BUFFER_VBUFFER, 1);
    EXPECT_EQ(WriteReal(vertex, BUFFER_U32, 1), -2);
}

TEST(Buffer, Seek) {
    struct Case {
        int base;
        int offset;
        int expected;
    };
    for (Case c : {Case{2, 3, 7}, Case{2, -5, 10}, Case{2, 50, 0}, Case{0, -5, 0}, Case{0, 25, 25},
                   Case{7, 1, 4}, Case{1, -9, 0}, Case{1, 30, 34}}) {
        Buffer_Standard b(10, BUFFER_FIXED, 1);
        b.Seek(0, 4);
        EXPECT_EQ(b.Seek(c.base, c.offset), c.expected) << c.base << "," << c.offset;
    }

    // A wrap buffer moves round the ring and keeps the phase of the stream.
    Buffer_Standard w(10, BUFFER_WRAP, 4);
    w.Seek(0, 2);
    EXPECT_EQ(w.Seek(1, -4), 8); // stream position -2
    EXPECT_EQ(w.alignPhase, 2u);
    EXPECT_EQ(WriteReal(w, BUFFER_U32, 0x04030201), 0); // stream position 0 again
    EXPECT_EQ(w.data[0], 0x01);
    EXPECT_EQ(w.alignPhase, 0u);
    EXPECT_EQ(w.Seek(1, 25), 9); // 4 + 25 = 29: two passes
    EXPECT_EQ(w.alignPhase, 0u); // 2 x 10 is a multiple of 4
    EXPECT_EQ(w.Seek(1, 1), 0);
    EXPECT_EQ(w.alignPhase, 2u);
}

TEST(Buffer, TypedValuesRoundTrip) {
    struct Case {
        int type;
        double written;
        uint32_t kind;
        double readBack;
        int64_t readBack64;
    };
    const Case cases[] = {
        {BUFFER_U8, 300, VALUE_INT32, 44, 0},
        {BUFFER_S8, -1, VALUE_INT32, -1, 0},
        {BUFFER_U16, 70000, VALUE_INT32, 4464, 0},
        {BUFFER_S16, -2, VALUE_INT32, -2, 0},
        {BUFFER_U32, -1, VALUE_INT64, 0, 4294967295LL},
        {BUFFER_S32, 3e9, VALUE_INT32, -1294967296.0, 0},
        {BUFFER_F16, 1.0, VALUE_REAL, 1.0, 0},
        {BUFFER_F16, -2.5, VALUE_REAL, -2.5, 0},
        {BUFFER_F16, 65504, VALUE_REAL, 65504, 0},
        {BUFFER_F16, 1e9, VALUE_REAL, INFINITY, 0},
        {BUFFER_F16, 6e-8, VALUE_REAL, std::ldexp(1.0, -24), 0},
        {BUFFER_F32, 0.1, VALUE_REAL, static_cast<double>(0.1f), 0},
        {BUFFER_F64, 0.1, VALUE_REAL, 0.1, 0},
        {BUFFER_BOOL, 0.7, VALUE_INT32, 1, 0},
        {BUFFER_BOOL, 0.2, VALUE_INT32, 0, 0},
        {BUFFER_U64, -3, VALUE_INT64, 0, -3},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(16, BUFFER_FIXED, 1);
        ASSERT_EQ(WriteReal(b, c.type, c.written), 0) << c.type;
        EXPECT_EQ(b.position, static_cast<uint32_t>(BufferDataType_Size(c.type)));
        b.Seek(0, 0);
        Value out;
        ASSERT_EQ(b.Read(c.type, &out), 0) << c.type;
        EXPECT_EQ(out.kind, c.kind) << c.type << " " << c.written;
        if (c.kind == VALUE_INT32) {
            EXPECT_EQ(out.v32, static_cast<int32_t>(c.readBack)) << c.type << " " << c.written;
        } else if (c.kind == VALUE_INT64) {
            EXPECT_EQ(out.v64, c.readBack64) << c.type << " " << c.written;
        } else {
            EXPECT_EQ(out.val, c.readBack) << c.type << " " << c.written;
        }
    }

    // u64 takes its bits from a 64-bit integer value unchanged.
    Buffer_Standard b(8, BUFFER_FIXED, 1);
    Value big = Value::Int64(INT64_MIN + 5);
    ASSERT_EQ(b.Write(BUFFER_U64, &big), 0);
    Value out;
    b.Peek(0, BUFFER_U64, &out);
    EXPECT_EQ(out.v64, INT64_MIN + 5);
}

// Strings written as numbers go through the runtime's readers: a digit string converts, any other
// string is refused with the reader's error (0 is stored when errors are suppressed).
TEST(Buffer, StringsWrittenAsNumbersConvertLikeArguments) {
    struct Case {
        int type;
        const char* text;
        bool error;
        double stored;
    };
    const Case cases[] = {
        {BUFFER_S32, "12", false, 12}, {BUFFER_S32, "-5", true, 0},   {BUFFER_S32, " 7", true, 0},
        {BUFFER_S32, "abc", true, 0},  {BUFFER_U16, "abc", true, 0},  {BUFFER_F64, "2.5", false, 2.5},
        {BUFFER_F64, "-5", true, 0},   {BUFFER_F32, "-5", false, -5}, {BUFFER_F32, "abc", true, 0},
        {BUFFER_U8, "300", false, 44},
    };
    g_ErrorsSuppressed = true;
    for (const Case& c : cases) {
        g_ErrorOccurred = false;
        Buffer_Standard b(8, BUFFER_FIXED, 1);
        Value v = Value::Text(c.text);
        EXPECT_EQ(b.Write(c.type, &v), 0) << c.type << " \"" << c.text << "\"";
        EXPECT_EQ(g_ErrorOccurred, c.error) << c.type << " \"" << c.text << "\"";
        Value out;
        b.Peek(0, c.type, &out);
        const double stored = out.kind == VALUE_REAL ? out.val : out.kind == VALUE_INT64 ? out.v64 : out.v32;
        EXPECT_EQ(stored, c.stored) << c.type << " \"" << c.text << "\"";
    }
    g_ErrorsSuppressed = false;
    g_ErrorOccurred = false;
}

TEST(Buffer, BoolStoresOneAndReadsTheByteUnchanged) {
    Buffer_Standard b(4, BUFFER_FIXED, 1);
    Value seven = Value::Real(7);
    b.Poke(0, BUFFER_U8, &seven);
    Value out;
    ASSERT_EQ(b.Read(BUFFER_BOOL, &out), 0);
    EXPECT_EQ(out.kind, VALUE_INT32);
    EXPECT_EQ(out.v32, 7);
    Value truth = Value::Int64(12);
    ASSERT_EQ(b.Write(BUFFER_BOOL, &truth), 0);
    EXPECT_EQ(b.data[1], 1);
}

TEST(Buffer, AllOnesAsU32AndS32) {
    Buffer_Standard b(4, BUFFER_FIXED, 1);
    ASSERT_EQ(WriteReal(b, BUFFER_U32, 4294967295.0), 0);
    EXPECT_EQ(Bytes(b, 0, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    Value out;
    b.Peek(0, BUFFER_U32, &out);
    EXPECT_EQ(out.kind, VALUE_INT64);
    EXPECT_EQ(out.v64, 4294967295LL);
    b.Peek(0, BUFFER_S32, &out);
    EXPECT_EQ(out.kind, VALUE_INT32);
    EXPECT_EQ(out.v32, -1);
}

TEST(Buffer, Strings) {
    Buffer_Standard b(16, BUFFER_GROW, 1);
    EXPECT_EQ(b.WriteString(nullptr), 0);
    EXPECT_EQ(Bytes(b, 0, 2), (std::vector<uint8_t>{0x04, 0x00}));
    EXPECT_EQ(b.WriteString("abc"), 0);
    Value text = Value::Text("xyz");
    EXPECT_EQ(b.Write(BUFFER_TEXT, &text), 0); // no terminator
    EXPECT_EQ(b.position, 9u);
    EXPECT_EQ(b.scratch.kind, VALUE_UNDEFINED);

    b.Seek(0, 2);
    char* read = b.ReadString();
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read, "abc");
    MemMgr_Free(read);
    Value out;
    ASSERT_EQ(b.Read(BUFFER_TEXT, &out), 0); // read as a string: up to the zero after it
    EXPECT_EQ(TextOf(out), "xyz");

    // A string that runs to the end of the buffer ends there; peeks never move the position.
    Buffer_Standard tight(3, BUFFER_FIXED, 1);
    tight.WriteRaw(BUFFER_U8, "abc", 3);
    tight.Peek(1, BUFFER_STRING, &out);
    EXPECT_EQ(TextOf(out), "bc");
    EXPECT_EQ(tight.position, 3u);
    tight.Seek(0, 0);
    ASSERT_EQ(tight.Read(BUFFER_STRING, &out), 0);
    EXPECT_EQ(TextOf(out), "abc");
    EXPECT_EQ(tight.position, 4u);

    // Numbers are written as their text.
    Buffer_Standard n(8, BUFFER_FIXED, 1);
    EXPECT_EQ(WriteReal(n, BUFFER_STRING, 2.5), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(n.data), "2.50");
}

TEST(Buffer, PeekAndPokeAtOffsets) {
    Buffer_Standard fixed(8, BUFFER_FIXED, 4);
    Buffer_Standard wrap(8, BUFFER_WRAP, 4);
    for (int i = 0; i < 8; ++i) fixed.data[i] = wrap.data[i] = static_cast<uint8_t>(i + 1);

    Value out = Value::Real(42);
    fixed.Peek(6, BUFFER_U32, &out); // does not fit: left as set
    EXPECT_EQ(out.val, 42.0);
    fixed.Peek(-1, BUFFER_U8, &out);
    EXPECT_EQ(out.val, 42.0);
    wrap.Peek(6, BUFFER_U32, &out); // last two bytes, then the first two
    EXPECT_EQ(out.v64, 0x02010807);
    wrap.Peek(14, BUFFER_U8, &out); // offset reduced modulo the size
    EXPECT_EQ(out.v32, 7);
    fixed.Peek(1, 99, &out);
    EXPECT_EQ(out.kind, VALUE_REAL);
    EXPECT_EQ(out.val, 0.0);

    Value v = Value::Real(0xAABBCCDD);
    fixed.Poke(6, BUFFER_U32, &v); // does not fit: nothing
    EXPECT_EQ(fixed.data[6], 7);
    EXPECT_EQ(fixed.usedSize, 0u);
    fixed.Poke(3, BUFFER_U32, &v); // no alignment
    EXPECT_EQ(Bytes(fixed, 3, 4), (std::vector<uint8_t>{0xDD, 0xCC, 0xBB, 0xAA}));
    EXPECT_EQ(fixed.usedSize, 7u);
    wrap.Poke(15, BUFFER_U16, &v); // byte 7, then byte 0
    EXPECT_EQ(wrap.data[7], 0xDD);
    EXPECT_EQ(wrap.data[0], 0xCC);
    EXPECT_EQ(wrap.usedSize, 8u);
    EXPECT_EQ(fixed.position, 0u);
    EXPECT_EQ(wrap.position, 0u);
}

TEST(Buffer, FastBufferHandlesBytesOnly) {
    Buffer_Fast b(2, BUFFER_FAST, 8);
    Value v = Value::Real(0x1FF);
    EXPECT_EQ(b.Write(BUFFER_U16, &v), -4);
    EXPECT_EQ(b.Write(BUFFER_U8, &v), 0);
    EXPECT_EQ(b.Write(BUFFER_U8, &v), 0); // no alignment
    EXPECT_EQ(b.Write(BUFFER_U8, &v), -2);
    EXPECT_EQ(b.usedSize, 2u);
    b.Seek(0, 1);
    Value out;
    EXPECT_EQ(b.Read(BUFFER_U8, &out), 0);
    EXPECT_EQ(out.kind, VALUE_REAL);
    EXPECT_EQ(out.val, 255.0);
    EXPECT_EQ(b.Read(BUFFER_U8, &out), -2);
    EXPECT_EQ(out.val, 0.0);
    EXPECT_EQ(b.Read(BUFFER_S8, &out), -4);
    Value seven = Value::Real(7);
    b.Poke(0, BUFFER_U8, &seven);
    b.Poke(2, BUFFER_U8, &seven); // outside: nothing
    b.Peek(0, BUFFER_U8, &out);
    EXPECT_EQ(out.val, 7.0);
    b.Peek(0, BUFFER_S8, &out);
    EXPECT_EQ(out.val, 0.0);
}

TEST(Buffer, ResizeKeepsBytesAndZeroesTheRest) {
    Buffer_Standard b(4, BUFFER_FIXED, 16);
    b.WriteRaw(BUFFER_U8, "\x01\x02\x03\x04", 4);
    b.Resize(8);
    EXPECT_EQ(b.size, 8u);
    EXPECT_EQ(b.blockLength, 24u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 16, 0u);
    EXPECT_EQ(Bytes(b, 0, 8), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(b.position, 4u);
    b.Resize(2);
    EXPECT_EQ(b.position, 0u); // was past the new end
    EXPECT_EQ(b.usedSize, 2u);
    b.Resize(-1);
    EXPECT_EQ(b.size, 2u);

    // An adopted block is replaced by one the buffer owns.
    uint8_t outside[4] = {9, 8, 7, 6};
    Buffer_Standard adopted(outside, 4, BUFFER_GROW, 1, false);
    adopted.Resize(6);
    EXPECT_TRUE(adopted.ownsBlock);
    EXPECT_EQ(Bytes(adopted, 0, 6), (std::vector<uint8_t>{9, 8, 7, 6, 0, 0}));
}

TEST(Buffer, ReadAndWriteBytes) {
    uint8_t bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t back[12] = {};

    Buffer_Standard fixed(8, BUFFER_FIXED, 1);
    fixed.Seek(0, 5);
    EXPECT_EQ(fixed.WriteBytes(bytes, 1, 12), 3); // clipped
    EXPECT_EQ(fixed.position, 8u);
    EXPECT_EQ(fixed.WriteBytes(bytes, 1, 1), 0);
    fixed.Seek(0, 6);
    EXPECT_EQ(fixed.ReadBytes(back, 2, 6), 2);
    EXPECT_EQ(back[0], 2);
    EXPECT_EQ(fixed.ReadBytes(nullptr, 1, 1), 0);
    EXPECT_EQ(fixed.WriteBytes(bytes, 1, 0), 0);

    Buffer_Standard wrap(5, BUFFER_WRAP, 1);
    wrap.Seek(0, 3);
    EXPECT_EQ(wrap.WriteBytes(bytes, 1, 12), 12); // round the ring twice and more
    EXPECT_EQ(wrap.position, 0u);
    EXPECT_EQ(Bytes(wrap, 0, 5), (std::vector<uint8_t>{8, 9, 10, 11, 12}));
    wrap.Seek(0, 4);
    EXPECT_EQ(wrap.ReadBytes(back, 1, 3), 3);
    EXPECT_EQ(back[0], 12);
    EXPECT_EQ(back[1], 8);
    EXPECT_EQ(wrap.position, 2u);
}
