#include <gtest/gtest.h>

#include "base/timing.h"

namespace {

TEST(Timing, SleepPlanSplitsSleepAndSpin) {
    struct Case {
        int64_t micros;
        bool spin;
        int32_t marginMs;
        int64_t sleep;
        int64_t spinUntil;
    };
    const Case cases[] = {
        {2500, true, 10, 0, 2500},        // below the margin: spin only
        {25000, true, 10, 15000, 25000},  // 15 ms asleep, spin to the end
        {10999, true, 10, 0, 10999},      // 0.999 ms above the margin: no whole millisecond
        {12999, true, 10, 2000, 12999},   // whole milliseconds, truncated
        {5000000, false, 10, 3000000, 0}, // capped at 3 s
        {5000000, true, 10, 2990000, 3000000},
        {2500, false, 10, 2500, 0},
        {0, true, 10, 0, 0},
        {-7, false, 10, 0, 0},
    };
    for (const Case& c : cases) {
        TimingSleepPlan plan = Timing_PlanSleep(c.micros, c.spin, c.marginMs);
        EXPECT_EQ(plan.sleepMicros, c.sleep) << c.micros;
        EXPECT_EQ(plan.spinUntilMicros, c.spinUntil) << c.micros;
    }
}

TEST(Timing, SleepNeverReturnsEarly) {
    Timing_Init();
    const std::pair<int64_t, bool> waits[] = {{2500, true}, {12500, true}, {3000, false}, {1, true}};
    for (const auto& [micros, spin] : waits) {
        int64_t start = Timing_Time();
        Timing_Sleep(micros, spin);
        EXPECT_GE(Timing_Time() - start, micros) << micros << (spin ? " spin" : "");
    }
}

TEST(Timing, ClockRunsForward) {
    Timing_Init();
    int64_t a = Timing_Time();
    int64_t b = Timing_Time();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, a);
    EXPECT_NE(Timing_StartCount(), 0);
}

TEST(Timing, CounterConversionDoesNotOverflowOnLongRuns) {
    const int64_t year = 365LL * 24 * 3600;
    EXPECT_EQ(Timing_CounterToMicros(year * 1000000000LL, 1000000000LL), year * 1000000LL);
    EXPECT_EQ(Timing_CounterToMicros(123456789, 10000000), 12345678); // a 10 MHz counter
    EXPECT_EQ(Timing_CounterToMicros(1999, 1000000000LL), 1);
}

} // namespace
