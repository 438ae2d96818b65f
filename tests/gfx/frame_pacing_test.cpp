// Frame pacing on a fake clock and output: sleep pacing's deadlines with the fraction carried and
// the phase clamped, the composition rate's period, frames that are not presented, an unlimited
// rate, vertical-blank pacing, the watch over vertical-blank waits with its texts, and the frame
// interval from the present statistics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/console.h"
#include "gfx/display.h"
#include "gfx/frame_pacing.h"
#include "gfx/main_window_state.h"
#include "platform/gpu/gpu.h"

namespace {

// A clock that moves only when told (sleeps, waits, work) and an output whose vertical blanks
// fall on its period boundaries, or take the durations a test gives.
class FakePacing final : public PacingServices {
public:
    class FakeOutput final : public gpu::Output {
    public:
        explicit FakeOutput(FakePacing* owner) : Output(60.0f), owner_(owner) {}
        gpu::HRESULT WaitForVBlank() override {
            ++waits;
            if (!durations.empty()) {
                const int64_t d = durations.front();
                durations.erase(durations.begin());
                if (d < 0) return static_cast<gpu::HRESULT>(0x887A0001);
                owner_->now += d;
                return gpu::kOk;
            }
            const int64_t period = static_cast<int64_t>(1000000.0 / owner_->refresh);
            owner_->now = (owner_->now / period + 1) * period;
            return gpu::kOk;
        }
        std::vector<int64_t> durations; // next waits' lengths; a negative one fails
        int waits = 0;

    private:
        FakePacing* owner_;
    };

    int64_t Now() override { return now; }
    void Sleep(int64_t micros) override {
        sleeps.push_back(micros);
        now += micros;
    }
    void FreeDeadObjects(int64_t budget) override { freed += budget; }
    gpu::Output* ContainingOutput() override { return hasOutput ? &output : nullptr; }
    bool FrameStatistics(gpu::FrameStatistics* out) override {
        *out = stats;
        return statsOk;
    }
    int64_t CounterFrequency() override { return 1000000000; }
    int64_t StartCounter() override { return 0; }
    float RefreshRate() override { return refresh; }
    float CompositionRate() override { return composition; }

    int64_t now = 10000000;
    float refresh = 60, composition = 60;
    std::vector<int64_t> sleeps;
    int64_t freed = 0;
    bool hasOutput = true;
    FakeOutput output{this};
    bool statsOk = true;
    gpu::FrameStatistics stats;
};

class FramePacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        FramePacing_Reset();
        FramePacing_SetServices(&fake);
        g_TimingMethod = 1;
        g_TargetFrameRate = 60;
        g_FrameRateLimited = true;
        g_SyncInterval = 1;
        g_DisplayResetCountdown = 0;
        Console().clear();
        Console_SetOutputHook([](const char* text) { Console() += text; });
    }
    void TearDown() override {
        FramePacing_SetServices(nullptr);
        FramePacing_Reset();
        Console_SetOutputHook(nullptr);
        g_TimingMethod = 1;
        g_TargetFrameRate = 60;
        g_FrameRateLimited = true;
        g_SyncInterval = 0;
    }
    static std::string& Console() {
        static std::string text;
        return text;
    }
    bool Said(const char* text) { return Console().find(text) != std::string::npos; }

    FakePacing fake;
};

