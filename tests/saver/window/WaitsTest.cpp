#include "SaverWindowTest.h"

#include "runtime/internal/EndProgram.h"

#include <QTest>
#include <QWidget>

#include <vector>

namespace kazami::test {
namespace {

constexpr forms::Micros Ms = forms::MicrosPerMilli;

// The tick clock runs at 100 ms from the window's creation at time 0; each
// case starts its wait at a given time and reads when it returns and which
// ticks came.
class WaitsTest : public SaverWindowTest {
protected:
    Form1& load()
    {
        Form1& form = loadSaver();
        auto tick = form.Timer2.onTimer;
        form.Timer2.onTimer = [this, tick] {
            ticks.push_back(clock.now() / Ms);
            tick();
        };
        return form;
    }

    void advanceTo(forms::Micros ms)
    {
        clock.atMillis(static_cast<double>(ms), [] {});
        while (clock.now() < ms * Ms)
            app.doEvents();
        ticks.clear();
    }

    forms::Micros nowMs() const { return clock.now() / Ms; }

    std::vector<forms::Micros> ticks;
};

TEST_F(WaitsTest, WaitTicksWaitsForNPlusOneFreshTicks)
{
    struct Case {
        std::int16_t n;
        forms::Micros startMs;
        forms::Micros endMs;
    };
    // A first pass ends at the next tick, however near; a tick that came
    // before the call does not count.
    const Case cases[] = {
        {0, 0, 100},     {0, 150, 200},    {0, 200, 300},        {2, 300, 600},
        {10, 650, 1700}, {-1, 1750, 1750}, {-32768, 1750, 1750},
    };
    Form1& form = load();
    for (const Case& c : cases) {
        SCOPED_TRACE("WaitTicks(" + std::to_string(c.n) + ") from " + std::to_string(c.startMs) + " ms");
        if (c.startMs > nowMs())
            advanceTo(c.startMs);
        ticks.clear();
        const int flagBefore = form.tickFlag;
        form.WaitTicks(c.n);
        EXPECT_EQ(nowMs(), c.endMs);
        const size_t expectedTicks = c.n < 0 ? 0 : static_cast<size_t>(c.n) + 1;
        EXPECT_EQ(ticks.size(), expectedTicks);
        EXPECT_EQ(form.tickFlag, c.n < 0 ? flagBefore : 1);
    }
}

TEST_F(WaitsTest, StartTickerThenWaitTickTwice)
{
    Form1& form = load();
    advanceTo(150);
    form.StartTicker(30);
    EXPECT_EQ(form.tickFlag, 0);
    form.WaitTick();
    EXPECT_EQ(nowMs(), 180);
    // The flag is still set: the second wait returns at once.
    form.WaitTick();
    EXPECT_EQ(nowMs(), 180);
    EXPECT_EQ(ticks, (std::vector<forms::Micros>{180}));
    EXPECT_EQ(form.tickFlag, 1);
}

TEST_F(WaitsTest, ARestartedClockFallsBackTo100MsAfterItsTick)
{
    struct Case {
        std::int16_t ms;
        forms::Micros startMs;
        std::vector<forms::Micros> ticks;
    };
    const Case cases[] = {
        {30, 150, {180, 280, 380}},
        {50, 1000, {1050, 1150, 1250}},
        {250, 2000, {2250, 2350, 2450}},
    };
    Form1& form = load();
    for (const Case& c : cases) {
        SCOPED_TRACE("StartTicker(" + std::to_string(c.ms) + ")");
        advanceTo(c.startMs);
        form.StartTicker(c.ms);
        form.WaitTick();
        form.WaitTicks(1);
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(form.Timer2.Interval(), 100);
    }
}

TEST_F(WaitsTest, AKeyDuringAWaitEndsItWithinOnePoll)
{
    Form1& form = load();
    clock.atMillis(5050, [&form] { QTest::keyClick(form.Fbase.nativeWidget(), Qt::Key_A); });
    EXPECT_THROW(form.WaitTicks(150), forms::EndProgram);
    EXPECT_EQ(nowMs(), 5050);
    EXPECT_EQ(app.pointerDisplayCount(), 0);
}

} // namespace
} // namespace kazami::test
