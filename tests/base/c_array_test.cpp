#include <gtest/gtest.h>

#include <vector>

#include "base/c_array.h"

namespace {

struct Counted {
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() { ++*deaths; }
    int* deaths;
};

TEST(CArray, SetLengthReleasesTheTailAndClearsNewSlots) {
    int deaths = 0;
    {
        cArrayOwning<Counted> owning;
        owning.SetLength(4);
        for (int64_t i = 0; i < 4; ++i) {
            EXPECT_EQ(owning[i], nullptr);
            owning[i] = new Counted(&deaths);
        }
        owning.SetLength(2);
        EXPECT_EQ(deaths, 2); // elements 2 and 3 deleted
        owning.SetLength(5);
        EXPECT_EQ(owning.length, 5);
        EXPECT_NE(owning[1], nullptr);
        EXPECT_EQ(owning[2], nullptr);
        EXPECT_EQ(owning[4], nullptr);
    }
    EXPECT_EQ(deaths, 4); // the rest on destruction
}

TEST(CArray, PlainVariantOnlyForgetsItsElements) {
    int deaths = 0;
    Counted kept(&deaths);
    {
        cArray<Counted> plain;
        plain.SetLength(3);
        plain[0] = &kept;
        plain[2] = &kept;
        plain.SetLength(0);
        EXPECT_EQ(plain.items, nullptr);
        EXPECT_EQ(plain.length, 0);
        plain.SetLength(1);
        plain[0] = &kept;
        plain.ReleaseAll();
        EXPECT_EQ(plain.length, 0);
    }
    EXPECT_EQ(deaths, 0);
}

TEST(ListRemove, RemovesEveryOccurrenceKeepingOrder) {
    int a = 0, b = 0, c = 0, d = 0;
    struct Case {
        std::vector<int*> list;
        int* entry;
        bool found;
        std::vector<int*> after;
    };
    const Case cases[] = {
        {{&a, &b, &a, &c, &a}, &a, true, {&b, &c}},
        {{&a, &b, &c}, &d, false, {&a, &b, &c}},
        {{&a, &a}, &a, true, {}},
        {{}, &a, false, {}},
    };
    for (const Case& t : cases) {
        std::vector<int*> list = t.list;
        int32_t count = static_cast<int32_t>(list.size());
        EXPECT_EQ(List_Remove(list.data(), &count, t.entry), t.found);
        list.resize(static_cast<size_t>(count));
        EXPECT_EQ(list, t.after);
    }
}

} // namespace