TEST_F(FramePacingTest, SleepPacingCarriesTheFractionAndClampsThePhase) {
    std::vector<int64_t> deadlines;
    for (int frame = 0; frame < 301; ++frame) {
        fake.now += frame % 37 == 5 ? 40000 : 5000; // now and then a frame far too late
        const size_t slept = fake.sleeps.size();
        Timing_PaceFrame();
        if (fake.sleeps.size() > slept) deadlines.push_back(fake.now);
        const int64_t phase = FramePacing_State().phaseOffset;
        EXPECT_LE(phase < 0 ? -phase : phase, 16666) << frame;
    }
    // Between two late frames the deadlines run on a 16,666.67 us grid.
    std::vector<int64_t> run;
    int64_t total = 0, count = 0;
    for (size_t i = 1; i < deadlines.size(); ++i) {
        const int64_t gap = deadlines[i] - deadlines[i - 1];
        if (gap > 17000) continue; // across a late frame
        total += gap, ++count;
    }
    ASSERT_GT(count, 250);
    EXPECT_NEAR(double(total) / double(count), 1000000.0 / 60.0, 0.05);
    EXPECT_GT(FramePacing_State().waitCounter, 290);

    // Steady frames: 300 deadlines 5,000,000 us apart in all (the thirds add up).
    FramePacing_Reset();
    deadlines.clear();
    for (int frame = 0; frame < 302; ++frame) {
        fake.now += 5000;
        Timing_PaceFrame();
        if (frame >= 1) deadlines.push_back(fake.now);
    }
    EXPECT_NEAR(double(deadlines.back() - deadlines.front()) / 300.0, 1000000.0 / 60.0, 0.01);
}

TEST_F(FramePacingTest, ThePeriodComesFromTheCompositionRateNearTheTarget) {
    struct Case {
        int32_t target;
        float composition;
        int64_t period;
    } cases[] = {
        {60, 60.0f, 16666}, {59, 59.94f, 16683}, {61, 60.0f, 16666}, {75, 60.0f, 13333}, {0, 0.0f, 16666}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.target << " on " << c.composition);
        FramePacing_Reset();
        fake.sleeps.clear();
        g_TargetFrameRate = c.target;
        fake.composition = c.composition;
        Timing_PaceFrame(); // the first frame only sets the clock going
        EXPECT_TRUE(fake.sleeps.empty());
        EXPECT_FALSE(Timing_PaceFrame());
        ASSERT_EQ(fake.sleeps.size(), 1u);
        EXPECT_EQ(fake.sleeps[0], c.period);
    }
}

TEST_F(FramePacingTest, AFrameNotPresentedIsStillPaced) {
    setenv("SKARROW_GPU", "null", 1);
    ASSERT_TRUE(GR_D3D_Init(nullptr, 16, 16, 0));
    FramePacing_SetServices(&fake);
    for (int i = 0; i < 3; ++i) {
        GR_D3D_StartFrame();
        GR_D3D_Present(false);
    }
    Display_Shutdown();
    EXPECT_EQ(fake.sleeps.size(), 2u);
}

TEST_F(FramePacingTest, AnUnlimitedRateNeverWaits) {
    g_FrameRateLimited = false;
    for (int method : {1, 3}) {
        g_TimingMethod = method;
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(Timing_PaceFrame()) << method;
    }
    EXPECT_TRUE(fake.sleeps.empty());
    EXPECT_EQ(fake.output.waits, 0);
    g_TimingMethod = 2;
    g_FrameRateLimited = true;
    EXPECT_TRUE(Timing_PaceFrame());
    EXPECT_TRUE(Timing_VBlankPaceFrame());
    // A pending display reset skips the wait.
    g_TimingMethod = 1;
    FramePacing_Reset();
    Timing_PaceFrame();
    g_DisplayResetCountdown = 1;
    EXPECT_FALSE(Timing_PaceFrame());
    EXPECT_TRUE(fake.sleeps.empty());
}

TEST_F(FramePacingTest, VerticalBlankPacingHoldsTheRate) {
    g_TimingMethod = 3;
    int64_t first = 0;
    for (int frame = 0; frame < 121; ++frame) {
        fake.now += 3000;
        Timing_VBlankPaceFrame();
        // The present shows at the next vertical blank; its statistics say when that was.
        const int64_t period = 16666;
        fake.stats.presentCount = static_cast<uint32_t>(frame + 1);
        fake.stats.syncQPCTime = (fake.now + period - 1) / period * period * 1000;
        GR_D3D_MeasureFrameInterval();
        if (frame == 0) first = fake.now;
    }
    EXPECT_NEAR(double(fake.now - first) / 120.0, 1000000.0 / 60.0, 200.0);
    EXPECT_GT(fake.output.waits, 0);
    EXPECT_FALSE(Display_VsyncFallback());
    EXPECT_GE(FramePacing_State().lastVBlankTime, 0);
}

