/*
 * Tests when timer events come, by running the application's event loop on a virtual clock and
 * comparing the recorded times with exact lists. Nothing waits in real time: the clock jumps from
 * one due time to the next as runUntil calls doEvents.
 */
#include "EventLoopTest.h"
#include "TestForm.h"

#include "runtime/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using kazami::test::TestForm;
using kazami::testkit::VirtualClock;

constexpr forms::Micros Ms = forms::MicrosPerMilli;

class TimerTest : public kazami::test::EventLoopTest {
protected:
    // Lets the program run until the virtual clock reaches `until` milliseconds.
    void runUntil(forms::Micros untilMs)
    {
        // The empty action gives the clock a reason to stop at exactly this time. Without it, a
        // program with no running timer would stall instead of getting there.
        clock.atMillis(static_cast<double>(untilMs), [] {});
        while (clock.now() < untilMs * Ms)
            app.doEvents();
    }

    // A timer whose events are stamped with the clock time in milliseconds.
    std::unique_ptr<forms::Timer> stampedTimer(int interval, std::vector<forms::Micros>& stamps)
    {
        // The callback keeps a reference to stamps, so the vector has to outlive the timer.
        auto timer = std::make_unique<forms::Timer>(TestForm::instance().box, "timer", interval, true);
        timer->onTimer = [this, &stamps] { stamps.push_back(clock.now() / Ms); };
        return timer;
    }
};

TEST_F(TimerTest, FiresEveryIntervalWhileEnabled)
{
    std::vector<forms::Micros> stamps;
    auto timer = stampedTimer(100, stamps);
    runUntil(450);
    EXPECT_EQ(stamps, (std::vector<forms::Micros>{100, 200, 300, 400}));
}

TEST_F(TimerTest, EnabledOffAndOnRestartsThePeriod)
{
    struct Case {
        const char* name;
        std::function<void(forms::Timer&)> at50ms;
        std::vector<forms::Micros> expected;
    };
    // The change comes at 50 ms and starts a new period there. Off and on gives 50 + 100 = 150,
    // then 250; the new interval gives 50 + 30 = 80 and every 30 ms up to 260, as 290 lies past
    // the end at 280.
    const Case cases[] = {
        {"off and on",
         [](forms::Timer& t) {
             t.setEnabled(false);
             t.setEnabled(true);
         },
         {150, 250}},
        {"off only", [](forms::Timer& t) { t.setEnabled(false); }, {}},
        {"new interval", [](forms::Timer& t) { t.setInterval(30); }, {80, 110, 140, 170, 200, 230, 260}},
    };
    // The clock runs on from case to case, so each case starts at a multiple of 1000 ms and its
    // stamps are made relative to that.
    forms::Micros origin = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<forms::Micros> stamps;
        auto timer = stampedTimer(100, stamps);
        clock.atMillis(static_cast<double>(origin + 50), [&] { c.at50ms(*timer); });
        runUntil(origin + 280);
        for (forms::Micros& stamp : stamps)
            stamp -= origin;
        EXPECT_EQ(stamps, c.expected);
        origin += 1000;
        // The old timer may still fire here, but its stamps have already been compared.
        runUntil(origin);
    }
}

TEST_F(TimerTest, AnIntervalSetInsideTheEventGovernsTheNextPeriod)
{
    std::vector<forms::Micros> stamps;
    forms::Timer timer(TestForm::instance().box, "timer", 30, true);
    // The tick clock's pattern: one short period, then back to 100 ms.
    timer.onTimer = [&] {
        stamps.push_back(clock.now() / Ms);
        timer.setInterval(100);
    };
    // The first event comes after the original 30 ms; setting 100 inside it puts the next at 130,
    // not at 60.
    runUntil(350);
    EXPECT_EQ(stamps, (std::vector<forms::Micros>{30, 130, 230, 330}));
}

TEST_F(TimerTest, IntervalZeroNeverFires)
{
    std::vector<forms::Micros> zero;
    std::vector<forms::Micros> other;
    auto idle = stampedTimer(0, zero);
    auto busy = stampedTimer(250, other);
    runUntil(1000);
    EXPECT_TRUE(zero.empty());
    EXPECT_EQ(other.size(), 4u);
    // With nothing else running, a timer of interval 0 leaves the program
    // nothing to wait for.
    busy.reset();
    // The loop has no exit of its own: it ends only when the clock throws.
    EXPECT_THROW(for (;;) app.doEvents(), VirtualClock::Stalled);
    EXPECT_TRUE(zero.empty());
}

} // namespace
