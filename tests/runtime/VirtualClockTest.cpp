/*
 * Tests the virtual clock, first alone and then driving an application. Each idleUntil call moves
 * the time to the deadline or to the earliest scripted action, whichever comes first, and runs the
 * actions due then. In the application tests doEvents makes the clock move, so scripted actions
 * and timer events fall into one common order. With neither a deadline nor an action left, the
 * clock throws Stalled, which keeps a test from hanging.
 */
#include "VirtualClock.h"
#include "TestForm.h"

#include "runtime/Application.h"
#include "runtime/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kazami::test::TestForm;
using kazami::testkit::VirtualClock;

constexpr forms::Micros Ms = forms::MicrosPerMilli;

TEST(VirtualClockAlone, JumpsStraightToTheDeadlineOrToTheFirstScriptedAction)
{
    struct Case {
        const char* name;
        forms::Micros deadline;
        std::vector<forms::Micros> script;
        forms::Micros expectedNow;
        size_t expectedRun;
    };
    // One call makes one jump. With actions at 40, 40 and 41 ms it stops at 40 and runs the two
    // due there; the third stays for a later call. An action already due runs without moving the
    // time.
    const Case cases[] = {
        {"deadline only", 250 * Ms, {}, 250 * Ms, 0},
        {"action before the deadline", 250 * Ms, {40 * Ms}, 40 * Ms, 1},
        {"action at the deadline", 250 * Ms, {250 * Ms}, 250 * Ms, 1},
        {"action after the deadline waits", 250 * Ms, {300 * Ms}, 250 * Ms, 0},
        {"two actions at one time both run", 250 * Ms, {40 * Ms, 40 * Ms, 41 * Ms}, 40 * Ms, 2},
        {"no deadline, an action", VirtualClock::NoDeadline, {7 * Ms}, 7 * Ms, 1},
        {"an action already due", 250 * Ms, {0}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        size_t ran = 0;
        for (forms::Micros when : c.script)
            clock.at(when, [&] { ++ran; });
        int waits = 0;
        clock.idleUntil(c.deadline, [&](forms::Micros maxWait) {
            // Pending window-system events are looked at without blocking.
            EXPECT_EQ(maxWait, 0);
            ++waits;
        });
        EXPECT_EQ(clock.now(), c.expectedNow);
        EXPECT_EQ(ran, c.expectedRun);
        // The window system is polled once per call, even when an action is already due.
        EXPECT_EQ(waits, 1);
    }
}

TEST(VirtualClockAlone, ScriptedActionsRunInTimeOrderThenInTheOrderGiven)
{
    VirtualClock clock;
    std::vector<std::string> order;
    clock.atMillis(20, [&] { order.push_back("20 first"); });
    clock.atMillis(10, [&] { order.push_back("10"); });
    clock.atMillis(20, [&] { order.push_back("20 second"); });
    // Each call stops at the next scripted time, so the first reaches 10 ms and the second reaches
    // 20 ms and runs both actions there.
    while (order.size() < 3)
        clock.idleUntil(VirtualClock::NoDeadline, [](forms::Micros) {});
    EXPECT_EQ(order, (std::vector<std::string>{"10", "20 first", "20 second"}));
    EXPECT_EQ(clock.now(), 20 * Ms);
}

TEST(VirtualClockAlone, NeverGoesBack)
{
    VirtualClock clock;
    clock.advanceTo(500);
    clock.advanceTo(100);
    EXPECT_EQ(clock.now(), 500);
    // Both the action's time and the deadline now lie in the past, and neither may pull the clock
    // back from 500.
    clock.at(100, [] {});
    clock.idleUntil(200, [](forms::Micros) {});
    EXPECT_EQ(clock.now(), 500);
}

TEST(VirtualClockAlone, StallsWhenNothingCanHappen)
{
    VirtualClock clock;
    EXPECT_THROW(clock.idleUntil(VirtualClock::NoDeadline, [](forms::Micros) {}), VirtualClock::Stalled);
}

class VirtualClockInTheRunTime : public ::testing::Test {
protected:
    void SetUp() override { TestForm::instance().Show(); }

    VirtualClock clock;
    forms::Application app{clock};
};

TEST_F(VirtualClockInTheRunTime, AScriptedActionHappensAtItsTimeBetweenTimerEvents)
{
    forms::Timer timer(TestForm::instance().box, "timer", 100, true);
    std::vector<std::string> log;
    timer.onTimer = [&] { log.push_back("tick@" + std::to_string(clock.now() / Ms)); };
    clock.atMillis(150, [&] { log.push_back("action@" + std::to_string(clock.now() / Ms)); });
    // The loop ends once the clock stands at 200 ms, so the tick due at that moment is the last
    // one logged.
    while (clock.now() < 200 * Ms)
        app.doEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"tick@100", "action@150", "tick@200"}));
}

TEST_F(VirtualClockInTheRunTime, AProgramWaitingForNothingStalls)
{
    // A disabled timer gives the loop no deadline, even with an interval of 100 ms.
    forms::Timer timer(TestForm::instance().box, "timer", 100, false);
    EXPECT_THROW(for (;;) app.doEvents(), VirtualClock::Stalled);
    // Stalling leaves the time where it was.
    EXPECT_EQ(clock.now(), 0);
}

} // namespace