TEST_F(FramePacingTest, LongWaitsSwitchToSleepTimingUntilTheNextReset) {
    // Nine long waits, then sixty good ones push them out of the ring: no switch.
    fake.output.durations.assign(9, 20000);
    fake.output.durations.insert(fake.output.durations.end(), 60, 16000);
    fake.output.durations.insert(fake.output.durations.end(), 9, 20000);
    WaitForVBlanks(78);
    EXPECT_FALSE(Display_VsyncFallback());
    EXPECT_EQ(FramePacing_State().outOfBounds, 9);
    // The tenth among the last sixty switches.
    fake.output.durations.assign(1, 20000);
    WaitForVBlanks(5);
    EXPECT_TRUE(Said("Vsync wait times out of bounds - reverting to sleep based timing\n"));
    EXPECT_TRUE(Display_VsyncFallback());
    EXPECT_EQ(fake.output.waits, 79) << "the waits stop at the switch";

    // Failed waits count for good.
    FramePacing_SetVBlankBroken(false);
    fake.output.durations.assign(10, -1);
    WaitForVBlanks(10);
    EXPECT_TRUE(Said("Error 0x887a0001 waiting for vblank\n"));
    EXPECT_TRUE(Display_VsyncFallback());

    // The display reset makes vertical-blank timing usable again.
    setenv("SKARROW_GPU", "null", 1);
    ASSERT_TRUE(GR_D3D_Init(nullptr, 16, 16, 0));
    FramePacing_SetVBlankBroken(true);
    Graphics_ResetDevice();
    EXPECT_FALSE(Display_VsyncFallback());
    Display_Shutdown();
}

TEST_F(FramePacingTest, NoOutputRevertsToSleepTiming) {
    fake.hasOutput = false;
    WaitForVBlanks(0);
    EXPECT_FALSE(Display_VsyncFallback()) << "no wait asked, nothing asked of the output";
    WaitForVBlanks(2);
    EXPECT_TRUE(
        Said("Vsync timing not supported in this output configuration - reverting to sleep-based timing\n"));
    EXPECT_TRUE(Display_VsyncFallback());

    // The display's own services offscreen: no output either.
    FramePacing_SetServices(nullptr);
    FramePacing_Reset();
    setenv("SKARROW_GPU", "null", 1);
    ASSERT_TRUE(GR_D3D_Init(nullptr, 16, 16, 0));
    Console().clear();
    WaitForVBlanks(1);
    EXPECT_TRUE(Said("Vsync timing not supported"));
    Display_Shutdown();
}

TEST_F(FramePacingTest, TheFrameIntervalComesFromThePresentStatistics) {
    g_TimingMethod = 3;
    fake.stats = {10, 5000000000};
    EXPECT_EQ(GR_D3D_MeasureFrameInterval(), 16666) << "no sync time known yet: the target's period";
    fake.stats = {12, 5000000000 + 40000000};
    EXPECT_EQ(GR_D3D_MeasureFrameInterval(), 20000) << "40 ms over two presents";
    EXPECT_EQ(FramePacing_State().lastVBlankTime, 5040000);
    fake.stats = {12, 5000000000 + 90000000};
    EXPECT_EQ(GR_D3D_MeasureFrameInterval(), 20000) << "no new present: the interval stays";
    g_SyncInterval = 0;
    EXPECT_EQ(GR_D3D_MeasureFrameInterval(), -1);
    g_SyncInterval = 1;
    fake.statsOk = false;
    EXPECT_EQ(GR_D3D_MeasureFrameInterval(), -1);
    fake.statsOk = true;
    g_TimingMethod = 1;
    EXPECT_EQ(GR_D3D_MeasureFrameInterval(), -1);
    g_TimingMethod = 3;
    FramePacing_SetVBlankBroken(true);
    EXPECT_EQ(GR_D3D_MeasureFrameInterval(), -1);
}

} // namespace
