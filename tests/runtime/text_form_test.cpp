#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/asset_names.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/string_record.h"
#include "runtime/text_form.h"
#include "value_builders.h"

namespace {

std::string TextOf(const RValue& v) {
    char* text = RValue_TextForm(&v);
    std::string result = text;
    MemMgr_Free(text);
    return result;
}

// Arrays belong to the collector, which does not run here: they stay reachable from this list for
// the life of the process. The value owns the count Array_Create gives.
std::vector<RValueArray*>& CollectorHeld() {
    static auto* held = new std::vector<RValueArray*>;
    return *held;
}

RValue ArrayOf(std::initializer_list<RValue> items) {
    RValueArray* array = Array_Create();
    CollectorHeld().push_back(array);
    Array_SetLength(array, static_cast<int32_t>(items.size()));
    int i = 0;
    for (const RValue& item : items) RValue_CopyInit(&array->items[i++], &item);
    RValue v{};
    v.pArray = array;
    v.kind = VALUE_ARRAY;
    return v;
}

const char* SpriteName(int32_t index) {
    return index == 3 ? "spr_player" : nullptr;
}

std::string g_Console;
void CaptureConsole(const char* text) {
    g_Console += text;
}

} // namespace

TEST(TextForm, ScalarKinds) {
    Asset_RegisterNameLookup(1, SpriteName);
    int marker = 0;
    char pointerText[32];
    snprintf(pointerText, sizeof pointerText, "%p", static_cast<void*>(&marker));
    const double inf = std::numeric_limits<double>::infinity();

    struct Case {
        RValue value;
        std::string text;
    };
    const Case cases[] = {
        {Real(3), "3"},
        {Real(2.5), "2.50"},
        {Real(0.1 + 0.2), "0.30"},
        {Real(-7), "-7"},
        {Real(-0.0), "0"},
        {Real(-inf), "-inf"},
        {Real(inf), "inf"},
        {Real(std::nan("")), "NaN"},
        {Real(1e19), "10000000000000000000.00"},                 // beyond int64: not truncated
        {Real(9223372036854775808.0), "9223372036854775808.00"}, // 2^63 itself
        {Real(-9223372036854775808.0), "-9223372036854775808"},  // -2^63 is in range
        {Kind(VALUE_INT32, 0xFFFFFFFB), "-5"},
        {Kind(VALUE_INT64, INT64_MIN), "-9223372036854775808"},
        {Kind(VALUE_BOOL, 0), "0"},
        {Real(1), "1"},
        {Kind(VALUE_UNDEFINED), "undefined"},
        {Kind(VALUE_PTR), "null"},
        {Kind(VALUE_PTR, reinterpret_cast<intptr_t>(&marker)), pointerText},
        {Kind(VALUE_OBJECT), "null"},
        {Kind(VALUE_STRING), ""}, // null record
        {Kind(VALUE_VEC3), ""},
        {Kind(VALUE_NULL), ""},
        {Kind(VALUE_ACCESSOR, 1), ""},
        {Ref(REFTYPE_BUFFER, 4), "ref buffer 4"},
        {Ref(REFTYPE_SPRITE, 3), "ref sprite spr_player"},
        {Ref(REFTYPE_SPRITE, 9), "ref sprite 9"}, // no such sprite
        {Ref(REFTYPE_SPRITE, -1), "ref sprite -1"},
        {Ref(REFTYPE_INSTANCE, 100001), "ref instance 100001"},
        {Ref(0x1000010, 2), "ref unknown 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf(c.value), c.text);

    // The longest number text: 309 digits, a sign and two decimals.
    std::string longest = TextOf(Real(-std::numeric_limits<double>::max()));
    EXPECT_EQ(longest.size(), 313u);
    EXPECT_EQ(longest.substr(0, 4), "-179");
    EXPECT_EQ(longest.substr(310), ".00");

    RValue boolean{};
    RValue_InitBool(&boolean, 1);
    EXPECT_EQ(TextOf(boolean), "1");
    boolean.val = std::nan("");
    EXPECT_EQ(TextOf(boolean), "1"); // NaN is not 0.0

    // An object without a callable toString appends nothing.
    BRObjectBase object(0, VALUE_UNSET);
    RValue structValue{};
    RValue_InitObject(&structValue, &object);
    EXPECT_EQ(TextOf(structValue), "");
    Asset_RegisterNameLookup(1, nullptr);
}

// Numbers with a fraction print as "%.2f" does, whose rounding is of the exact binary value with
// halves to even: the fast path for ordinary magnitudes must agree with it everywhere.
TEST(TextForm, NumbersMatchThePrintfRule) {
    auto printfText = [](double v) {
        char text[REAL_TEXT_SIZE];
        snprintf(text, sizeof text, "%.2f", v);
        return std::string(text);
    };
    const double edges[] = {0.125,
                            0.375,
                            2.675,
                            1.005,
                            -0.001,
                            0.005,
                            0.015,
                            0.0049,
                            -2.5e-3,
                            99.995,
                            0.999,
                            -0.995,
                            1e-300,
                            1234.565,
                            4.35,
                            9999999999999.5,
                            -9999999999999.99,
                            12999999999999.1,
                            0.5e-2,
                            1e13 - 0.25};
    for (double v : edges) EXPECT_EQ(TextOf(Real(v)), printfText(v)) << v;

    // Hundredths and halves of hundredths around many magnitudes, and their neighbours.
    uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double scale = std::pow(10.0, static_cast<double>(state % 15) - 2.0);
        double v = static_cast<double>((state >> 8) % 1000000) / 200.0 * scale;
        if (state & 1) v = std::nextafter(v, (state & 2) ? 1e300 : -1e300);
        if (state & 4) v = -v;
        if (std::trunc(v) == v) continue; // whole numbers take the integer form
        ASSERT_EQ(TextOf(Real(v)), printfText(v)) << v;
    }
}

TEST(TextForm, StringsAreQuotedOnlyInsideContainers) {
    ScopedRValue a;
    RValue_SetString(&a, "a");
    EXPECT_EQ(TextOf(a), "a");

    RValue inner = ArrayOf({Real(2.5)});
    RValue outer = ArrayOf({Real(1), a, inner});
    EXPECT_EQ(TextOf(outer), "[ 1,\"a\",[ 2.50 ] ]");
    EXPECT_EQ(TextOf(a), "a"); // the depth is back to 0

    RValue empty = ArrayOf({});
    EXPECT_EQ(TextOf(empty), "[  ]");
    RValue nullArray = Kind(VALUE_ARRAY);
    EXPECT_EQ(TextOf(nullArray), "null");
    RValue_Release(&outer);
    RValue_Release(&inner);
    RValue_Release(&empty);
}

TEST(TextForm, RecursionAndRepeatedContainers) {
    RValue self = ArrayOf({Real(0)});
    RValue_CopyInit(&self.pArray->items[0], &self);
    EXPECT_EQ(TextOf(self), "[ \"Warning: recursive array found\" ]");
    EXPECT_FALSE(NestedContainers_Contains(self.pArray));

    // The same array twice side by side is not recursion.
    RValue leaf = ArrayOf({Real(1)});
    RValue pair = ArrayOf({leaf, leaf});
    EXPECT_EQ(TextOf(pair), "[ [ 1 ],[ 1 ] ]");

    // Deeper than the set's first capacity of 10.
    RValue deep = ArrayOf({});
    std::string expected = "[  ]";
    for (int i = 0; i < 25; ++i) {
        RValue next = ArrayOf({deep});
        RValue_Release(&deep);
        deep = next;
        expected = "[ " + expected + " ]";
    }
    EXPECT_EQ(TextOf(deep), expected);
    RValue_Release(&deep);
    RValue_Release(&pair);
    RValue_Release(&leaf);
}

TEST(TextForm, UnsetRaisesAndLeavesTheSetBalanced) {
    RValue unset{};
    RValue_InitUnset(&unset);
    try {
        TextOf(unset);
        FAIL() << "no error raised";
    } catch (const RuntimeErrorException& e) {
        EXPECT_EQ(e.message(), "STRING argument is unset");
    }

    RValue array = ArrayOf({Real(1), unset});
    EXPECT_THROW(TextOf(array), RuntimeErrorException);
    EXPECT_FALSE(NestedContainers_Contains(array.pArray));
    RValue_InitReal(&array.pArray->items[1], 2);
    ScopedRValue s;
    RValue_SetString(&s, "top");
    EXPECT_EQ(TextOf(s), "top"); // depth restored: not quoted
    EXPECT_EQ(TextOf(array), "[ 1,2 ]");
    RValue_Release(&array);
}

TEST(TextForm, NestedSetRejectsUnknownRemoval) {
    int a = 0, b = 0;
    NestedContainers_Add(&a);
    g_Console.clear();
    Console_SetOutputHook(CaptureConsole);
    NestedContainers_Remove(&b);
    Console_SetOutputHook(nullptr);
    EXPECT_EQ(g_Console, "This should not happen\n");
    EXPECT_TRUE(NestedContainers_Contains(&a));
    NestedContainers_Remove(&a);
    EXPECT_FALSE(NestedContainers_Contains(&a));
}

TEST(TextForm, OutputTargetGrowth) {
    struct Case {
        size_t capacity, used;
        const char* text;
        size_t expected;
    };
    const Case cases[] = {
        {0, 0, "abc", 5},           // max(0, 3 + 1 + 1)
        {4, 2, "cdef", 8},          // max(8, 7 + 1)
        {16, 2, "cdef", 16},        // fits
        {8, 2, "cdefghijklmn", 16}, // needed 15, + 1
    };
    for (const Case& c : cases) {
        char* start = c.capacity ? static_cast<char*>(MemMgr_Alloc(c.capacity)) : nullptr;
        if (start) memcpy(start, "ab", c.used);
        char* position = start ? start + c.used : nullptr;
        size_t capacity = c.capacity;
        TextOut_Append(&position, &start, &capacity, c.text);
        EXPECT_EQ(capacity, c.expected) << c.text;
        EXPECT_EQ(std::string(start), std::string("ab", c.used) + c.text);
        EXPECT_EQ(position, start + c.used + strlen(c.text));
        MemMgr_Free(start);
    }
}

TEST(StringRepeat, CountsAndKinds) {
    ScopedRValue ab;
    RValue_SetString(&ab, "ab");
    struct Case {
        RValue target;
        const char* expected;
    };
    const Case cases[] = {
        {Real(3), "ababab"},
        {Real(2.9), "abab"},
        {Real(0), ""},
        {Real(-2), ""},
        {Real(std::nan("")), ""},
        {Real(1e20), ""}, // outside the 32-bit range: -2147483648
        {Kind(VALUE_INT64, 2), "abab"},
        {Kind(VALUE_INT32, 1), "ab"},
        {Kind(VALUE_BOOL, 0x3FF0000000000000), "ab"}, // true
    };
    for (const Case& c : cases) {
        ScopedRValue target;
        static_cast<RValue&>(target) = c.target;
        target.flags = VALUE_FLAG_WRITABLE;
        String_Repeat(&target, &ab);
        ASSERT_EQ(target.kind, VALUE_STRING);
        EXPECT_STREQ(target.pString->text, c.expected);
        EXPECT_EQ(target.flags, 0u);
    }

    ScopedRValue target;
    RValue_InitReal(&target, 4);
    RValue notString = Real(5);
    String_Repeat(&target, &notString);
    EXPECT_STREQ(target.pString->text, "");

    // A result too long for a text raises the allocation error and leaves the target as it was.
    ScopedRValue huge;
    RValue_InitReal(&huge, 2147483647.0);
    EXPECT_THROW(String_Repeat(&huge, &ab), RuntimeErrorException);
    EXPECT_EQ(huge.kind, VALUE_REAL);
}
